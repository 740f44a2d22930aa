// The DirectShow music back end on Wine's quartz (a file plays through the graph and ends by
// itself, a looping one restarts, a missing one fails to open) and on a fake graph whose
// completion results the tests choose: ends, loops, aborts and a stop racing the worker.
#include "AudioSink.h"
#include "DeviceFixture.h"
#include "LogCapture.h"
#include "RequiredDevices.h"
#include "ScratchFolder.h"
#include "WaveBytes.h"

#include "FakeFilterGraph.h"

#include "Sound/DirectShowObject.h"
#include "Sound/MusicPlayer.h"
#include "Sound/MusicTrack.h"
#include "Sound/TrackOpening.h"

using namespace SoundTestData;

TEST_F(SoundDeviceTest, ADirectShowTrackPlaysToItsEndAndStops)
{
    TestSupport::ScratchFolder folder("dshow");
    ASSERT_TRUE(folder.Write("track.wav", SineWave(2, 44100, 22050, 440.0, 440.0)));
    TestSupport::LogCapture log;
    DirectShowObject player;
    ASSERT_TRUE(player.Init());
    // Wine's quartz decodes through GStreamer, whose plugins the harness's machine has (scripts/bootstrap).
    if (!player.Open(folder.File("track.wav").c_str()))
        SKIP_OR_FAIL_WITHOUT_DEVICE() << "quartz cannot render a WAV file here: " << log.Text();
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

// The player opens a file's graph on a thread of its own, which ends; the graph then plays here to its end.
TEST_F(SoundDeviceTest, AGraphOpenedOnTheOpeningsThreadPlaysOnThisOne)
{
    TestSupport::ScratchFolder folder("dshow-opened-elsewhere");
    ASSERT_TRUE(folder.Write("track.wav", SineWave(2, 44100, 44100 * 2, 440.0, 440.0)));
    TestSupport::ScratchFolder noBass("nobass-dshow");
    CMusicPlayer player(noBass.Path());
    ASSERT_TRUE(player.AddTrack(folder.File("track.wav").c_str(), 0, CMusicTrack::kDirectShowTrack, 0, 100));
    TestSupport::LogCapture log;
    player.Play(false, false);
    ASSERT_TRUE(WaitUntil(
            [&] {
                player.Update();
                return player.GetState() != CMusicPlayer::kWaitOpen;
            },
            20000));
    if (!player.GetTrack(0)->GetDirectShowObject())
        SKIP_OR_FAIL_WITHOUT_DEVICE() << "quartz cannot render a WAV file here: " << log.Text();
    EXPECT_TRUE(player.GetTrack(0)->IsPlaying());
    EXPECT_NEAR(2.0f, player.GetTrack(0)->GetDuration(), 0.05f);
    EXPECT_TRUE(WaitUntil([&] { return !player.GetTrack(0)->IsPlaying(); }, 8000)) << "its end is seen here";
    // The list goes round to the song again: its next opening is let end, so no graph outlives the test.
    player.StopImmediately();
    EXPECT_TRUE(WaitUntil([] { return CTrackOpening::Running() == 0; }, 20000));
    EXPECT_FALSE(log.Contains("FAILED")) << log.Messages();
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

namespace {
// A DirectShow track on a fake graph, playing.
struct FakeGraphTrack {
    FakeGraphTrack(bool bLooping)
    {
        EXPECT_TRUE(player.Init(&graph));
        EXPECT_TRUE(player.Open("C:\\music\\song.mp3"));
        EXPECT_TRUE(player.Play(bLooping));
    }
    ~FakeGraphTrack()
    {
        player.Release();
        EXPECT_EQ(1u, graph.References()) << "every interface the track took is given back";
    }
    FakeFilterGraph graph;
    DirectShowObject player;
};
} // namespace

TEST(DirectShowObjectOnAFakeGraph, TheEndOfAFileStopsIt)
{
    FakeGraphTrack track(false);
    EXPECT_NEAR(4.0f, track.player.GetDuration(), 1e-6f);
    ASSERT_TRUE(track.graph.WaitUntilConsumed(2000)) << "the worker waits for the end";
    EXPECT_EQ(1, track.graph.runs.load()) << "the worker ran the graph";
    EXPECT_TRUE(WaitUntil([&] { return track.player.GetPosition() == 1.5f; }, 2000))
            << "where the worker saw it stand: " << track.player.GetPosition();
    EXPECT_TRUE(track.player.IsPlaying());
    track.graph.Complete(S_OK, EC_COMPLETE);
    EXPECT_TRUE(WaitUntil([&] { return !track.player.IsPlaying(); }, 2000));
    EXPECT_EQ(1, track.graph.stops.load());
    EXPECT_GE(track.graph.rewinds.load(), 1);
    // The parked worker starts again with the next play.
    ASSERT_TRUE(track.player.Play(false));
    track.graph.Complete(S_OK, EC_COMPLETE);
    EXPECT_TRUE(WaitUntil([&] { return !track.player.IsPlaying(); }, 2000));
    EXPECT_EQ(2, track.graph.stops.load());
}

TEST(DirectShowObjectOnAFakeGraph, ALoopingFileRewindsAtEveryEnd)
{
    FakeGraphTrack track(true);
    for (int end = 1; end <= 3; ++end) {
        SCOPED_TRACE(end);
        track.graph.Complete(S_OK, EC_COMPLETE);
        ASSERT_TRUE(track.graph.WaitUntilConsumed(2000));
        EXPECT_TRUE(track.player.IsPlaying());
        EXPECT_EQ(end, track.graph.rewinds.load());
        EXPECT_EQ(0, track.graph.stops.load());
    }
    EXPECT_TRUE(track.player.Stop());
    EXPECT_TRUE(track.player.Stop()) << "a second stop succeeds without touching the graph";
    EXPECT_EQ(1, track.graph.stops.load());
}

TEST(DirectShowObjectOnAFakeGraph, AnyOtherEndStopsTheTrackAndTheWorkerLivesOn)
{
    const struct {
        HRESULT hr;
        long code;
        bool bLogged;
    } Ends[] = {{S_OK, EC_ERRORABORT, false}, {S_OK, EC_USERABORT, false}, {E_FAIL, 0, true}};
    for (const auto& end : Ends) {
        SCOPED_TRACE(end.code * 16 + (end.hr == S_OK ? 0 : 1));
        TestSupport::LogCapture log;
        FakeGraphTrack track(true);
        track.graph.Complete(end.hr, end.code);
        EXPECT_TRUE(WaitUntil([&] { return !track.player.IsPlaying(); }, 2000)) << "the player sees the end";
        EXPECT_EQ(1, track.graph.stops.load());
        EXPECT_EQ(end.bLogged, log.Contains("m_pMediaEvent->WaitForCompletion FAILED: 80004005"));
        ASSERT_TRUE(track.player.Play(false));
        track.graph.Complete(S_OK, EC_COMPLETE);
        EXPECT_TRUE(WaitUntil([&] { return !track.player.IsPlaying(); }, 2000)) << "the worker still watches";
    }
}

TEST(DirectShowObjectOnAFakeGraph, AGraphStoppedBeforeTheStateChangedIsNotTheEndOfTheWorker)
{
    FakeGraphTrack track(false);
    // What WaitForCompletion says when the main thread stopped the graph and the worker looks
    // before the new state was stored.
    track.graph.Complete(VFW_E_WRONG_STATE, 0);
    ASSERT_TRUE(track.graph.WaitUntilConsumed(2000)) << "the worker waits again";
    EXPECT_TRUE(track.player.IsPlaying());
    track.graph.Complete(S_OK, EC_COMPLETE);
    EXPECT_TRUE(WaitUntil([&] { return !track.player.IsPlaying(); }, 2000)) << "and sees the real end";
}

TEST(DirectShowObjectOnAFakeGraph, VolumeAndMuteGoThroughTheAudioInterface)
{
    FakeGraphTrack track(false);
    EXPECT_TRUE(track.player.SetVolume(150));
    EXPECT_EQ(0, track.graph.volume.load()) << "above full loudness is full loudness";
    EXPECT_TRUE(track.player.SetVolume(10));
    EXPECT_EQ(-5000, track.graph.volume.load());
    track.player.ToggleMute();
    EXPECT_EQ(-10000, track.graph.volume.load());
    EXPECT_TRUE(track.player.SetVolume(100));
    EXPECT_EQ(-10000, track.graph.volume.load()) << "muted: only remembered";
    track.player.ToggleMute();
    EXPECT_EQ(0, track.graph.volume.load());
}
