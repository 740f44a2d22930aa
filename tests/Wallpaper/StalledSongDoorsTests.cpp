// The built player, full-screen and as the wallpaper, while the storage of its song stops answering mid-song: every
// door by which the user or the system reaches its window thread (a song's end and the next one's start, a cover's
// pause and resume, the settings' reload, the tray menu, the display going off and on, a sleep and a wake) leaves that
// thread answering within a second, and the end (a WM_CLOSE from outside, the tray's Exit) comes within its bound.
// Each back end a playlist's song plays through: our Ogg decoder and DirectShow (a WAV).
#include "AudioSink.h"
#include "BuiltPlayer.h"
#include "FakeShell.h"
#include "ScreensaverTestHelpers.h"
#include "ShareThatDropsOff.h"
#include "SourceFolder.h"
#include "WholeFile.h"

#include "D3DApplication/d3dapp/RunEndGuard.h"
#include "Utils/SystemUtils.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// How long the window thread may take to answer, whatever holds a read.
constexpr DWORD kAnswerBoundMs = 1000;
// A bound on what a door waits for in the player's log, not a timing: one core shared with another test program.
constexpr DWORD kDoorBoundMs = 30000;

// Asks the player's window thread for an answer (WM_NULL, the bound as the time-out) every tenth of a second, from a
// thread of its own, and keeps for each door how often it asked and how often no answer came within the bound.
class WindowThreadWatch {
public:
    struct Answers {
        int asked = 0;
        int unanswered = 0;
        DWORD longestMs = 0;
        // When each unanswered ask was sent, as the player's log lines write the time ("12:00:48:0512").
        std::string unansweredAt;
    };

    explicit WindowThreadWatch(HWND window) : m_window(window), m_stop(CreateEventA(nullptr, TRUE, FALSE, nullptr))
    {
        m_thread = std::thread([this] { Ask(); });
    }
    ~WindowThreadWatch() { Stop(); }

    void Door(const std::string& name)
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        m_door = name;
    }
    Answers Of(const std::string& door)
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        return m_answers[door];
    }
    void Stop()
    {
        SetEvent(m_stop);
        if (m_thread.joinable()) m_thread.join();
    }

private:
    void Ask()
    {
        while (WaitForSingleObject(m_stop, 100) == WAIT_TIMEOUT) {
            SYSTEMTIME sent = {};
            GetLocalTime(&sent);
            const DWORD start = GetTickCount();
            DWORD_PTR result = 0;
            const bool answered
                    = SendMessageTimeoutA(m_window, WM_NULL, 0, 0, SMTO_NORMAL, kAnswerBoundMs, &result) != 0;
            const DWORD took = GetTickCount() - start;
            const std::lock_guard<std::mutex> hold(m_lock);
            Answers& answers = m_answers[m_door];
            ++answers.asked;
            if (!answered) {
                ++answers.unanswered;
                char at[32];
                std::snprintf(at, sizeof(at), " %02u:%02u:%02u:%04u", sent.wHour, sent.wMinute, sent.wSecond,
                        sent.wMilliseconds);
                answers.unansweredAt += at;
            }
            if (took > answers.longestMs) answers.longestMs = took;
        }
    }

    HWND m_window;
    HANDLE m_stop;
    std::thread m_thread;
    std::mutex m_lock;
    std::string m_door;
    std::map<std::string, Answers> m_answers;
};

class PlayerWithAStalledSong : public BuiltPlayerTest {
protected:
    // One run: the player, its window, the share its songs lie on, and the watch of its window thread.
    struct Run {
        bool wallpaper = false;
        HANDLE process = nullptr;
        HWND window = nullptr;
        std::string longSong;
        TestSupport::ShareThatDropsOff* share = nullptr;
        std::unique_ptr<WindowThreadWatch> watch;
    };
    using Door = std::function<::testing::AssertionResult(Run&)>;

