#include "CrashChild.h"

#include "Utils/CrashFilters.h"
#include "Utils/CrashHandOff.h"
#include "Utils/ProcessErrorCallback.h"
#include "D3DApplication/DesktopRenderers/RenderToDesktop.h"
#include "D3DApplication/ScreensaverAppInclude/ScreensaverApp.h"
#include "RegistryDesktop.h"
#include "ScreensaverAppTestAccess.h"
#include "Utils/AnsiText.h"
#include "Utils/WideText.h"
#include "Utils/CrashStackReserve.h"
#include "Utils/Log.h"
#include "Utils/StartupGlobals.h"
#include "D3DApplicationTestAccess.h"
#include "ModuleEntry.h"
#include "WallpaperOutputTestAccess.h"

#include <windows.h>
#include <shellapi.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

const char kCrashChildSwitch[] = "--crash-child";
const char kWallpaperCrashChildSwitch[] = "--crash-child-wallpaper";
const char kMainOverflowCrashChildSwitch[] = "--crash-child-wallpaper-main-overflow";
const char kWorkerOverflowCrashChildSwitch[] = "--crash-child-wallpaper-worker-overflow";
const char kWorkerExceptionCrashChildSwitch[] = "--crash-child-wallpaper-worker-exception";
const char kMainLoopExceptionCrashChildSwitch[] = "--crash-child-wallpaper-main-loop-exception";
const char kAbortCrashChildSwitch[] = "--crash-child-wallpaper-abort";
const char kHeapLockedCrashChildSwitch[] = "--crash-child-wallpaper-heap-locked";
const char kLoaderLockedCrashChildSwitch[] = "--crash-child-wallpaper-loader-locked";
const char kLoaderHeldElsewhereCrashChildSwitch[] = "--crash-child-wallpaper-loader-held-elsewhere";
const char kModuleCrashChildSwitch[] = "--crash-child-module";
const char kTwiceCrashChildSwitch[] = "--crash-child-twice";
const char kStillCrashThreadChildSwitch[] = "--crash-child-crash-thread-still";
const char kSpinningCrashThreadChildSwitch[] = "--crash-child-crash-thread-spinning";
const char kSlowDumpWriterCrashChildSwitch[] = "--crash-child-slow-dump-writer";
const char kSlowDbgHelpLoadingEvent[] = "VelmoraSlowDbgHelpLoading";
const char kLogCallCrashChildSwitch[] = "--crash-child-log-call";
const char kCrashChildAppName[] = "Velmora Crash Test";
const char kTrayIconOwnerVariable[] = "VELMORA_CRASH_TRAY_OWNER";

namespace {

// What the player's create step does first.
void InstallCrashHandling()
{
    g_StartupGlobals.CrashAppName = kCrashChildAppName;
    SetErrorMode(SEM_NOGPFAULTERRORBOX);
    InstallCrashFilter();
    SetProcessErrorCallback(&CScreensaverApp::OnUnhandledException);
}

// The least of a screensaver application: the crash cleanup finds it as the process's application.
class CCrashingWallpaperApp : public CScreensaverApp {
public:
    CCrashingWallpaperApp() : CScreensaverApp("/w") { }
    HRESULT FrameMove() override { return S_OK; }
    HRESULT LoadScene() override { return S_OK; }
    void ReleaseSceneExtras() override { }
    void RenderScene() override { }
    // The run stands already (below): its main loop fails.
    HRESULT Create(HINSTANCE) override { return S_OK; }
    int Run() override { throw std::runtime_error("the main loop failed"); }
    using CScreensaverApp::AddTrayIcon;
    using CScreensaverApp::PendingCrashReportFiles;
    const std::string& ServiceCommandLine() const { return m_strServiceCommandLine; }
};

HWND MakeRunWindow()
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "VelmoraCrashChild";
    RegisterClassA(&wc);
    return CreateWindowExA(WS_EX_TOPMOST, wc.lpszClassName, "crash child", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200,
            nullptr, nullptr, wc.hInstance, nullptr);
}

