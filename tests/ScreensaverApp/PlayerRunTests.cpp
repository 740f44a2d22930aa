// The player program as a user meets it: a testing run that saves its frames
// and shows the woodland on its screen, and a screensaver run that a key press ends, even one pressed before its
// window or while its song's storage stopped answering, but not the release of the key or the button that started
// it (the player's own or through the module).
#include "AudioSink.h"
#include "SavedRegistryValue.h"
#include "ShareThatDropsOff.h"
#include "ScreensaverTestApp.h"
#include "SourceFolder.h"
#include "WholeFile.h"

#include "D3DApplication/ScreensaverAppInclude/ModuleResources.h"
#include "D3DApplication/ScreensaverAppInclude/RunStart.h"
#include "D3DApplication/d3dapp/RunEndGuard.h"
#include "Sound/MusicTrack.h"
#include "Utils/ProductIdentity.h"
#include "Utils/SystemUtils.h"
#include "Utils/ProgramFolder.h"

#include <gtest/gtest.h>

#include <tlhelp32.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <vector>

namespace {

const char kSettingsKey[] = "Software\\Quorlin\\Velmora 3D Screensaver";
// A bound on a whole player run, not a timing: one core shared with another test program draws a frame a second.
constexpr int kRunBound = 600000;

// The mean colour of the screen's top and bottom quarters over a window's rectangle, read through the screen's
// device context (the device's front buffer reads back black here, the display does not).
struct Bands {
    double top[3];
    double bottom[3];
};

bool ReadBands(HWND window, Bands& bands)
{
    RECT rect = {};
    if (!GetWindowRect(window, &rect)) return false;
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    if (width < 64 || height < 64) return false;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const bool copied = bitmap && SelectObject(memory, bitmap)
            && BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
    if (copied) {
        GdiFlush();
        const BYTE* pixels = static_cast<const BYTE*>(bits);
        const int quarter = height / 4;
        for (int band = 0; band < 2; ++band) {
            double* mean = band == 0 ? bands.top : bands.bottom;
            double sum[3] = {};
            const int first = band == 0 ? 0 : height - quarter;
            for (int y = first; y < first + quarter; ++y)
                for (int x = 0; x < width; ++x)
                    for (int c = 0; c < 3; ++c) sum[c] += pixels[(size_t(y) * width + x) * 4 + 2 - c];
            for (int c = 0; c < 3; ++c) mean[c] = sum[c] / (double(quarter) * width);
        }
    }
    if (bitmap) DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return copied;
}

double LargestChannelDifference(const Bands& bands)
{
    double largest = 0.0;
    for (int c = 0; c < 3; ++c) largest = std::max(largest, std::abs(bands.top[c] - bands.bottom[c]));
    return largest;
}

class PlayerRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = MakeTestFolder("player-run");
        hadLogsRoot = SUCCEEDED(ReadRegistryString(HKEY_LOCAL_MACHINE, kMakerKey, "LogsRootDir", savedLogsRoot, true));
        ASSERT_EQ(S_OK, WriteRegistryString(HKEY_LOCAL_MACHINE, kMakerKey, "LogsRootDir", folder, true));
    }
    void TearDown() override
    {
        DeleteRegistryValue(HKEY_LOCAL_MACHINE, kMakerKey, "LogsRootDir", true);
        if (hadLogsRoot) WriteRegistryString(HKEY_LOCAL_MACHINE, kMakerKey, "LogsRootDir", savedLogsRoot, true);
        if (loweredQuality) {
            DeleteRegistryValue(HKEY_LOCAL_MACHINE, kSettingsKey, "GraphicsQuality", true);
            if (hadQuality)
                WriteRegistryString(HKEY_LOCAL_MACHINE, kSettingsKey, "GraphicsQuality", savedQuality, true);
        }
        if (process) {
            if (WaitForSingleObject(process, 0) == WAIT_TIMEOUT) TerminateProcess(process, 99);
            CloseHandle(process);
        }
    }

    // Graphics quality 2: no glow, whose 1024 x 1024 blur takes most of each frame under the software rasterizer.
    // For the runs whose checks don't depend on what is drawn; the testing run keeps the shipped quality.
    void LowerQuality()
    {
        hadQuality = SUCCEEDED(
                ReadRegistryString(HKEY_LOCAL_MACHINE, kSettingsKey, "GraphicsQuality", savedQuality, true));
        ASSERT_EQ(S_OK, WriteRegistryString(HKEY_LOCAL_MACHINE, kSettingsKey, "GraphicsQuality", "2: 2", true));
        loweredQuality = true;
    }

    // The built player, or with the module's name the built module beside it, which starts that player and waits.
    void Start(const std::string& arguments, const char* program = "Velmora 3D Screensaver.exe")
    {
        const std::string path = ProgramFolder() + "..\\Velmora 3D\\" + program;
        ASSERT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(path.c_str())) << path;
        std::string commandLine = "\"" + path + "\" " + arguments;
        STARTUPINFOA startup = {};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION info = {};
        ASSERT_TRUE(CreateProcessA(
                nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup, &info));
        CloseHandle(info.hThread);
        process = info.hProcess;
    }

    std::string Log() const { return TestSupport::ReadTextFile(folder + "\\Velmora.log"); }

    // A key ends a screensaver run from the loading screen on (what is still loading is given up): pressed until the
    // run ends. The exit code, or -1 when it ran past the bound.
    int PressUntilEnded() const
    {
        int exitCode = -1;
        for (int attempt = 0; attempt < kRunBound / 250 && exitCode == -1; ++attempt) {
            if (HWND player = FindWindowA("Direct3D Window", nullptr)) PostMessageA(player, WM_KEYDOWN, 'X', 0);
            exitCode = WaitForExitCode(process, 250);
        }
        return exitCode;
    }

    // Milliseconds since the started program's creation.
    ULONGLONG SinceCreation() const
    {
        FILETIME created, exited, kernel, user, now;
        GetProcessTimes(process, &created, &exited, &kernel, &user);
        GetSystemTimeAsFileTime(&now);
        const auto number = [](const FILETIME& time) {
            return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
        };
        return (number(now) - number(created)) / 10000;
    }
    // Waits until the started program is that old, or has ended.
    void WaitUntilSinceCreation(ULONGLONG ms) const
    {
        while (SinceCreation() < ms && WaitForSingleObject(process, 10) == WAIT_TIMEOUT) { }
    }

    // Each line must follow the one before it in the log.
    void ExpectInOrder(const std::vector<std::string>& lines) const
    {
        const std::string log = Log();
        size_t at = 0;
        for (const std::string& line : lines) {
            const size_t found = log.find(line, at);
            ASSERT_NE(std::string::npos, found) << "missing or out of order: " << line << "\n" << log;
            at = found + line.size();
        }
    }

    std::string folder;
    std::string savedLogsRoot;
    bool hadLogsRoot = false;
    std::string savedQuality;
    bool hadQuality = false;
    bool loweredQuality = false;
    HANDLE process = nullptr;
};

} // namespace