    // Waits, this process's windows answered meanwhile (a cover is one of them), until the log holds the line once more
    // than it held before.
    ::testing::AssertionResult LogsOnceMore(const std::string& line, const std::function<void()>& act)
    {
        const size_t before = CountOf(Log(), line);
        act();
        const bool said = WaitUntil(
                [&] {
                    MSG msg;
                    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
                    return CountOf(Log(), line) > before;
                },
                kDoorBoundMs);
        if (said) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
                << "\"" << line << "\" was not said within " << kDoorBoundMs / 1000 << " s";
    }

    // A window of another program over the whole screen, shown above the others.
    static HWND Cover()
    {
        return CreateWindowExA(WS_EX_TOPMOST, "Static", "cover", WS_POPUP | WS_VISIBLE, 0, 0,
                GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr,
                GetModuleHandleA(nullptr), nullptr);
    }

    // The display's state as Windows sends it to the window that asked for it: the record lies in the player's own
    // memory, as the system's does.
    static void SendDisplayState(const Run& run, DWORD state)
    {
        BYTE record[sizeof(POWERBROADCAST_SETTING) + sizeof(DWORD)] = {};
        auto* setting = reinterpret_cast<POWERBROADCAST_SETTING*>(record);
        setting->PowerSetting = GUID_CONSOLE_DISPLAY_STATE;
        setting->DataLength = sizeof(DWORD);
        std::memcpy(setting->Data, &state, sizeof(state));
        void* remote = VirtualAllocEx(run.process, nullptr, sizeof(record), MEM_COMMIT, PAGE_READWRITE);
        ASSERT_NE(nullptr, remote);
        ASSERT_TRUE(WriteProcessMemory(run.process, remote, record, sizeof(record), nullptr));
        DWORD_PTR answer = 0;
        SendMessageTimeoutA(run.window, WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE, reinterpret_cast<LPARAM>(remote),
                SMTO_NORMAL, kDoorBoundMs, &answer);
        VirtualFreeEx(run.process, remote, 0, MEM_RELEASE);
    }

    // The player's popup menu once it shows; null when none showed within the door's bound.
    static HWND TrayMenuOf(const Run& run)
    {
        HWND menu = nullptr;
        WaitUntil(
                [&] {
                    menu = nullptr;
                    for (HWND each = FindWindowExA(nullptr, nullptr, "#32768", nullptr); each && !menu;
                            each = FindWindowExA(nullptr, each, "#32768", nullptr)) {
                        DWORD owner = 0;
                        GetWindowThreadProcessId(each, &owner);
                        if (owner == GetProcessId(run.process) && IsWindowVisible(each)) menu = each;
                    }
                    return menu != nullptr;
                },
                kDoorBoundMs);
        return menu;
    }

    // The doors, each what a user or the system does and what the player says when it got through.
    ::testing::AssertionResult CoverPausesAndResumes(Run&)
    {
        HWND cover = nullptr;
        auto paused = LogsOnceMore("Wallpaper paused: a full-screen program is running", [&] { cover = Cover(); });
        if (!paused) return paused;
        return LogsOnceMore("Wallpaper resumed", [&] { DestroyWindow(cover); });
    }

    ::testing::AssertionResult SettingsReloadResumesAndPauses(Run&)
    {
        HWND cover = nullptr;
        const std::string pause = "Wallpaper paused: a full-screen program is running";
        auto step = LogsOnceMore(pause, [&] { cover = Cover(); });
        // The module saves the settings while the wallpaper runs: the switch off resumes, on pauses again.
        if (step) step = LogsOnceMore("Wallpaper resumed", [&] { SaveSetting("PauseWhenCovered", "2: 0"); });
        if (step) step = LogsOnceMore(pause, [&] { SaveSetting("PauseWhenCovered", "2: 1"); });
        if (step) step = LogsOnceMore("Wallpaper resumed", [&] { DestroyWindow(cover); });
        if (!step && cover) DestroyWindow(cover);
        return step;
    }

