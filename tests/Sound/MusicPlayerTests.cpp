// The music player: the optional BASS binding (against our stand-in library),
// the fallbacks without it, and the command queue with its waits and fades,
// timed by the fixed-step global clock.
#include "DeviceFixture.h"
#include "FakeFilterGraph.h"
#include "FileSystemStandIn.h"
#include "LogCapture.h"
#include "ScratchFolder.h"

#include "Sound/DirectShowObject.h"
#include "Sound/MusicPlayer.h"
#include "Sound/MusicTrack.h"
#include "Sound/TrackOpening.h"
#include "Utils/CappedFileRead.h"
#include "Utils/Timer.h"
#include "Utils/ProgramFolder.h"
#include "Utils/PathList.h"
#include "Utils/WorkLeftRunning.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string FakeFolder(const char* variant)
{
    return ProgramFolder() + "fakebass-" + variant;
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
        holdStreams = reinterpret_cast<HoldStreams>(
                reinterpret_cast<void*>(GetProcAddress(module, "FakeBass_HoldStreams")));
        waiting = reinterpret_cast<Waiting>(reinterpret_cast<void*>(GetProcAddress(module, "FakeBass_Waiting")));
        holdFrees = reinterpret_cast<HoldFrees>(reinterpret_cast<void*>(GetProcAddress(module, "FakeBass_HoldFrees")));
        freesWaiting
                = reinterpret_cast<Waiting>(reinterpret_cast<void*>(GetProcAddress(module, "FakeBass_FreesWaiting")));
    }
    typedef const char*(WINAPI* TakeCalls)();
    typedef void(WINAPI* SetPosition)(uint64_t);
    typedef DWORD(WINAPI* GetVolume)();
    typedef void(WINAPI* HoldStreams)(const char*);
    typedef LONG(WINAPI* Waiting)();
    TakeCalls take = nullptr;
    SetPosition setPosition = nullptr;
    GetVolume volume = nullptr;
    typedef void(WINAPI* HoldFrees)(BOOL);
    HoldStreams holdStreams = nullptr;
    Waiting waiting = nullptr;
    HoldFrees holdFrees = nullptr;
    Waiting freesWaiting = nullptr;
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

