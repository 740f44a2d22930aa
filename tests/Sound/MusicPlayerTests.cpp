// The music player: the optional BASS binding (against our stand-in library),
// the fallbacks without it, and the command queue with its waits and fades,
// timed by the fixed-step global clock.
#include "LogCapture.h"
#include "ScratchFolder.h"

#include "Sound/MusicPlayer.h"
#include "Sound/MusicTrack.h"
#include "Utils/Timer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

std::string FakeFolder(const char* variant)
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path);
    return folder.substr(0, folder.find_last_of('\\') + 1) + "fakebass-" + variant;
}

// The stand-in library as the player loaded it.
struct FakeBass {
    FakeBass()
    {
        HMODULE module = GetModuleHandleA("bass.dll");
        take = reinterpret_cast<TakeCalls>(reinterpret_cast<void*>(GetProcAddress(module, "FakeBass_TakeCalls")));
        setPosition = reinterpret_cast<SetPosition>(
                reinterpret_cast<void*>(GetProcAddress(module, "FakeBass_SetPosition")));
        volume = reinterpret_cast<GetVolume>(reinterpret_cast<void*>(GetProcAddress(module, "FakeBass_GetVolume")));
    }
    typedef const char*(WINAPI* TakeCalls)();
    typedef void(WINAPI* SetPosition)(uint64_t);
    typedef DWORD(WINAPI* GetVolume)();
    TakeCalls take = nullptr;
    SetPosition setPosition = nullptr;
    GetVolume volume = nullptr;
};

// Advances the global clock by whole steps of 0.1 s and updates the player after each.
void Advance(CMusicPlayer& player, int steps)
{
    GetGlobalTimer()->SetSpeed(0.1f);
    for (int i = 0; i < steps; ++i) {
        GetGlobalTimer()->Update();
        player.Update();
    }
}

} // namespace

TEST(MusicPlayerBinding, WithoutTheLibraryTheOtherBackEndsServe)
{
    TestSupport::ScratchFolder empty("nobass");
    TestSupport::LogCapture log;
    CMusicPlayer player(empty.Path());
    EXPECT_FALSE(player.IsBassInUse());
    EXPECT_TRUE(log.Contains("Loading bass library FAILED!"));
}

TEST(MusicPlayerBinding, ALibraryMissingARequiredEntryPointIsNotUsed)
{
    TestSupport::LogCapture log;
    CMusicPlayer player(FakeFolder("incomplete"));
    EXPECT_FALSE(player.IsBassInUse());
    EXPECT_TRUE(log.Contains("Can't use bass library 2040000"));
    EXPECT_EQ(nullptr, GetModuleHandleA("bass.dll")) << "an unusable library is unloaded";
}

TEST(MusicPlayerBinding, TheLibraryStartsOnTheDefaultDeviceAndTriesItsPlugins)
{
    TestSupport::LogCapture log;
    {
        CMusicPlayer player(FakeFolder("complete"));
        ASSERT_TRUE(player.IsBassInUse());
        EXPECT_TRUE(log.Contains("Using bass library 2040000"));
        const std::vector<std::string> lines = log.Lines();
        std::vector<std::string> plugins;
        for (const std::string& line : lines)
            if (line.rfind("Bass: FAILED", 0) == 0) plugins.push_back(line);
        EXPECT_EQ((std::vector<std::string> {"Bass: FAILED to load basswma.dll with error: 2!",
                          "Bass: FAILED to load bassmidi.dll with error: 2!",
                          "Bass: FAILED to load bassflac.dll with error: 2!",
                          "Bass: FAILED to load bass_aac.dll with error: 2!"}),
                plugins);
        FakeBass fake;
        ASSERT_NE(nullptr, fake.take);
        const std::string calls = fake.take();
        EXPECT_EQ(0u, calls.find("Init -1 44100;")) << calls;
        // Plug-ins are looked for beside the library, never by bare name.
        EXPECT_NE(std::string::npos, calls.find("PluginLoad " + FakeFolder("complete") + "\\basswma.dll;")) << calls;
    }
    EXPECT_EQ(nullptr, GetModuleHandleA("bass.dll"));
}

TEST(MusicPlayerBass, TracksComeFromResourcesAndFilesAndStartSilent)
{
    CMusicPlayer player(FakeFolder("complete"));
    FakeBass fake;
    fake.take();
    ASSERT_TRUE(player.AddTrack("TONE.OGG", 0, CMusicPlayer::kOggTrack, 0, 20));
    ASSERT_TRUE(player.AddTrack("C:\\music\\song.mp3", 0, CMusicPlayer::kDirectShowTrack, 0, 100));
    EXPECT_EQ(2u, player.GetTrackCount());
    std::string calls = fake.take();
    EXPECT_NE(std::string::npos, calls.find("StreamCreateFile memory ")) << calls;
    EXPECT_NE(std::string::npos, calls.find("StreamCreateFile C:\\music\\song.mp3;")) << calls;
    EXPECT_NE(std::string::npos, calls.find("SetConfig 5 0;")) << "a new track starts silent: " << calls;

    TestSupport::LogCapture log;
    EXPECT_FALSE(player.AddTrack("Z:\\missing.ogg", 0, CMusicPlayer::kOggTrack, 0, 100));
    EXPECT_TRUE(log.Contains("BASS_StreamCreateFile FAILED with error: 2!"));
    EXPECT_EQ(2u, player.GetTrackCount());
}