    ::testing::AssertionResult TrayMenuOpensAndCloses(Run& run)
    {
        PostMessageA(run.window, kTrayCallbackMessage, 15, WM_RBUTTONUP);
        const HWND menu = TrayMenuOf(run);
        if (!menu) return ::testing::AssertionFailure() << "the tray menu did not open";
        PostMessageA(menu, WM_CANCELMODE, 0, 0);
        if (!WaitUntil([&] { return !IsWindow(menu) || !IsWindowVisible(menu); }, kDoorBoundMs))
            return ::testing::AssertionFailure() << "the tray menu did not close";
        return ::testing::AssertionSuccess();
    }

    ::testing::AssertionResult DisplayGoesOffAndOn(Run& run)
    {
        if (run.wallpaper) {
            auto step = LogsOnceMore("Wallpaper paused: the display is off", [&] { SendDisplayState(run, 0); });
            if (!step) return step;
            return LogsOnceMore("Wallpaper resumed", [&] { SendDisplayState(run, 1); });
        }
        // A screensaver run powers the monitor off at the system's time-out, which Wine never gives (its
        // SPI_GETPOWEROFFTIMEOUT fails): the door is the framework's word to the application that it powered the
        // monitor off (1) and on again (0), as its countdown and the user's next move send it.
        auto step = LogsOnceMore("DirectSound released while paused", [&] {
            DWORD_PTR answer = 0;
            SendMessageTimeoutA(run.window, WM_USER, 1, 0, SMTO_NORMAL, kDoorBoundMs, &answer);
        });
        if (!step) return step;
        return LogsOnceMore("DirectSound opened again", [&] {
            DWORD_PTR answer = 0;
            SendMessageTimeoutA(run.window, WM_USER, 0, 0, SMTO_NORMAL, kDoorBoundMs, &answer);
        });
    }

    ::testing::AssertionResult SleepsAndWakes(Run& run)
    {
        const DWORD id = GetProcessId(run.process);
        auto step
                = LogsOnceMore("PM: the system suspends", [&] { SendPowerEventToTopLevelWindows(id, PBT_APMSUSPEND); });
        if (!step) return step;
        return LogsOnceMore("PM: the system woke (PBT_APMRESUMEAUTOMATIC)", [&] {
            SendPowerEventToTopLevelWindows(id, PBT_APMRESUMEAUTOMATIC);
            SendPowerEventToTopLevelWindows(id, PBT_APMRESUMESUSPEND);
        });
    }

    static void SaveSetting(const char* name, const char* value)
    {
        WriteRegistryString(HKEY_LOCAL_MACHINE, kSettingsKey, name, value, true);
    }
};

} // namespace