// One testing run at the shipped values serves what a user sees, hears and finds afterwards: its window is read as it
// draws, its frames saved, its sounds started and released, and its log read once it ended cleanly.
TEST_F(PlayerRun, ATestingRunShowsTheWoodlandPlaysItsSoundsSavesItsFramesAndEndsCleanly)
{
    ASSERT_TRUE(TestSupport::AudioSink::Install());
    // Two seconds of the testing clock, then three shots two frames apart: a frame at the shipped values takes most
    // of a second of one core. The splash's fade over the first scene frames (three seconds along a quarter sine) is
    // then nine tenths done: the sky and the ground stand about 90 levels apart, where the clear colour alone or the
    // loading frames stand none.
    Start("/TESTINGMODE=3,2,0");
    // The woodland's sky over its ground: the scene frames show them apart, not one colour over the whole screen (the
    // clear colour alone showed when a draw from memory left the device's indices unset behind the render-state
    // cache's back, so every later draw of the pooled index buffer was dropped as a repeat). The loading frames are
    // black above and below; the splash fades out over the first scene frames.
    const double kApart = 20.0;
    double best = 0.0;
    Bands seen = {};
    int reads = 0;
    int exitCode = -1;
    const DWORD start = GetTickCount();
    while ((exitCode = WaitForExitCode(process, 100)) == -1 && GetTickCount() - start < DWORD(kRunBound)) {
        HWND window = FindWindowA("Direct3D Window", nullptr);
        Bands bands;
        if (!window || !ReadBands(window, bands)) continue;
        ++reads;
        if (LargestChannelDifference(bands) > best) {
            best = LargestChannelDifference(bands);
            seen = bands;
        }
    }
    ASSERT_EQ(0, exitCode) << "the testing run did not end cleanly within " << kRunBound / 1000 << " s\n" << Log();
    ASSERT_GT(reads, 0) << "the player's window was never read";
    EXPECT_GT(best, kApart) << "the frames the player showed (" << reads << " read) had no sky apart from the ground; "
                            << "the most apart: top " << seen.top[0] << "," << seen.top[1] << "," << seen.top[2]
                            << " bottom " << seen.bottom[0] << "," << seen.bottom[1] << "," << seen.bottom[2];

    // The units scene and the leaves groups lie beside the player and are found there: each is said once, as taken,
    // and nothing else is said of the leaves groups.
    const std::string log = Log();
    EXPECT_EQ(std::string::npos, log.find("FAILED to load scene file")) << log;
    for (const char* taken : {"units.SSS read from beside the player\n", "Leaves.txt read from beside the player\n"})
        EXPECT_NE(std::string::npos, log.find(taken)) << taken << "\n" << log;
    const size_t firstLeaves = log.find("Leaves.txt");
    EXPECT_EQ(log.find("Leaves.txt read from beside the player"), firstLeaves) << log;
    EXPECT_EQ(std::string::npos, log.find("Leaves.txt", firstLeaves + 1)) << log;
    for (const char* shot : {"\\Velmora01.jpg", "\\Velmora02.jpg", "\\Velmora03.jpg"})
        EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((folder + shot).c_str())) << shot;
    // This program and the player embed the same build identifier.
    const std::string buildHash = "Build Hash: " + ReadBuildHashResource(GetModuleHandleA(nullptr)) + "\n";
    ExpectInOrder({"Velmora 3D Screensaver 1.1 (", buildHash, "Installation directory: ", "Reading m_Settings\n",
            "Using device: ", "Loading scene...\n", "Init sounds\n", "Init leaf fall\n",
            "Total video memory used: ", "Average FPS: ", "Deleting resources...\n", "Delete m_pMainScene\n",
            "Delete sounds\n", "Releasing DirectSound\n", "Releasing managers\n", "Deleting resources completed\n",
            "Release m_pd3dDevice\n", "Release m_pD3D\n", "FinalCleanup\n"});
    // The woodland starts its sounds as a step of scene loading, so the shell's own sound start has nothing left.
    ExpectInOrder({"Init sounds\n", " Sound device: ", " Sound device parameters:\n",
            "Loading sound ambient01.ogg\n", "Init leaf fall\n", "Deleting resources...\n", "Delete sounds\n",
            "Releasing DirectSound\n", " Release g_pDSBPrimary\n", " Release g_pDSListener\n", " Release g_pDS\n",
            "Releasing managers\n", "Deleting resources completed\n"});
    EXPECT_EQ(std::string::npos, log.find("Warning: DirectSound init failed!"));
    EXPECT_EQ(std::string::npos, log.find("Error in ")) << log;
}