// The window the test named for the icon (kTrayIconOwnerVariable), if any.
HWND TrayIconOwnerFromTest()
{
    char value[32] = {};
    const DWORD length = GetEnvironmentVariableA(kTrayIconOwnerVariable, value, sizeof(value));
    if (length == 0 || length >= sizeof(value)) return nullptr;
    const HWND owner = reinterpret_cast<HWND>(static_cast<UINT_PTR>(std::strtoull(value, nullptr, 10)));
    return IsWindow(owner) ? owner : nullptr;
}

// The icon's owner and id, and whether the notification area knew it before the crash.
void WriteTrayIconRecord(const NOTIFYICONDATAA& icon)
{
    NOTIFYICONDATAA probe = icon;
    probe.uFlags = NIF_TIP;
    const bool shown = Shell_NotifyIconA(NIM_MODIFY, &probe) != FALSE;
    if (std::FILE* file = std::fopen(TrayIconRecordPath().c_str(), "wb")) {
        std::fprintf(file, "%llu %u %d\n", static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(icon.hWnd)),
                icon.uID, shown ? 1 : 0);
        std::fclose(file);
    }
}

[[noreturn]] void Fail()
{
    volatile int* nowhere = nullptr;
    *nowhere = 1;
    std::abort();
}

// Far deeper than any stack: the recursion ends only in the overflow.
volatile unsigned long long g_uOverflowDepth = ~0ULL;

// A frame of a page and more that the next call keeps alive, so that the compiler can't make a loop of it.
__attribute__((noinline)) int Overflow(volatile char* previous)
{
    volatile char frame[4096];
    frame[0] = previous ? previous[0] : 1;
    if (g_uOverflowDepth-- == 0) return frame[0];
    return Overflow(frame) + frame[0];
}

[[noreturn]] void OverflowTheStack()
{
    Overflow(nullptr);
    std::abort();
}

// A thread of ours: it keeps its stack reserve, as the program's threads do.
DWORD WINAPI OverflowingThread(void*)
{
    ReserveStackForCrashHandling();
    OverflowTheStack();
}

DWORD WINAPI ThrowingThread(void*)
{
    throw std::runtime_error("the worker failed");
}

// Faults inside the process heap's lock, as a fault in a heap call does: the lock is held twice over, and nobody
// but this thread can let go of it.
DWORD WINAPI HeapLockingThread(void*)
{
    HeapLock(GetProcessHeap());
    HeapLock(GetProcessHeap());
    Fail();
}

bool LockLoaderLock()
{
    using LockLoaderLockFunction = LONG(NTAPI*)(ULONG, ULONG*, ULONG_PTR*);
    const auto lockLoaderLock = reinterpret_cast<LockLoaderLockFunction>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "LdrLockLoaderLock")));
    ULONG_PTR cookie = 0;
    return lockLoaderLock && lockLoaderLock(0, nullptr, &cookie) == 0;
}

// Faults while holding the loader's lock, as a fault inside a DLL's start-up does: from here on nothing in the
// process may load a library or start a thread.
DWORD WINAPI LoaderLockingThread(void*)
{
    // Without the lock the child ends without a dump, and the test says so.
    if (!LockLoaderLock()) return 1;
    Fail();
}

// Takes the loader's lock and never lets go, as a thread stuck inside a DLL's start-up does; the event says it holds
// it.
DWORD WINAPI LoaderHoldingThread(void* held)
{
    if (LockLoaderLock()) SetEvent(static_cast<HANDLE>(held));
    WaitForSingleObject(CreateEventA(nullptr, TRUE, FALSE, nullptr), INFINITE);
    return 0;
}

// Another thread holds the loader's lock for good when this one faults.
[[noreturn]] void FailWhileTheLoaderLockIsHeldElsewhere()
{
    const HANDLE held = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    const HANDLE holder = CreateThread(nullptr, 0, LoaderHoldingThread, held, 0, nullptr);
    // Without the holder the child fails all the same, and the test's dump shows nothing held it up.
    if (holder) WaitForMultipleObjects(2, std::array<HANDLE, 2> {held, holder}.data(), FALSE, INFINITE);
    Fail();
}

