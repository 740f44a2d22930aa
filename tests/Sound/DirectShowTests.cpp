// The DirectShow music back end on Wine's quartz: a file plays through the
// graph and ends by itself, a looping one restarts, a missing one fails to open.
#include "AudioSink.h"
#include "DeviceFixture.h"
#include "LogCapture.h"
#include "ScratchFolder.h"
#include "WaveBytes.h"

#include "Sound/DirectShowObject.h"

using namespace SoundTestData;

TEST_F(SoundDeviceTest, ADirectShowTrackPlaysToItsEndAndStops)
{
    TestSupport::ScratchFolder folder("dshow");
    ASSERT_TRUE(folder.Write("track.wav", SineWave(2, 44100, 22050, 440.0, 440.0)));
    TestSupport::LogCapture log;
    DirectShowObject player;
    ASSERT_TRUE(player.Init());
    if (!player.Open(folder.File("track.wav").c_str()))
        GTEST_SKIP() << "quartz cannot render a WAV file here: " << log.Text();
    EXPECT_NEAR(0.5f, player.GetDuration(), 0.05f);
    EXPECT_TRUE(player.SetVolume(100));
    EXPECT_EQ(100u, player.GetVolume());
    ASSERT_TRUE(player.Play(false));
    EXPECT_TRUE(player.IsPlaying());
    EXPECT_TRUE(WaitUntil([&] { return !player.IsPlaying(); }, 8000)) << "the end of the file stops the track";
    EXPECT_TRUE(player.Stop()) << "stopping a stopped track succeeds";

    ASSERT_TRUE(player.Play(true));
    const DWORD began = GetTickCount();
    Sleep(1200); // longer than the file: a looping track is still running
    EXPECT_TRUE(player.IsPlaying()) << GetTickCount() - began << " ms";
    player.ToggleMute();
    EXPECT_EQ(0u, player.GetVolume());
    player.ToggleMute();
    EXPECT_EQ(100u, player.GetVolume());
    EXPECT_TRUE(player.Stop());
    EXPECT_FALSE(player.IsPlaying());
}

TEST(DirectShowObject, AMissingFileDoesNotOpen)
{
    TestSupport::LogCapture log;
    DirectShowObject player;
    ASSERT_TRUE(player.Init());
    EXPECT_FALSE(player.Open("Z:\\no\\such\\song.mp3"));
    EXPECT_TRUE(log.Contains("m_pGraphBuilder->RenderFile FAILED: "));
    EXPECT_FALSE(player.IsPlaying());
}