// One run for each of the two modes and the two back ends. Its playlist: a short song on the local disk, then a long
// one on a share. The share stops answering while the short one plays, and the short one ends, and the next one starts
// while the next's opening waits in a read; then the share answers until the long one plays, and stops answering
// mid-song for the rest of the run, through the doors of the mode and its end.
TEST_F(PlayerWithAStalledSong, TheWindowThreadAnswersAtEveryDoorAndTheRunEndsWithinItsBound)
{
    ASSERT_TRUE(TestSupport::AudioSink::Install());
    const struct Song {
        const char* what;
        const char* shortSong;
        const char* longSong;
        std::function<std::string()> shortBytes, longBytes;
    } songs[] = {
            {"an Ogg track through our decoder", "Short.ogg", "Long.ogg",
                    [] {
                        return TestSupport::ReadWholeFile(
                                TestSupport::SourcePath("Velmora 3D/Resources/Sounds/cuckoo01.ogg"));
                    },
                    [] {
                        return TestSupport::ReadWholeFile(
                                TestSupport::SourcePath("Velmora 3D/Resources/Sounds/ambient01.ogg"));
                    }},
            {"a WAV through DirectShow", "Short.wav", "Long.wav", [] { return TestSupport::SilentWave(1); },
                    [] { return TestSupport::SilentWave(90); }},
    };
    const struct Mode {
        const char* what;
        bool wallpaper;
        // The doors after the song's end and the next one's start, in this order.
        std::vector<std::pair<const char*, Door>> doors;
    } modes[] = {
            {"full-screen", false,
                    {{"the display off and on", [this](Run& run) { return DisplayGoesOffAndOn(run); }},
                            {"a sleep and a wake", [this](Run& run) { return SleepsAndWakes(run); }}}},
            {"the wallpaper", true,
                    {{"a cover's pause and resume", [this](Run& run) { return CoverPausesAndResumes(run); }},
                            {"the settings' reload", [this](Run& run) { return SettingsReloadResumesAndPauses(run); }},
                            {"the tray menu", [this](Run& run) { return TrayMenuOpensAndCloses(run); }},
                            {"the display off and on", [this](Run& run) { return DisplayGoesOffAndOn(run); }},
                            {"a sleep and a wake", [this](Run& run) { return SleepsAndWakes(run); }}}},
    };
    for (const Mode& mode : modes) {
        for (const Song& song : songs) {
            SCOPED_TRACE(std::string(mode.what) + ", " + song.what);
            UseLogFolder(MakeTestFolder(mode.wallpaper ? "stalled-song-wallpaper" : "stalled-song-full-screen"));
            if (HasFatalFailure()) return;
            // Made before the share, so that the share is let go first whatever ends the row: a player held in a read
            // answers none of the shell's messages to its window until then.
            std::unique_ptr<CFakeShell> shell;
            TestSupport::ShareThatDropsOff share(folder);
            std::ofstream(folder + "\\" + song.shortSong, std::ios::binary) << song.shortBytes();
            std::ofstream(share.Store(song.longSong), std::ios::binary) << song.longBytes();
            ASSERT_TRUE(share.Mount(song.longSong));
            const std::string shortSong = folder + "\\" + song.shortSong;
            Run run;
            run.wallpaper = mode.wallpaper;
            run.share = &share;
            run.longSong = share.Shared(song.longSong);
            SaveSetting("UsePlaylist", "2: 1");
            SaveSetting("PlayList", (shortSong + "\r\n" + run.longSong).c_str());
            SwitchWallpaperSoundOn();

            if (mode.wallpaper) shell.reset(new CFakeShell(FullScreenShell()));
            run.process = Start(mode.wallpaper ? "/w" : "");
            ASSERT_NE(nullptr, run.process);
            ASSERT_TRUE(WaitUntil([&] {
                run.window
                        = mode.wallpaper ? PlayerWindowIn(shell->HostLayer()) : FindWindowA("Direct3D Window", nullptr);
                return run.window || WaitForSingleObject(run.process, 0) == WAIT_OBJECT_0;
            }) && run.window)
                    << "the player's window never showed\n"
                    << Log();
            const std::string opened = "Track \"" + shortSong + "\" opened\n";
            ASSERT_TRUE(WaitUntil([&] {
                return Log().find(opened) != std::string::npos || WaitForSingleObject(run.process, 0) == WAIT_OBJECT_0;
            }) && Log().find(opened) != std::string::npos)
                    << "the short song never played\n"
                    << Log();
            run.watch.reset(new WindowThreadWatch(run.window));

            // The short song ends and the long one's opening waits in a read of the share: the window thread answers
            // while it waits (a few asks), then the share answers until the long song plays.
            {
                const std::string door = "a song's end and the next song's start";
                SCOPED_TRACE(door);
                run.watch->Door(door);
                ASSERT_TRUE(share.Stall(kDoorBoundMs)) << Log();
                const int asked = run.watch->Of(door).asked;
                EXPECT_TRUE(WaitUntil([&] { return run.watch->Of(door).asked >= asked + 5; }, kDoorBoundMs));
                share.LetGo();
                const WindowThreadWatch::Answers answers = run.watch->Of(door);
                EXPECT_EQ(0, answers.unanswered) << answers.unanswered << " of " << answers.asked
                                                 << " asks unanswered within " << kAnswerBoundMs << " ms, sent at"
                                                 << answers.unansweredAt << "\n"
                                                 << Log();
            }
            const std::string longOpened = "Track \"" + run.longSong + "\" opened\n";
            ASSERT_TRUE(WaitUntil([&] { return Log().find(longOpened) != std::string::npos; }, kDoorBoundMs))
                    << "the long song never played\n"
                    << Log();
            run.watch->Door("the long song's read held");
            ASSERT_TRUE(share.Stall(kDoorBoundMs)) << Log();

            bool allAnswered = run.watch->Of("the long song's read held").unanswered == 0;
            for (const auto& door : mode.doors) {
                if (!allAnswered) break; // a thread that stopped answering answers no later door either
                SCOPED_TRACE(door.first);
                run.watch->Door(door.first);
                EXPECT_TRUE(door.second(run)) << Log();
                const WindowThreadWatch::Answers answers = run.watch->Of(door.first);
                EXPECT_GT(answers.asked, 0);
                EXPECT_EQ(0, answers.unanswered)
                        << answers.unanswered << " of " << answers.asked << " asks unanswered within " << kAnswerBoundMs
                        << " ms (the longest " << answers.longestMs << " ms), sent at" << answers.unansweredAt << "\n"
                        << Log();
                allAnswered = answers.unanswered == 0;
            }

            // The end: the tray's Exit in the wallpaper, a WM_CLOSE from outside in full-screen. The window goes at
            // once; the process is ended within the run's end bound, the song's stop left to its thread. Under Wine a
            // thread held in the read keeps the process object until the read returns, so the end is read in the
            // log's last line, then in the exit code once the share answers again.
            run.watch->Stop();
            const DWORD endAsked = GetTickCount();
            if (mode.wallpaper) {
                PostMessageA(run.window, kTrayCallbackMessage, 15, WM_RBUTTONUP);
                const HWND menu = TrayMenuOf(run);
                if (!menu) {
                    ADD_FAILURE() << "the tray menu did not open for its Exit\n" << Log();
                    share.LetGo();
                    TerminateProcess(run.process, 99);
                    WaitForExitCode(run.process, 60000);
                    continue;
                }
                PostMessageA(menu, WM_KEYDOWN, VK_UP, 0);
                PostMessageA(menu, WM_KEYDOWN, VK_RETURN, 0);
            } else {
                PostMessageA(run.window, WM_CLOSE, 0, 0);
            }
            // From the end's request itself: the menu's opening comes before it.
            const DWORD requested = GetTickCount();
            EXPECT_TRUE(
                    WaitUntil([&] { return !IsWindow(run.window) || !IsWindowVisible(run.window); }, kRunEndBoundMs))
                    << "the window stayed after the end was asked\n"
                    << Log();
            const std::string last = "The process ends without waiting for what still runs: 1 x a song's stop\n";
            WaitUntil(
                    [&] {
                        return Log().find(last) != std::string::npos
                                || WaitForSingleObject(run.process, 0) == WAIT_OBJECT_0;
                    },
                    kRunEndBoundMs + 5000);
            const DWORD said = GetTickCount() - requested;
            share.LetGo();
            const int exitCode = WaitForExitCode(run.process, 60000);
            const std::string log = Log();
            EXPECT_NE(std::string::npos, log.find(last))
                    << "no end of the process in the log " << (GetTickCount() - endAsked) / 1000.0
                    << " s after the end was asked\n"
                    << log;
            EXPECT_LT(said, kRunEndBoundMs) << log;
            EXPECT_EQ(0, exitCode) << "the process did not end once the share answered again\n" << log;
            EXPECT_EQ(std::string::npos, log.find("The run had not ended")) << log;
        }
    }
}
