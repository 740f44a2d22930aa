// The music player on Wine's real DirectSound, without BASS: a playlist plays through the
// sound card track after track (a low-rate Ogg among them), and a long playlist holds the
// files, buffers and threads of the playing track only.
#include "AudioSink.h"
#include "DeviceFixture.h"
#include "LogCapture.h"
#include "ScratchFolder.h"
#include "WaveBytes.h"

#include "Sound/MusicPlayer.h"
#include "Sound/MusicTrack.h"
#include "Utils/WorkLeftRunning.h"

#include <tlhelp32.h>

#include <algorithm>

namespace {

// The threads of this process.
size_t CountThreads()
{
    const HANDLE hSnapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (hSnapshot == INVALID_HANDLE_VALUE) return 0;
    THREADENTRY32 entry = {};
    entry.dwSize = sizeof(entry);
    size_t count = 0;
    for (BOOL more = Thread32First(hSnapshot, &entry); more; more = Thread32Next(hSnapshot, &entry))
        if (entry.th32OwnerProcessID == GetCurrentProcessId()) ++count;
    CloseHandle(hSnapshot);
    return count;
}

size_t CountHandles()
{
    DWORD count = 0;
    GetProcessHandleCount(GetCurrentProcess(), &count);
    return count;
}

} // namespace

TEST_F(SoundDeviceTest, ALowRateTrackPlaysToItsEndAndTheNextStarts)
{
    TestSupport::ScratchFolder noBass("nobass-low");
    CMusicPlayer player(noBass.Path());
    ASSERT_TRUE(player.AddTrack("LOW.OGG", 0, CMusicTrack::kOggTrack, 0, 100));
    ASSERT_TRUE(player.AddTrack("TONE.OGG", 0, CMusicTrack::kOggTrack, 0, 100));
    ASSERT_TRUE(TestSupport::AudioSink::WaitUntilReady(10000)) << "waited for the sound card's file sink";
    const size_t began = TestSupport::AudioSink::Size();
    player.Play(false, false);
    ASSERT_EQ(0, player.GetPlayingTrack());
    ASSERT_TRUE(player.GetTrack(0)->IsPlaying());
    ASSERT_TRUE(WaitUntil(
            [&] {
                player.Update();
                return player.GetPlayingTrack() == 1;
            },
            8000))
            << "the 11,025 Hz mono track ends and the list moves on";
    // Measured at the sound card, which takes sound faster than real time.
    EXPECT_GE(static_cast<double>(TestSupport::AudioSink::Size() - began) / TestSupport::AudioSink::Format().nAvgBytesPerSec,
            1.4)
            << "seconds the sound card took before the list moved on: the track lasts a second and a half";
    EXPECT_FALSE(player.GetTrack(0)->HasBackEnd()) << "the ended track let go of its stream";
    EXPECT_TRUE(player.GetTrack(1)->IsPlaying());
    // The second track plays its second to the end: on a loaded machine the sink may have taken much of it by now.
    EXPECT_TRUE(WaitUntil(
            [&] {
                player.Update();
                return !player.GetTrack(1)->IsPlaying();
            },
            8000))
            << "waited for the second track to end";
    const WAVEFORMATEX format = TestSupport::AudioSink::Format();
    ASSERT_TRUE(TestSupport::AudioSink::WaitForSize(TestSupport::AudioSink::Size() + format.nAvgBytesPerSec / 4, 5000))
            << "waited for a quarter of a second more at the sound card";
    // Past the first track's second and a half and its tenth of silence: the second track's 660 Hz on the right
    // (the first is the same on both sides).
    const size_t after = began + format.nAvgBytesPerSec * 16 / 10 / format.nBlockAlign * format.nBlockAlign;
    const std::string heard = TestSupport::AudioSink::ToStereo16(
            TestSupport::AudioSink::Read(after, TestSupport::AudioSink::Size() - after));
    const size_t window = format.nSamplesPerSec / 10 * 4;
    int loudTenths = 0;
    for (size_t pos = 0; window && pos + window <= heard.size(); pos += window) {
        double left = 0.0, right = 0.0;
        SoundTestData::StereoRms(heard.substr(pos, window), &left, &right);
        if (right > 3000.0) ++loudTenths;
    }
    EXPECT_GE(loudTenths, 8) << "tenths of a second of the second track (660 Hz on the right) heard, of 10";
}

TEST_F(SoundDeviceTest, AFiveHundredTrackPlaylistHoldsOnlyThePlayingTrack)
{
    TestSupport::ScratchFolder noBass("nobass-long");
    CMusicPlayer player(noBass.Path());
    const size_t threadsBefore = CountThreads();
    const size_t handlesBefore = CountHandles();
    for (int i = 0; i < 500; ++i) ASSERT_TRUE(player.AddTrack("TONE.OGG", 0, CMusicTrack::kOggTrack, 0, 100));
    EXPECT_EQ(threadsBefore, CountThreads()) << "no track holds a thread before it plays";
    EXPECT_LE(CountHandles(), handlesBefore + 4);
    size_t mostThreads = 0, mostHandles = 0;
    player.Play(false, false);
    for (int next = 0; next < 40; ++next) {
        ASSERT_TRUE(player.GetTrack(static_cast<size_t>(player.GetPlayingTrack()))->IsPlaying());
        // What a track holds once it is stopped: the stop itself runs on a thread of its own for a moment.
        ASSERT_TRUE(WaitUntil([] { return DescribeWorkRunning().empty(); }, 10000)) << DescribeWorkRunning();
        mostThreads = std::max(mostThreads, CountThreads());
        mostHandles = std::max(mostHandles, CountHandles());
        player.PlayNext(false, false);
    }
    EXPECT_EQ(40, player.GetPlayingTrack());
    // One Ogg track: its decoder and its ring's watchdog (and whatever DirectSound keeps for a buffer).
    EXPECT_LE(mostThreads, threadsBefore + 4);
    EXPECT_LE(mostHandles, handlesBefore + 40);
    size_t open = 0;
    for (size_t i = 0; i < player.GetTrackCount(); ++i) open += player.GetTrack(i)->HasBackEnd() ? 1 : 0;
    EXPECT_EQ(1u, open);
}