TEST_F(PlayerRun, AKeyPressEndsAScreensaverRun)
{
    LowerQuality();
    Start("");
    ASSERT_EQ(0, PressUntilEnded()) << Log();
    ExpectInOrder({"Loading scene...\n", "Deleting resources completed\n", "Release m_pd3dDevice\n"});
}

// The video memory the display probes found is noted for the display, and the next start for the same adapter and
// driver takes it without asking them (a quarter of a second of each start here); a note of another driver, as an
// update leaves it, is replaced.
TEST_F(PlayerRun, ALaterStartTakesTheVideoMemoryTheProbesFoundBefore)
{
    const char display[] = "\\\\.\\DISPLAY1";
    const TestSupport::SavedRegistryValue savedNote(HKEY_CURRENT_USER, kDisplayFactsKey, display);
    ASSERT_EQ(S_OK,
            WriteRegistryString(
                    HKEY_CURRENT_USER, kDisplayFactsKey, display, "an older driver's adapter\n1048576", false));
    LowerQuality();
    const auto memoryLine = [](const std::string& log) {
        const size_t at = log.find("Free video memory: ");
        return at == std::string::npos ? std::string() : log.substr(at, log.find('\n', at) - at);
    };
    const std::string noted = "Video memory as an earlier start's probes found it for this adapter and driver\n";

    Start("");
    ASSERT_EQ(0, PressUntilEnded()) << Log();
    const std::string probed = Log();
    EXPECT_EQ(std::string::npos, probed.find(noted)) << probed;
    const std::string line = memoryLine(probed);
    ASSERT_NE("", line) << probed;
    EXPECT_NE("Free video memory: 1MB", line) << "the older driver's note was taken";
    std::string note;
    ASSERT_EQ(S_OK, ReadRegistryString(HKEY_CURRENT_USER, kDisplayFactsKey, display, note, false));
    EXPECT_NE("an older driver's adapter\n1048576", note);

    CloseHandle(process);
    process = nullptr;
    Start("");
    ASSERT_EQ(0, PressUntilEnded()) << Log();
    ExpectInOrder({"Monitor 0 found.", noted, line + "\n", "Using device: "});
}