TEST(MusicPlayerBass, APlaylistPlaysTrackAfterTrackAndRepeats)
{
    CMusicPlayer player(FakeFolder("complete"));
    FakeBass fake;
    ASSERT_TRUE(player.AddTrack("a.ogg", 0, CMusicPlayer::kOggTrack, 0, 100));
    ASSERT_TRUE(player.AddTrack("b.ogg", 0, CMusicPlayer::kOggTrack, 0, 20));
    fake.take();
    player.Play(false, false);
    EXPECT_EQ(0, player.GetPlayingTrack());
    std::string calls = fake.take();
    EXPECT_NE(std::string::npos, calls.find("ChannelFlags 1 0 4;ChannelPlay 1 1;")) << calls;
    EXPECT_EQ(10000u, fake.volume()) << "full volume without fading";
    EXPECT_EQ(CMusicPlayer::kWaitEnd, player.GetState());

    fake.setPosition(~uint64_t(0)); // the first track ends
    player.Update();
    EXPECT_EQ(0, player.GetCurrentTrack()) << "the end of a wait is acted on by the next update";
    player.Update();
    EXPECT_EQ(1, player.GetCurrentTrack());
    EXPECT_EQ(1, player.GetPlayingTrack());
    calls = fake.take();
    EXPECT_NE(std::string::npos, calls.find("ChannelPlay 2 1;")) << calls;
    EXPECT_EQ(2000u, fake.volume()) << "the second track's range is 0..20";

    fake.setPosition(~uint64_t(0));
    player.Update();
    player.Update();
    EXPECT_EQ(0, player.GetCurrentTrack()) << "the list wraps";
    EXPECT_NE(std::string::npos, std::string(fake.take()).find("ChannelPlay 1 1;"));
}

TEST(MusicPlayerBass, FadesFollowTheClock)
{
    CMusicPlayer player(FakeFolder("complete"));
    FakeBass fake;
    ASSERT_TRUE(player.AddTrack("a.ogg", 0, CMusicPlayer::kOggTrack, 0, 100));
    player.SetVolume(80);
    player.Play(false, true);
    EXPECT_EQ(CMusicPlayer::kFadeIn, player.GetState());
    EXPECT_EQ(0u, fake.volume());
    Advance(player, 5);
    EXPECT_EQ(4000u, fake.volume()) << "half way through the one-second fade-in between 0 and 80";
    Advance(player, 6);
    EXPECT_EQ(CMusicPlayer::kWaitFadePoint, player.GetState());
    EXPECT_EQ(8000u, fake.volume());

    fake.setPosition(9 * 176400); // 9 s of 10: inside the two-second fade-out
    Advance(player, 2);
    EXPECT_EQ(CMusicPlayer::kFadeOut, player.GetState());
    Advance(player, 10);
    EXPECT_LT(fake.volume(), 8000u);
    EXPECT_GT(fake.volume(), 0u);
    Advance(player, 40);
    EXPECT_EQ(CMusicPlayer::kWaitFadePoint, player.GetState()) << "the next pass of the one-track list began";
}

TEST(MusicPlayerBass, MuteAndStopAct)
{
    CMusicPlayer player(FakeFolder("complete"));
    FakeBass fake;
    ASSERT_TRUE(player.AddTrack("a.ogg", 0, CMusicPlayer::kOggTrack, 0, 100));
    player.Play(true, false);
    EXPECT_EQ(10000u, fake.volume());
    player.ToggleMute();
    EXPECT_EQ(0u, fake.volume());
    player.SetVolume(50);
    EXPECT_EQ(0u, fake.volume()) << "a muted track only remembers the volume";
    player.ToggleMute();
    EXPECT_EQ(5000u, fake.volume());

    fake.take();
    player.Stop(false);
    EXPECT_EQ("", std::string(fake.take())) << "a looping play without a wait is not stopped";
    player.Pause();
    player.Update();
    EXPECT_NE(std::string::npos, std::string(fake.take()).find("ChannelStop 1;"));
    player.Resume();
    EXPECT_NE(std::string::npos, std::string(fake.take()).find("ChannelPlay 1 0;"));
}

TEST(MusicPlayer, PlaylistExtensionsAreComparedWithoutCase)
{
    EXPECT_EQ(CMusicPlayer::kOggTrack, CMusicPlayer::KindForPath("C:\\a\\b.ogg"));
    EXPECT_EQ(CMusicPlayer::kOggTrack, CMusicPlayer::KindForPath("C:\\a\\B.OGG"));
    EXPECT_EQ(CMusicPlayer::kDirectShowTrack, CMusicPlayer::KindForPath("C:\\a\\b.mp3"));
    EXPECT_EQ(CMusicPlayer::kDirectShowTrack, CMusicPlayer::KindForPath("gg"));
}

TEST(MusicPlayer, WithoutTracksNothingIsQueued)
{
    TestSupport::ScratchFolder empty("nobass");
    CMusicPlayer player(empty.Path());
    player.Play(true, true);
    EXPECT_EQ(-1, player.GetCurrentTrack());
    EXPECT_EQ(0, player.GetState());
    TestSupport::LogCapture log;
    EXPECT_FALSE(player.AddTrack("Z:\\no\\such.ogg", 0, CMusicPlayer::kOggTrack, 0, 100));
    EXPECT_FALSE(player.AddTrack("Z:\\no\\such.mp3", 0, CMusicPlayer::kDirectShowTrack, 0, 100));
    EXPECT_EQ(0u, player.GetTrackCount());
}