// Crash cleanups that never return: one waits for an event nobody sets, as on a lock nobody gives back; one loops.
void WaitForEver()
{
    WaitForSingleObject(CreateEventA(nullptr, TRUE, FALSE, nullptr), INFINITE);
}

volatile unsigned long long g_uSpins = 0;

void SpinForEver()
{
    for (;;) ++g_uSpins;
}

void RunOnWorker(LPTHREAD_START_ROUTINE work)
{
    if (HANDLE worker = CreateThread(nullptr, 0, work, nullptr, 0, nullptr)) WaitForSingleObject(worker, INFINITE);
}

} // namespace

std::string TrayIconRecordPath()
{
    char folder[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, folder);
    return std::string(folder) + "velmora-crash-tray.txt";
}

namespace {
const wchar_t kRestartMarkerVariable[] = L"VELMORA_CRASH_RESTART_MARKER";
}

void NameRestartMarker()
{
    if (GetEnvironmentVariableW(kRestartMarkerVariable, nullptr, 0) != 0) return;
    wchar_t folder[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, folder);
    SetEnvironmentVariableW(kRestartMarkerVariable, (std::wstring(folder) + L"velmora-crash-restart.txt").c_str());
}

std::string RestartMarkerPath()
{
    wchar_t path[MAX_PATH + 1] = {};
    const DWORD length = GetEnvironmentVariableW(kRestartMarkerVariable, path, MAX_PATH + 1);
    return length > 0 && length <= MAX_PATH ? Utf8FromWide(path) : std::string();
}

int RecordRestart()
{
    // What the restarted player reads of its command line, and the files it would report: the dump and log the crashed
    // run named, whose folders may have no ANSI form or be longer than MAX_PATH.
    CCrashingWallpaperApp restarted;
    std::string line = restarted.ServiceCommandLine();
    for (const std::string& file : restarted.PendingCrashReportFiles(line)) line += "\t" + file;
    line += "\n";
    // One line per restarted copy, appended in one write (copies restarted side by side don't mix their lines): a
    // second reporter shows as a second line.
    const HANDLE file = CreateFileW(WideFromUtf8(RestartMarkerPath()).c_str(), FILE_APPEND_DATA,
            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        WriteFile(file, line.data(), DWORD(line.size()), &written, nullptr);
        CloseHandle(file);
    }
    return 7;
}

int RunCrashChild()
{
    InstallCrashHandling();
    // A topmost window, as a screensaver run has, that the crash must take away.
    MakeRunWindow();
    Fail();
}

std::string CrashChildLogPath(DWORD processId)
{
    wchar_t folder[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, folder);
    return ExactInCodePage(std::wstring(folder) + L"velmora-crash-child-" + std::to_wstring(processId) + L".log",
            CP_UTF8);
}