// A log-off as Windows does it to the built player: the session's end asked and told (WM_QUERYENDSESSION, then
// WM_ENDSESSION), then the process ended at once. The toggle the user changed with F is in the registry and the run's
// end lines are in its log file by the time the answer comes, within the run's end bound.
TEST_F(PlayerRun, ALogOffKeepsTheTogglesAndTheLogsEnd)
{
    LowerQuality();
    const TestSupport::SavedRegistryValue enableShowFps(HKEY_LOCAL_MACHINE, kMakerKey, "EnableShowFPS");
    const TestSupport::SavedRegistryValue showFps(HKEY_LOCAL_MACHINE, kSettingsKey, "ShowFPS");
    ASSERT_EQ(S_OK, WriteRegistryString(HKEY_LOCAL_MACHINE, kMakerKey, "EnableShowFPS", "1", true));
    ASSERT_EQ(S_OK, WriteRegistryString(HKEY_LOCAL_MACHINE, kSettingsKey, "ShowFPS", "2: 0", true));
    Start("");
    for (DWORD start = GetTickCount(); Log().find("Deleting splash screen\n") == std::string::npos;)
        ASSERT_TRUE(GetTickCount() - start < DWORD(kRunBound) && WaitForExitCode(process, 250) == -1)
                << "the run never showed the woodland\n"
                << Log();
    HWND window = FindWindowA("Direct3D Window", nullptr);
    ASSERT_NE(nullptr, window) << Log();
    DWORD_PTR answer = 0;
    // The F key, sent so that it comes before the session's end.
    ASSERT_TRUE(SendMessageTimeoutA(window, WM_KEYDOWN, 'F', 1, SMTO_NORMAL, 30000, &answer)) << Log();
    ASSERT_TRUE(SendMessageTimeoutA(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_NORMAL, 30000, &answer));
    EXPECT_NE(0u, answer) << "the player refused the log-off";
    const DWORD told = GetTickCount();
    const bool answered
            = SendMessageTimeoutA(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_NORMAL, 60000, &answer) != 0;
    const DWORD took = GetTickCount() - told;
    // Windows ends the process once the session's end is answered.
    TerminateProcess(process, 0xE5);
    WaitForSingleObject(process, 30000);
    ASSERT_TRUE(answered) << "the session's end was not answered\n" << Log();
    EXPECT_LT(took, kRunEndBoundMs) << "the answer came past the run's end bound\n" << Log();
    std::string stored;
    ReadRegistryString(HKEY_LOCAL_MACHINE, kSettingsKey, "ShowFPS", stored, true);
    EXPECT_EQ("2: 1", stored) << "the F key's toggle was lost\n" << Log();
    ExpectInOrder({"Deleting splash screen\n",
            "The session ends (a log-off): the run ends before Windows ends the process\n", "Average FPS: ",
            "Deleting resources...\n", "Delete m_pMainScene\n", "Delete sounds\n", "Releasing DirectSound\n",
            "Deleting resources completed\n", "Release m_pd3dDevice\n", "Release m_pD3D\n", "FinalCleanup\n"});
}