// Updates without moving the clock until the track's file, opened on a thread of its own, has answered.
void UpdateUntilOpened(CMusicPlayer& player)
{
    for (int i = 0; i < 10000000 && player.GetState() == CMusicPlayer::kWaitOpen; ++i) {
        SwitchToThread();
        player.Update();
    }
    EXPECT_NE(CMusicPlayer::kWaitOpen, player.GetState()) << "the open never answered";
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

TEST(MusicPlayerBinding, TheLibraryComesOnlyFromAKnownFolder)
{
    // A folder on the search path holds a bass.dll: without a folder of its own the player must not take it.
    ASSERT_TRUE(SetDllDirectoryA(FakeFolder("complete").c_str()));
    BassLibrary library;
    EXPECT_FALSE(library.LoadFromFolder(L""));
    EXPECT_EQ(nullptr, GetModuleHandleA("bass.dll"));
    SetDllDirectoryA(nullptr);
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

TEST(MusicPlayerBass, TracksOpenWhenTheyPlayAndCloseWhenTheyStop)
{
    CMusicPlayer player(FakeFolder("complete"));
    FakeBass fake;
    fake.take();
    ASSERT_TRUE(player.AddTrack("TONE.OGG", 0, CMusicTrack::kOggTrack, 0, 20));
    EXPECT_EQ("", std::string(fake.take())) << "a resource track opens when it is about to play";
    // A name that is neither a resource nor a file is tried at once (the library may know it), then closed.
    ASSERT_TRUE(player.AddTrack("C:\\music\\song.mp3", 0, CMusicTrack::kDirectShowTrack, 0, 100));
    EXPECT_EQ("StreamCreateFile C:\\music\\song.mp3;ChannelStop 1;StreamFree 1;", std::string(fake.take()));

    TestSupport::LogCapture log;
    EXPECT_FALSE(player.AddTrack("Z:\\missing.ogg", 0, CMusicTrack::kOggTrack, 0, 100));
    EXPECT_TRUE(log.Contains("BASS_StreamCreateFile FAILED with error: 2!"));
    EXPECT_EQ(2u, player.GetTrackCount());

    player.Play(false, false);
    std::string calls = fake.take();
    EXPECT_EQ(0u, calls.find("StreamCreateFile memory ")) << calls;
    EXPECT_NE(std::string::npos, calls.find("ChannelFlags 2 0 4;ChannelPlay 2 1;")) << calls;
    EXPECT_EQ(2000u, fake.volume()) << "the first track's range is 0..20";

    fake.setPosition(~uint64_t(0)); // the first track ends
    player.Update();
    player.Update();
    UpdateUntilOpened(player);
    calls = fake.take();
    EXPECT_NE(std::string::npos, calls.find("ChannelStop 2;StreamFree 2;")) << "the ended track lets go: " << calls;
    EXPECT_NE(std::string::npos, calls.find("StreamCreateFile C:\\music\\song.mp3;")) << calls;
    EXPECT_NE(std::string::npos, calls.find("ChannelPlay 3 1;")) << calls;
}

TEST(MusicPlayerBass, APlaylistPlaysTrackAfterTrackAndRepeats)
{
    CMusicPlayer player(FakeFolder("complete"));
    FakeBass fake;
    ASSERT_TRUE(player.AddTrack("TONE.OGG", 0, CMusicTrack::kOggTrack, 0, 100));
    ASSERT_TRUE(player.AddTrack("LOW.OGG", 0, CMusicTrack::kOggTrack, 0, 20));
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
    EXPECT_NE(std::string::npos, std::string(fake.take()).find("ChannelPlay 3 1;")) << "opened afresh";
}

TEST(MusicPlayerBass, PlayNextEndsThePlayingTrackAndStartsTheNext)
{
    CMusicPlayer player(FakeFolder("complete"));
    FakeBass fake;
    ASSERT_TRUE(player.AddTrack("TONE.OGG", 0, CMusicTrack::kOggTrack, 0, 100));
    ASSERT_TRUE(player.AddTrack("LOW.OGG", 0, CMusicTrack::kOggTrack, 0, 100));
    player.Play(false, false);
    fake.take();
    player.PlayNext(false, false);
    EXPECT_EQ(1, player.GetCurrentTrack());
    EXPECT_EQ(1, player.GetPlayingTrack());
    EXPECT_EQ(CMusicPlayer::kWaitEnd, player.GetState());
    const std::string calls = fake.take();
    EXPECT_NE(std::string::npos, calls.find("ChannelStop 1;StreamFree 1;")) << calls;
    EXPECT_NE(std::string::npos, calls.find("ChannelPlay 2 1;")) << calls;
    EXPECT_EQ(std::string::npos, calls.find("ChannelPlay 1 ")) << "the first is not started again: " << calls;
}

TEST(MusicPlayerBass, StopsFromAWaitEndTheListWithOrWithoutAFade)
{
    for (const bool bImmediately : {true, false}) {
        SCOPED_TRACE(bImmediately);
        CMusicPlayer player(FakeFolder("complete"));
        FakeBass fake;
        ASSERT_TRUE(player.AddTrack("TONE.OGG", 0, CMusicTrack::kOggTrack, 0, 100));
        ASSERT_TRUE(player.AddTrack("LOW.OGG", 0, CMusicTrack::kOggTrack, 0, 100));
        player.Play(false, false);
        ASSERT_EQ(CMusicPlayer::kWaitEnd, player.GetState());
        fake.take();
        if (bImmediately) {
            player.StopImmediately();
        } else {
            player.Stop(true);
            EXPECT_EQ(CMusicPlayer::kFadeOut, player.GetState());
            Advance(player, 10);
            EXPECT_LT(fake.volume(), 10000u) << "half way through the two-second fade-out";
            EXPECT_GT(fake.volume(), 0u);
            EXPECT_EQ(0, player.GetPlayingTrack());
            Advance(player, 13);
        }
        EXPECT_EQ(-1, player.GetPlayingTrack());
        EXPECT_EQ(CMusicPlayer::kIdle, player.GetState());
        Advance(player, 5);
        const std::string calls = fake.take();
        EXPECT_NE(std::string::npos, calls.find("ChannelStop 1;StreamFree 1;")) << calls;
        EXPECT_EQ(std::string::npos, calls.find("ChannelPlay")) << "the advance was cut with the rest: " << calls;
        EXPECT_EQ(0, player.GetCurrentTrack());
    }
}

TEST(MusicPlayerBass, ASecondPlayCutsTheQueue)
{
    CMusicPlayer player(FakeFolder("complete"));
    FakeBass fake;
    ASSERT_TRUE(player.AddTrack("TONE.OGG", 0, CMusicTrack::kOggTrack, 0, 100));
    ASSERT_TRUE(player.AddTrack("LOW.OGG", 0, CMusicTrack::kOggTrack, 0, 100));
    player.Play(false, true);
    EXPECT_EQ(CMusicPlayer::kFadeIn, player.GetState());
    fake.take();
    player.Play(true, false);
    std::string calls = fake.take();
    EXPECT_NE(std::string::npos, calls.find("ChannelStop 1;StreamFree 1;")) << "the playing track ends: " << calls;
    EXPECT_NE(std::string::npos, calls.find("ChannelFlags 2 4 4;ChannelPlay 2 1;")) << calls;
    EXPECT_EQ(CMusicPlayer::kIdle, player.GetState());
    EXPECT_EQ(10000u, fake.volume());
    Advance(player, 150); // longer than the ten-second track with its fades: nothing queued moves on
    EXPECT_EQ(0, player.GetCurrentTrack());
    EXPECT_EQ(0, player.GetPlayingTrack());
    EXPECT_EQ(std::string::npos, std::string(fake.take()).find("ChannelPlay")) << "the fading sequence was dropped";
}

TEST(MusicPlayerBass, TheCurrentTrackTakesOnlyAnIndexOfTheList)
{
    CMusicPlayer player(FakeFolder("complete"));
    ASSERT_TRUE(player.AddTrack("TONE.OGG", 0, CMusicTrack::kOggTrack, 0, 100));
    ASSERT_TRUE(player.AddTrack("LOW.OGG", 0, CMusicTrack::kOggTrack, 0, 100));
    for (const int index : {2, 500, -2, -1000}) {
        SCOPED_TRACE(index);
        player.SetCurrentTrack(index);
        EXPECT_EQ(-1, player.GetCurrentTrack());
    }
    player.SetCurrentTrack(1);
    EXPECT_EQ(1, player.GetCurrentTrack());
    player.SetCurrentTrack(7);
    EXPECT_EQ(1, player.GetCurrentTrack());
    player.Play(false, false);
    EXPECT_EQ(1, player.GetPlayingTrack());
}

TEST(MusicPlayerBass, ThePlaylistTextGivesOneTrackALineByItsExtension)
{
    TestSupport::ScratchFolder music("playlist-text");
    ASSERT_TRUE(music.Write("one.OGG", "OggS"));
    ASSERT_TRUE(music.Write("two.mp3", "ID3"));
    CMusicPlayer player(FakeFolder("complete"));
    FakeBass fake;
    fake.take();
    TestSupport::LogCapture log;
    player.AddPlaylistText(music.File("one.OGG") + "\n# a comment\n\n" + music.File("two.mp3") + "\nZ:\\missing.ogg\n"
                    + music.Path() + "\n",
            0, 100);
    ASSERT_EQ(2u, player.GetTrackCount());
    EXPECT_TRUE(log.Contains("Playlist setting: 2 songs, the first \"" + music.File("one.OGG") + "\""))
            << log.Messages();
    EXPECT_TRUE(log.Contains("Playlist setting: \"" + music.Path() + "\" refused: a folder is not a song"))
            << log.Messages();
    EXPECT_EQ(music.File("one.OGG"), player.GetTrack(0)->GetName());
    EXPECT_EQ(CMusicTrack::kOggTrack, player.GetTrack(0)->GetKind());
    EXPECT_EQ(CMusicTrack::kDirectShowTrack, player.GetTrack(1)->GetKind());
    EXPECT_EQ(0u, player.GetTrack(1)->GetVolume()) << "a new track is silent";
    EXPECT_EQ("", std::string(fake.take())) << "files on disk open when they play";
}

TEST(MusicPlayerBass, FadesFollowTheClock)
{
    CMusicPlayer player(FakeFolder("complete"));
    FakeBass fake;
    ASSERT_TRUE(player.AddTrack("TONE.OGG", 0, CMusicTrack::kOggTrack, 0, 100));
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
    ASSERT_TRUE(player.AddTrack("TONE.OGG", 0, CMusicTrack::kOggTrack, 0, 100));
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
    EXPECT_EQ(CMusicTrack::kOggTrack, CMusicPlayer::KindForPath("C:\\a\\b.ogg"));
    EXPECT_EQ(CMusicTrack::kOggTrack, CMusicPlayer::KindForPath("C:\\a\\B.OGG"));
    EXPECT_EQ(CMusicTrack::kDirectShowTrack, CMusicPlayer::KindForPath("C:\\a\\b.mp3"));
    EXPECT_EQ(CMusicTrack::kDirectShowTrack, CMusicPlayer::KindForPath("gg"));
}

TEST(MusicPlayer, ASongThatDoesNotOpenIsNamedOnceAsTheListGoesRound)
{
    // The Ogg reader's own line names no file: which song of a playlist is damaged was not told.
    TestSupport::ScratchFolder music("junk-song");
    ASSERT_TRUE(music.Write("Junk.ogg", "a few bytes that are no Ogg stream"));
    TestSupport::ScratchFolder noBass("nobass-junk");
    CMusicPlayer player(noBass.Path());
    ASSERT_TRUE(player.AddTrack(music.File("Junk.ogg").c_str(), 0, CMusicTrack::kOggTrack, 0, 100));
    TestSupport::LogCapture log;
    player.Play(false, false);
    for (int pass = 0; pass < 3; ++pass) {
        player.Update();
        UpdateUntilOpened(player);
    }
    EXPECT_EQ(0, player.GetCurrentTrack());
    EXPECT_EQ(1u, log.Count("Track \"" + music.File("Junk.ogg") + "\" could not be opened as music; skipped"))
            << log.Messages();
}

TEST(MusicPlayer, TheFirstMissingEntryOfAPlaylistIsNamedAndTheOthersCounted)
{
    TestSupport::ScratchFolder noBass("nobass-missing");
    const struct {
        const char* what;
        int missing;
        std::vector<std::string> expected;
    } cases[] = {
            {"one missing entry", 1, {"Playlist setting: \"C:\\Missing\\Song0.ogg\" is not there; skipped"}},
            {"300 missing entries", 300,
                    {"Playlist setting: \"C:\\Missing\\Song0.ogg\" is not there; skipped",
                            "299 more messages about playlist setting not logged, like: Playlist ...: \"...\" is not "
                            "there; skipped"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text;
        for (int i = 0; i < c.missing; ++i) text += "C:\\Missing\\Song" + std::to_string(i) + ".ogg\r\n";
        CMusicPlayer player(noBass.Path());
        TestSupport::LogCapture log;
        player.AddPlaylistText(text, 0, 100);
        EXPECT_EQ(c.expected, log.Lines());
    }
}

TEST(MusicPlayer, WithoutTracksNothingIsQueued)
{
    TestSupport::ScratchFolder empty("nobass");
    CMusicPlayer player(empty.Path());
    player.Play(true, true);
    EXPECT_EQ(-1, player.GetCurrentTrack());
    EXPECT_EQ(0, player.GetState());
    TestSupport::LogCapture log;
    EXPECT_FALSE(player.AddTrack("Z:\\no\\such.ogg", 0, CMusicTrack::kOggTrack, 0, 100));
    EXPECT_FALSE(player.AddTrack("Z:\\no\\such.mp3", 0, CMusicTrack::kDirectShowTrack, 0, 100));
    EXPECT_EQ(0u, player.GetTrackCount());
}

namespace {

// A look at a share that answers only when the test lets it: one asked on the test's own thread (the drawing thread)
// is marked and answered at once, so a fault shows as a failure rather than a hang.
struct HeldShare {
    static HeldShare*& Current()
    {
        static HeldShare* current = nullptr;
        return current;
    }
    static bool Probe(const std::string& path)
    {
        HeldShare* share = Current();
        if (GetCurrentThreadId() == share->drawingThread) {
            share->askedOnDrawingThread.push_back(path);
            return false;
        }
        WaitForSingleObject(share->release, 30000);
        const bool answer = share->answer;
        SetEvent(share->answered);
        return answer;
    }
    HeldShare()
    {
        Current() = this;
        CPathList::SetProbe(&Probe);
    }
    ~HeldShare()
    {
        SetEvent(release);
        CPathList::SetProbe(nullptr);
        Current() = nullptr;
        CloseHandle(release);
        CloseHandle(answered);
    }

    DWORD drawingThread = GetCurrentThreadId();
    HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE answered = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    bool answer = false;
    std::vector<std::string> askedOnDrawingThread;
};

} // namespace

TEST(MusicPlayerShares, ATrackOnAShareIsLookedAtOffTheDrawingThreadWhileFramesGoOn)
{
    const char kTrack[] = "\\\\offline-server\\music\\song.ogg";
    const struct {
        bool answer;
        const char* logged;
    } cases[] = {
            {false, "Track \"\\\\offline-server\\music\\song.ogg\" is not there or its network share does not answer; "
                    "skipped"},
            {true, "Track \"\\\\offline-server\\music\\song.ogg\" could not be opened as music; skipped"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer ? "the share answers" : "the share does not answer");
        TestSupport::ScratchFolder empty("nobass-share");
        CMusicPlayer player(empty.Path());
        HeldShare share;
        share.answer = c.answer;
        ASSERT_TRUE(player.AddTrack(kTrack, 0, CMusicTrack::kOggTrack, 0, 100)) << "added without a look";
        TestSupport::LogCapture log;
        player.Play(false, false);
        const double before = GetGlobalTimer()->GetTime();
        Advance(player, 30);
        EXPECT_EQ(CMusicPlayer::kWaitOpen, player.GetState()) << "the share has not answered";
        EXPECT_GT(GetGlobalTimer()->GetTime(), before + 2.9) << "three seconds of frames went by meanwhile";
        EXPECT_TRUE(share.askedOnDrawingThread.empty()) << share.askedOnDrawingThread.front();

        SetEvent(share.release);
        ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(share.answered, 30000));
        // The answer lands a moment after the probe returns; the next frames take it.
        for (int i = 0; i < 1000000 && player.GetState() == CMusicPlayer::kWaitOpen; ++i) {
            SwitchToThread();
            player.Update();
        }
        EXPECT_NE(CMusicPlayer::kWaitOpen, player.GetState());
        EXPECT_TRUE(log.Contains(c.logged)) << log.Messages();
        EXPECT_TRUE(share.askedOnDrawingThread.empty());
    }
}

namespace {

// Lets every opening still running end (a late one releases what it made on its own thread).
void WaitForOpeningsToEnd()
{
    for (int i = 0; i < 10000000 && CTrackOpening::Running() > 0; ++i) SwitchToThread();
    ASSERT_EQ(0, CTrackOpening::Running());
}

} // namespace

// A song whose storage answers its first look only after 30 s (a sleeping share, a disk spinning up), at the start
// and at a track change: frames go on meanwhile, the song is skipped at the deadline and the next one plays; the
// late answer, when it comes, costs the drawing thread nothing and leaves the song to be tried again.
TEST(MusicPlayerSlowStorage, ASongThatOpensLateIsSkippedAndTheNextPlaysWhileFramesGoOn)
{
    const struct {
        const char* what;
        std::vector<std::string> songs;
    } cases[] = {
            {"at the start", {"slow.mp3", "next.mp3"}},
            {"at a track change", {"first.mp3", "slow.mp3", "next.mp3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestSupport::ScratchFolder music("slow-song");
        for (const std::string& song : c.songs) ASSERT_TRUE(music.Write(song, "ID3"));
        const int slow = c.songs.size() == 2 ? 0 : 1;
        std::unique_ptr<CMusicPlayer> player(new CMusicPlayer(FakeFolder("complete")));
        FakeBass fake;
        for (const std::string& song : c.songs)
            ASSERT_TRUE(player->AddTrack(music.File(song).c_str(), 0, CMusicTrack::kDirectShowTrack, 0, 100));
        fake.take();
        TestSupport::LogCapture log;
        {
            TestSupport::FileSystemStandIn storage(false);
            storage.Hold(music.File("slow.mp3"));
            player->Play(false, false);
            if (slow == 1) {
                UpdateUntilOpened(*player);
                ASSERT_EQ(0, player->GetPlayingTrack());
                EXPECT_NE(std::string::npos, std::string(fake.take()).find("ChannelPlay "));
                fake.setPosition(~uint64_t(0)); // the first song ends
                for (int i = 0; i < 10 && player->GetPlayingTrack() != slow; ++i) player->Update();
            }
            ASSERT_EQ(slow, player->GetPlayingTrack());
            // 30 s of frames at 0.1 s while the slow song's look is held: each update returns at once.
            const double before = GetGlobalTimer()->GetTime();
            double skippedAt = 0.0;
            for (int frame = 0; frame < 300; ++frame) {
                Advance(*player, 1);
                if (skippedAt == 0.0 && player->GetPlayingTrack() != slow)
                    skippedAt = GetGlobalTimer()->GetTime() - before;
                // The next song's own open is quick but not instant: it is waited for without moving the clock.
                for (int i = 0; i < 10000000 && player->GetPlayingTrack() != slow
                        && player->GetState() == CMusicPlayer::kWaitOpen;
                        ++i) {
                    SwitchToThread();
                    player->Update();
                }
            }
            EXPECT_GE(skippedAt, CMusicPlayer::kOpenSeconds - 0.05);
            EXPECT_LE(skippedAt, CMusicPlayer::kOpenSeconds + 1.0);
            EXPECT_TRUE(log.Contains("Track \"" + music.File("slow.mp3") + "\" had not opened after 8 s (its storage "
                                     "answers slowly); skipped"))
                    << log.Messages();
            EXPECT_EQ(slow + 1, player->GetPlayingTrack()) << "the next song plays";
            const std::string calls = fake.take();
            EXPECT_NE(std::string::npos, calls.find("StreamCreateFile " + music.File("next.mp3") + ";")) << calls;
            EXPECT_EQ(std::string::npos, calls.find("slow.mp3")) << "the held song never reached the library";
            EXPECT_TRUE(player->GetTrack(slow + 1)->IsPlaying());
            EXPECT_EQ(std::vector<std::string>(), TestSupport::FileSystemStandIn::AskedOnDrawingThread());
        }
        // The storage answers at last: the late open ends on its own thread, which releases its stream.
        WaitForOpeningsToEnd();
        player->Update();
        EXPECT_FALSE(player->GetTrack(slow)->HasOpenFailed()) << "a song that answered late is tried again";
        EXPECT_FALSE(player->GetTrack(slow)->HasBackEnd());
        const std::string late = fake.take();
        EXPECT_NE(std::string::npos, late.find("StreamCreateFile " + music.File("slow.mp3") + ";")) << late;
        EXPECT_NE(std::string::npos, late.find("StreamFree")) << late;
        player.reset();
        EXPECT_EQ(nullptr, GetModuleHandleA("bass.dll")) << "no opening held the library at the end";
    }
}

namespace {

// The opening's read of a song's first bytes, held for the file named slow.wav until the test lets it go.
struct HeldHeadRead {
    static HANDLE LetGo()
    {
        static const HANDLE letGo = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        return letGo;
    }
    static std::atomic<int>& Waiting()
    {
        static std::atomic<int> waiting {0};
        return waiting;
    }
    static CappedRead Read(const std::wstring& path, size_t count, std::vector<unsigned char>& bytes)
    {
        if (path.size() >= 8 && path.compare(path.size() - 8, 8, L"slow.wav") == 0) {
            ++Waiting();
            WaitForSingleObject(LetGo(), INFINITE);
            --Waiting();
        }
        return ReadFileHead(path, count, bytes);
    }
    HeldHeadRead()
    {
        ResetEvent(LetGo());
        CTrackOpening::SetHeadReader(&Read);
    }
    ~HeldHeadRead()
    {
        SetEvent(LetGo());
        CTrackOpening::SetHeadReader(nullptr);
    }
};

} // namespace

// A song whose read never returns (a share that stopped answering) when the run ends: named at the end, and its
// opening counted as still running, which the end of the process names and does not wait for.
TEST(MusicPlayerSlowStorage, AnOpeningHeldInAReadAtTheEndIsNamedAndLeftRunning)
{
    TestSupport::ScratchFolder music("held-at-the-end");
    ASSERT_TRUE(music.Write("slow.wav", "RIFF"));
    std::unique_ptr<CMusicPlayer> player(new CMusicPlayer(FakeFolder("complete")));
    FakeBass fake;
    ASSERT_TRUE(player->AddTrack(music.File("slow.wav").c_str(), 0, CMusicTrack::kDirectShowTrack, 0, 100));
    TestSupport::LogCapture log;
    std::unique_ptr<HeldHeadRead> read(new HeldHeadRead);
    player->Play(false, false);
    for (int i = 0; i < 10000000 && HeldHeadRead::Waiting() == 0; ++i) SwitchToThread();
    ASSERT_EQ(1, HeldHeadRead::Waiting().load());
    player.reset();
    EXPECT_TRUE(log.Contains("Track \"" + music.File("slow.wav") + "\" not played: it had not opened by the end"))
            << log.Messages();
    EXPECT_EQ("1 x a song's opening", DescribeWorkRunning());
    read.reset();
    WaitForOpeningsToEnd();
    EXPECT_EQ("", DescribeWorkRunning());
}

// A playing song whose stop never returns (its graph's streaming thread sits in a read of a share that dropped off):
// the player's stop during the run (a song's end, the next one's start) returns at once, the song's stop left to its
// thread and counted; the player's end, the clean-up's, waits for it no longer than the track's bound and names the
// song. Let go, the stop ends on its thread and gives back everything it held.
TEST(MusicPlayerSlowStorage, ASongWhoseStopNeverReturnsHoldsThePlayerNotAtAllAndItsEndNoLongerThanItsBound)
{
    TestSupport::ScratchFolder music("stop-held");
    ASSERT_TRUE(music.Write("held.wav", "RIFF"));
    TestSupport::ScratchFolder noBass("stop-held-nobass");
    // The graph outlives the player, whose track may still hold it when a check fails.
    FakeFilterGraph graph;
    const HANDLE letGo = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    graph.holdStops = letGo;
    std::unique_ptr<CMusicPlayer> player(new CMusicPlayer(noBass.Path()));
    ASSERT_TRUE(player->AddTrack(music.File("held.wav").c_str(), 0, CMusicTrack::kDirectShowTrack, 0, 100));
    std::unique_ptr<DirectShowObject> back(new DirectShowObject);
    ASSERT_TRUE(back->Init(&graph));
    player->GetTrack(0)->SetDirectShowObject(back.release());
    player->Play(false, false);
    ASSERT_TRUE(WaitUntil([&] { return graph.runs.load() == 1; }, 10000)) << "the graph's worker ran it";
    ASSERT_EQ(CMusicPlayer::kWaitEnd, player->GetState());

    TestSupport::LogCapture log;
    // Each on a thread of the test's, waited for 30 s at most: one that waited for the song's stop would hang the
    // test instead of failing it.
    const auto returnsWhileTheStopIsHeld = [&](const std::function<void()>& call) {
        const HANDLE returned = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        std::thread calling([&] {
            call();
            SetEvent(returned);
        });
        const bool inTime = WaitForSingleObject(returned, 30000) == WAIT_OBJECT_0;
        if (!inTime) SetEvent(letGo);
        calling.join();
        CloseHandle(returned);
        return inTime;
    };
    EXPECT_TRUE(returnsWhileTheStopIsHeld([&] { player->Stop(false); })) << "the player's stop waited for the song's";
    EXPECT_TRUE(WaitUntil([&] { return graph.stops.load() == 1; }, 10000)) << "the song's stop is under way";
    EXPECT_EQ("1 x a song's stop", DescribeWorkRunning());
    EXPECT_FALSE(log.Contains("had not stopped")) << "said at the end, if still so: " << log.Messages();
    EXPECT_EQ(CMusicPlayer::kIdle, player->GetState());
    EXPECT_FALSE(player->GetTrack(0)->HasBackEnd());

    EXPECT_TRUE(returnsWhileTheStopIsHeld([&] { player.reset(); })) << "the player's end waited without a bound";
    const std::string named = "Track \"" + music.File("held.wav")
            + "\" had not stopped after 2 s; the run goes on without waiting for it";
    EXPECT_TRUE(log.Contains(named)) << log.Messages();
    EXPECT_EQ("1 x a song's stop", DescribeWorkRunning());
    SetEvent(letGo);
    for (int i = 0; i < 10000000 && !DescribeWorkRunning().empty(); ++i) SwitchToThread();
    EXPECT_EQ("", DescribeWorkRunning());
    EXPECT_EQ(1u, graph.References()) << "the stop left on its thread gives back every interface the track took";
    CloseHandle(letGo);
}

// An opening given up (the list moved on) whose answer comes later releases what it made on its own thread; that
// release may wait as long as the read a stream's end waits for: the drawing thread, which takes the opening's lock
// to give it up and at the player's end, waits for none of it.
TEST(MusicPlayerSlowStorage, AnOpeningGivenUpReleasesWhatItMadeOutsideTheLockTheDrawingThreadTakes)
{
    TestSupport::ScratchFolder music("release-held");
    ASSERT_TRUE(music.Write("slow.wav", "RIFF"));
    std::unique_ptr<CMusicPlayer> player(new CMusicPlayer(FakeFolder("complete")));
    FakeBass fake;
    ASSERT_NE(nullptr, fake.holdFrees);
    ASSERT_TRUE(player->AddTrack(music.File("slow.wav").c_str(), 0, CMusicTrack::kDirectShowTrack, 0, 100));
    fake.holdStreams("slow.wav");
    player->Play(false, false);
    ASSERT_TRUE(WaitUntil([&] { return fake.waiting() == 1; }, 10000)) << "the opening waits in its stream's making";
    // Given up, then answered: its stream's release waits.
    player->StopImmediately();
    fake.holdFrees(TRUE);
    fake.holdStreams(nullptr);
    ASSERT_TRUE(WaitUntil([&] { return fake.freesWaiting() == 1; }, 10000)) << "the opening releases its stream";

    const HANDLE returned = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::thread ending([&] {
        player.reset();
        SetEvent(returned);
    });
    const bool inTime = WaitForSingleObject(returned, 30000) == WAIT_OBJECT_0;
    fake.holdFrees(FALSE);
    ending.join();
    CloseHandle(returned);
    EXPECT_TRUE(inTime) << "the player's end waited for the given-up opening's release";
    WaitForOpeningsToEnd();
}

// The 8 s are the storage's: a song whose first bytes answer late is skipped at 8 s as slow storage, and the next
// plays. One whose bytes come at once but whose decoder takes long to set up (DirectShow's graph on a busy machine)
// is not: set up after 12 s it plays; one whose set-up never ends is skipped at the set-up's bound, the log saying it
// was the decoder, and the next plays.
TEST(MusicPlayerSlowStorage, ASkipBlamesWhatWasSlow)
{
    const struct {
        const char* what;
        bool readHeld;
        int heldFrames;
        const char* skipped;
    } cases[] = {
            {"its first bytes answer late", true, 85, "after 8 s (its storage answers slowly)"},
            {"its decoder sets up after 12 s", false, 120, nullptr},
            {"its decoder never sets up", false, static_cast<int>(CMusicPlayer::kSetUpSeconds * 10) + 5,
                    "after 30 s (its storage answered in time, its decoder is slow to set up)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestSupport::ScratchFolder music("decoder-set-up");
        ASSERT_TRUE(music.Write("slow.wav", "RIFF"));
        ASSERT_TRUE(music.Write("next.wav", "RIFF"));
        std::unique_ptr<CMusicPlayer> player(new CMusicPlayer(FakeFolder("complete")));
        FakeBass fake;
        ASSERT_NE(nullptr, fake.holdStreams);
        ASSERT_NE(nullptr, fake.waiting);
        for (const char* song : {"slow.wav", "next.wav"})
            ASSERT_TRUE(player->AddTrack(music.File(song).c_str(), 0, CMusicTrack::kDirectShowTrack, 0, 100));
        fake.take();
        TestSupport::LogCapture log;
        std::unique_ptr<HeldHeadRead> read(c.readHeld ? new HeldHeadRead : nullptr);
        if (!c.readHeld) fake.holdStreams("slow.wav");
        player->Play(false, false);
        // The clock moves only once the opening waits where the row holds it.
        const auto waiting = [&] { return c.readHeld ? HeldHeadRead::Waiting().load() : int(fake.waiting()); };
        for (int i = 0; i < 10000000 && waiting() == 0; ++i) SwitchToThread();
        ASSERT_EQ(1, waiting());
        Advance(*player, c.heldFrames);
        if (c.skipped) {
            UpdateUntilOpened(*player);
            EXPECT_TRUE(log.Contains("Track \"" + music.File("slow.wav") + "\" had not opened " + c.skipped + "; skipped"))
                    << log.Messages();
            EXPECT_EQ(1, player->GetPlayingTrack()) << "the next song plays";
            EXPECT_TRUE(player->GetTrack(1)->IsPlaying());
        } else {
            EXPECT_EQ(CMusicPlayer::kWaitOpen, player->GetState()) << "twelve seconds on, still waiting for the decoder";
            EXPECT_EQ(0, player->GetPlayingTrack());
            EXPECT_FALSE(log.Contains("had not opened")) << log.Messages();
            fake.holdStreams(nullptr);
            UpdateUntilOpened(*player);
            EXPECT_EQ(0, player->GetPlayingTrack());
            EXPECT_TRUE(player->GetTrack(0)->IsPlaying()) << "the song set up late plays";
            const std::string calls = fake.take();
            EXPECT_NE(std::string::npos, calls.find("StreamCreateFile " + music.File("slow.wav") + ";")) << calls;
            EXPECT_NE(std::string::npos, calls.find("ChannelPlay ")) << calls;
        }
        fake.holdStreams(nullptr);
        read.reset();
        WaitForOpeningsToEnd();
        player->Update();
        player.reset();
    }
}