int RunWallpaperCrashChild(WallpaperFailure failure)
{
    OpenMainLogFile(CrashChildLogPath(GetCurrentProcessId()).c_str());
    InstallCrashHandling();
    SetCrashCleanup(&CScreensaverApp::CleanUpAfterCrash);

    // A wallpaper run without composition, as far as the desktop sees it: picture, style and key colour
    // applied, composition switched off, the icon in the notification area. The crash ends the process:
    // nothing here is freed.
    static CRegistryDesktop desktop;
    auto* app = new CCrashingWallpaperApp;
    CD3DApplicationTestAccess::WallpaperMode(*app) = true;
    CScreensaverAppTestAccess::WallpaperAppName(*app) = "Velmora crash test";
    // The icon belongs to a window of the test's process when it names one: Wine's notification area drops the
    // icon of a window that died with its process, so only such an icon shows whether the crash cleanup took it away.
    const HWND run = MakeRunWindow();
    const HWND iconOwner = TrayIconOwnerFromTest();
    CD3DApplicationTestAccess::Window(*app) = iconOwner ? iconOwner : run;
    app->AddTrayIcon();
    CD3DApplicationTestAccess::Window(*app) = run;
    WriteTrayIconRecord(CScreensaverAppTestAccess::NotifyIcon(*app));
    CD3DApplicationTestAccess::SetDesktopPlatform(*app, &desktop);
    CWallpaperOutput& output = CD3DApplicationTestAccess::WallpaperOutput(*app);
    RenderToDesktop* pDesktopOutput = new RenderToDesktop(&desktop);
    CWallpaperOutputTestAccess::DesktopOutput(output) = pDesktopOutput;
    pDesktopOutput->SaveDesktop();
    pDesktopOutput->CreateOverlayRenderer(64, 32);
    pDesktopOutput->ApplyDesktopWallpaper();
    pDesktopOutput->ApplyColorKey();
    desktop.EnableComposition(false);
    CWallpaperOutputTestAccess::CompositionSwitchedOff(output) = true;
    switch (failure) {
    case WallpaperFailure::AccessViolation: Fail();
    case WallpaperFailure::MainThreadOverflow: OverflowTheStack();
    case WallpaperFailure::WorkerOverflow: RunOnWorker(OverflowingThread); break;
    case WallpaperFailure::WorkerException: RunOnWorker(ThrowingThread); break;
    case WallpaperFailure::MainLoopException: return app->RunProgram(GetModuleHandleA(nullptr));
    case WallpaperFailure::Abort: std::abort();
    case WallpaperFailure::HeapLockedFault: RunOnWorker(HeapLockingThread); break;
    case WallpaperFailure::LoaderLockedFault: RunOnWorker(LoaderLockingThread); break;
    case WallpaperFailure::LoaderHeldElsewhereFault: FailWhileTheLoaderLockIsHeldElsewhere();
    }
    return 3;
}

int RunModuleCrashChild()
{
    ModuleWinMain(GetModuleHandleA(nullptr), nullptr, GetCommandLineA(), SW_SHOWNORMAL);
    // A window, as the preview and the settings dialog have.
    MakeRunWindow();
    throw std::runtime_error("the module failed");
}

int RunTwiceCrashChild()
{
    InstallCrashHandling();
    // The crash handling ends through the C run-time's exit: this fails once more in there.
    std::atexit([] { Fail(); });
    Fail();
}

int RunStuckCrashThreadChild(bool spins)
{
    SetEnvironmentVariableA("TMP", "C:\\no such folder\\");
    InstallCrashHandling();
    CrashHandOffLimits limits;
    if (spins) limits.workingMs = kShortenedHandOffLimitMs;
    else limits.stillMs = kShortenedHandOffLimitMs;
    SetCrashHandOffLimits(limits);
    SetCrashCleanup(spins ? SpinForEver : WaitForEver);
    Fail();
}

int RunSlowDumpWriterCrashChild()
{
    OpenMainLogFile(CrashChildLogPath(GetCurrentProcessId()).c_str());
    // Made before the crash handling's set-up thread loads the stand-in, whose start-up sets it.
    const std::string name = std::string(kSlowDbgHelpLoadingEvent) + "-" + std::to_string(GetCurrentProcessId());
    const HANDLE loading = CreateEventA(nullptr, TRUE, FALSE, name.c_str());
    InstallCrashHandling();
    // No report: the process ends with the fault's code once the dump is written.
    SetProcessErrorCallback(nullptr);
    if (!loading || WaitForSingleObject(loading, 30000) != WAIT_OBJECT_0) return kCrashChildNotSetUp;
    Fail();
}

int RunLogCallCrashChild()
{
    OpenMainLogFile(CrashChildLogPath(GetCurrentProcessId()).c_str());
    SetEnvironmentVariableA("TMP", "C:\\no such folder\\");
    InstallCrashHandling();
    // The text's address is no text: the fault comes inside the format, with the log's lock held.
    const char* const nowhere = reinterpret_cast<const char*>(static_cast<uintptr_t>(16));
    LogPrintf(&MainLog, "%s\n", nowhere);
    return 3;
}