// A key pressed after the start and before the player's window exists reaches no window of the player: the run still
// ends on it, once loading is over, as on a key while loading.
TEST_F(PlayerRun, AKeyPressedBeforeTheWindowEndsAScreensaverRun)
{
    LowerQuality();
    ASSERT_EQ(nullptr, FindWindowA("Direct3D Window", nullptr)) << "another player runs";
    Start("");
    // Past the start's own moment (the click that starts a run is no key of the run), with no window yet.
    WaitUntilSinceCreation(200);
    ASSERT_EQ(nullptr, FindWindowA("Direct3D Window", nullptr)) << "the window came first\n" << Log();
    INPUT key[2] = {};
    key[0].type = INPUT_KEYBOARD;
    key[0].ki.wVk = VK_SHIFT;
    key[1] = key[0];
    key[1].ki.dwFlags = KEYEVENTF_KEYUP;
    ASSERT_EQ(2u, SendInput(2, key, sizeof(INPUT)));

    ASSERT_EQ(0, WaitForExitCode(process, kRunBound)) << "the run went on\n" << Log();
    ExpectInOrder({"A key or a click ", " ms after the start, before the window: the run ends after loading\n",
            "Loading scene...\n", "Deleting resources completed\n"});
}

namespace {

// The Enter of the Run box and the left button of Explorer's double click, held down as the user's hand holds them
// until released (at the latest as the case ends: later cases meet no key left down).
class HeldEnterAndLeftButton {
public:
    HeldEnterAndLeftButton() { Press(true); }
    ~HeldEnterAndLeftButton() { Release(); }
    void Release()
    {
        if (m_bDown) Press(false);
        m_bDown = false;
    }

private:
    static void Press(bool down)
    {
        INPUT input[2] = {};
        input[0].type = INPUT_KEYBOARD;
        input[0].ki.wVk = VK_RETURN;
        input[0].ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
        input[1].type = INPUT_MOUSE;
        input[1].mi.dwFlags = down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
        EXPECT_EQ(2u, SendInput(2, input, sizeof(INPUT)));
    }
    bool m_bDown = true;
};

// Whether a process the given one started is running.
bool HasChildProcess(DWORD parentId)
{
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return false;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    bool found = false;
    for (BOOL more = Process32FirstW(snapshot, &entry); more && !found; more = Process32NextW(snapshot, &entry))
        found = entry.th32ParentProcessID == parentId;
    CloseHandle(snapshot);
    return found;
}

} // namespace

// What starts a run acts on a key's or a button's press (the Run box, a focused button, Explorer's double click), so
// the release comes a moment after the program began, and the system counts it as input. It is no key of the user's:
// the run goes on, whether the player was started itself or by the module. Each release comes as early as a program
// of ours can have seen the hold (under Wine here a program runs its first line 0.4-1 s after its creation, past the
// 150-400 ms of a user's release): for the player once it began (its log opened), for the module once it started the
// player, which then begins after the release and knows of the hold from the module alone. A key pressed after the
// start still ends a run, before the window (AKeyPressedBeforeTheWindowEndsAScreensaverRun) or on it (each run here).
TEST_F(PlayerRun, TheReleaseOfWhatTheStartHeldDoesNotEndTheRun)
{
    LowerQuality();
    const struct {
        const char* name;
        const char* program;
    } cases[] = {
            {"the player's /s", "Velmora 3D Screensaver.exe"},
            {"the module's .scr /s", "Velmora 3D Screensaver.scr"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(nullptr, FindWindowA("Direct3D Window", nullptr)) << "another player runs";
        DeleteFileA((folder + "\\Velmora.log").c_str());
        HeldEnterAndLeftButton held;
        Start("/s", c.program);
        ASSERT_FALSE(HasFatalFailure());
        const bool throughModule = IsScreensaverModuleName(c.program);
        const DWORD began = GetTickCount();
        while (!(throughModule ? HasChildProcess(GetProcessId(process)) : Log().find("Build Hash: ") != std::string::npos)
                && WaitForSingleObject(process, 10) == WAIT_TIMEOUT && GetTickCount() - began < DWORD(kRunBound)) { }
        held.Release();
        const ULONGLONG releasedAt = SinceCreation();

        // The first frame drawn, long past the look at the input before the window: the run still goes on.
        while (Log().find("Total video memory used: ") == std::string::npos
                && WaitForSingleObject(process, 100) == WAIT_TIMEOUT && GetTickCount() - began < DWORD(kRunBound)) { }
        ASSERT_EQ(WAIT_TIMEOUT, WaitForSingleObject(process, 0))
                << "the release " << releasedAt << " ms after the start ended the run\n" << Log();
        const std::string log = Log();
        EXPECT_NE(std::string::npos, log.find("Total video memory used: ")) << log;
        EXPECT_EQ(std::string::npos, log.find("A key or a click ")) << log;
        EXPECT_NE(std::string::npos, log.find("Keys or buttons held at the start (01 0D) were released ")) << log;

        int exitCode = -1;
        for (int attempt = 0; attempt < kRunBound / 250 && exitCode == -1; ++attempt) {
            if (HWND player = FindWindowA("Direct3D Window", nullptr)) PostMessageA(player, WM_KEYDOWN, 'X', 0);
            exitCode = WaitForExitCode(process, 250);
        }
        ASSERT_EQ(0, exitCode) << log;
        CloseHandle(process);
        process = nullptr;
    }
}

// A song whose share stops answering while it plays (its reads held in the thread that asked), then a key: the
// screen is the user's again at once and the process ended within the run's end bound, the song's stop left to its
// thread and named, the clean-up's lines in their order. Each of the back ends a playlist's song plays through:
// DirectShow (a WAV) and our Ogg decoder.
TEST_F(PlayerRun, AKeyEndsTheRunWhileTheSongsStorageStoppedAnsweringMidSong)
{
    const struct {
        const char* what;
        const char* song;
        std::function<std::string()> bytes;
    } cases[] = {
            {"a WAV through DirectShow", "Song.wav", [] { return TestSupport::SilentWave(90); }},
            {"an Ogg track through our decoder", "Song.ogg",
                    [] {
                        return TestSupport::ReadWholeFile(
                                TestSupport::SourcePath("Velmora 3D/Resources/Sounds/ambient01.ogg"));
                    }},
    };
    ASSERT_TRUE(TestSupport::AudioSink::Install());
    LowerQuality();
    const TestSupport::SavedRegistryValue usePlaylist(HKEY_LOCAL_MACHINE, kSettingsKey, "UsePlaylist");
    const TestSupport::SavedRegistryValue playlist(HKEY_LOCAL_MACHINE, kSettingsKey, "PlayList");
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        folder = MakeTestFolder("player-run-song-stalls");
        ASSERT_EQ(S_OK, WriteRegistryString(HKEY_LOCAL_MACHINE, kMakerKey, "LogsRootDir", folder, true));
        std::unique_ptr<TestSupport::ShareThatDropsOff> share(new TestSupport::ShareThatDropsOff(folder));
        std::ofstream(share->Store(row.song), std::ios::binary) << row.bytes();
        ASSERT_TRUE(share->Mount(row.song));
        const std::string song = share->Shared(row.song);
        ASSERT_EQ(S_OK, WriteRegistryString(HKEY_LOCAL_MACHINE, kSettingsKey, "UsePlaylist", "2: 1", true));
        ASSERT_EQ(S_OK, WriteRegistryString(HKEY_LOCAL_MACHINE, kSettingsKey, "PlayList", song, true));

        Start("");
        const std::string opened = "Track \"" + song + "\" opened\n";
        for (DWORD start = GetTickCount(); Log().find(opened) == std::string::npos; Sleep(250))
            ASSERT_TRUE(GetTickCount() - start < DWORD(kRunBound) && WaitForExitCode(process, 0) == -1)
                    << "the song never opened\n" << Log();
        ASSERT_TRUE(share->Stall(120000));

        const DWORD key = GetTickCount();
        HWND window = FindWindowA("Direct3D Window", nullptr);
        ASSERT_TRUE(window && IsWindowVisible(window)) << Log();
        while ((window = FindWindowA("Direct3D Window", nullptr)) && IsWindowVisible(window)
                && GetTickCount() - key < kRunEndBoundMs) {
            PostMessageA(window, WM_KEYDOWN, 'X', 0);
            Sleep(100);
        }
        const DWORD hidden = GetTickCount() - key;
        EXPECT_LT(hidden, kRunEndBoundMs) << "the window stayed on the screen after the key\n" << Log();
        // The process is ended within the bound; under Wine (and on Windows while a redirector's read is pending) a
        // thread held in the read keeps the process object until the read returns, so its end is read in its log's
        // last line and then in its exit once the share answers again.
        const std::string last = "The process ends without waiting for what still runs: 1 x a song's stop\n";
        while (Log().find(last) == std::string::npos && GetTickCount() - key < kRunEndBoundMs + 5000
                && WaitForExitCode(process, 250) == -1) { }
        const DWORD said = GetTickCount() - key;
        share->LetGo();
        const int exitCode = WaitForExitCode(process, 60000);
        const std::string log = Log();
        ASSERT_NE(std::string::npos, log.find(last)) << "no end of the process in the log " << said / 1000.0
                                                     << " s after the key\n" << log;
        EXPECT_LT(said, kRunEndBoundMs) << log;
        EXPECT_EQ(0, exitCode) << "the process did not end once the share answered again\n" << log;
        // The song's stop was left past its own bound (at the clean-up's first step or at the player's end), the
        // clean-up went on to its end and only then was the process ended without waiting for the stop: nothing
        // needed the last resort.
        ExpectInOrder({opened,
                "Track \"" + song + "\" had not stopped after " + std::to_string(CMusicTrack::kReleaseMs / 1000)
                        + " s; the run goes on without waiting for it\n",
                "Releasing DirectSound\n", "Deleting resources completed\n", "FinalCleanup\n", last});
        EXPECT_EQ(log.size(), log.find(last) + last.size()) << "the log goes on after the process's end\n" << log;
        EXPECT_EQ(std::string::npos, log.find("The run had not ended")) << log;
        CloseHandle(process);
        process = nullptr;
        share.reset();
    }
}
