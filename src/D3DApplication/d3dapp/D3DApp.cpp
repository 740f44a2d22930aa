/*
 * Sets up and tears down the application object, gives its overridable operations neutral
 * defaults, and holds small services for fatal errors, video memory and sleeping. The constructor
 * publishes the object through a global pointer, which the window procedure uses to pass each
 * message to the virtual MsgProc, and the destructor withdraws it. Calls with effects on the
 * system partly go through replaceable platform pointers, which start at the system's own and
 * return to it when set to null. A fatal error shows a box and then posts a close message, so the
 * end runs through the normal message path.
 */
#include "D3DApplication/d3dapp/D3DApp.h"

#include "Utils/ProcessErrorCallback.h"
#include "Utils/CrashFilters.h"
#include "D3DApplication/DesktopRenderers/DesktopPlatform.h"
#include "Utils/DisplayDeviceSource.h"
#include "D3DApplication/d3dapp/FrameworkPlatform.h"
#include "D3DApplication/d3dapp/PowerPlatform.h"
#include "Utils/SystemLibrary.h"
#include "D3DApplication/d3dapp/TestingModeSwitch.h"
#include "Utils/Log.h"
#include "Utils/LogLines.h"
#include "Utils/Timer.h"

#include <ddraw.h>
#include <mmsystem.h>

#include <cstring>

namespace {

// Not an owner: the object's lifetime belongs to whoever constructed it.
CD3DApplication* g_pD3DApp = nullptr;

// Where the error texts send the user; configuration values of the product.
constexpr const char kMakerHelpAddress[] = "https://www.quorlin.com/support";
constexpr const char kMakerSupportMail[] = "support@quorlin.com";

// These events are opened by name and not created here, so each name must match its creator's
// exactly, including upper and lower case.
const char kTollbrookStopTimerEvent[] = "Quorlin Tollbrook event stop timer";
const char kTollbrookStartTimerEvent[] = "Quorlin Tollbrook event start timer";
const char kTollbrookRestartTimerEvent[] = "Quorlin Tollbrook event restart timer";
const char kTollbrookMonitorPowerOffEvent[] = "Quorlin Tollbrook event monitor power off";

} // namespace

CD3DApplication* CD3DApplication::Instance()
{
    return g_pD3DApp;
}

// m_WallpaperOutput is built from m_pDesktop, and members are initialised in the order the class
// declares them, so m_pDesktop must stay declared before it.
CD3DApplication::CD3DApplication(const std::string& commandLine)
    : m_pPlatform(&GetSystemFrameworkPlatform()), m_pPower(&GetSystemPowerPlatform()),
      m_pDesktop(&GetSystemDesktopPlatform()),
      m_pDisplayDevices(&GetSystemDisplayDevices()), m_WallpaperOutput(m_pDesktop)
{
    g_pD3DApp = this;

    TestingModeNumbers testing = {};
    // Without a valid switch the testing fields keep their defaults: mode off and all three
    // numbers 0.
    if (ParseTestingModeSwitch(commandLine, testing)) {
        m_bTestingMode = true;
        m_dwTestShots = testing.shots;
        m_dwTestStartSeconds = testing.startSeconds;
        m_dwTestIntervalSeconds = testing.intervalSeconds;
        SetTimerTestingMode();
    }

    // Clearing by bytes is valid only while the table entries stay plain data, with no strings or
    // other members that have constructors.
    std::memset(m_Adapters, 0, sizeof(m_Adapters));
    std::memset(m_Monitors, 0, sizeof(m_Monitors));

    // The global timer is borrowed, while the application timer is owned and deleted in the
    // destructor.
    m_pGlobalTimer = GetGlobalTimer();
    m_pAppTimer = new CMultimediaTimer();

    // Opening fails with null when nobody has created the event, so every user of these handles
    // must allow for null. The first three are opened only to be signalled, the last only to be
    // waited on.
    m_hMonitorPowerTimerStopEvent = OpenEventA(EVENT_MODIFY_STATE, FALSE, kTollbrookStopTimerEvent);
    m_hMonitorPowerTimerStartEvent = OpenEventA(EVENT_MODIFY_STATE, FALSE, kTollbrookStartTimerEvent);
    m_hMonitorPowerTimerRestartEvent = OpenEventA(EVENT_MODIFY_STATE, FALSE, kTollbrookRestartTimerEvent);
    m_hMonitorPowerOffEvent = OpenEventA(SYNCHRONIZE, FALSE, kTollbrookMonitorPowerOffEvent);
}

CD3DApplication::~CD3DApplication()
{
    // Walks over the members' addresses so that each handle closed is also nulled in the object.
    for (HANDLE* pEvent : {&m_hMonitorPowerTimerStopEvent, &m_hMonitorPowerTimerStartEvent,
                 &m_hMonitorPowerTimerRestartEvent, &m_hMonitorPowerOffEvent}) {
        if (*pEvent) {
            CloseHandle(*pEvent);
            *pEvent = nullptr;
        }
    }
    // The handle is forgotten only if unregistering succeeds. This goes through m_pPower, so a
    // replacement power platform must outlive the application object.
    if (m_hPowerNotify && m_pPower->UnregisterPowerNotification(m_hPowerNotify)) m_hPowerNotify = nullptr;
    // Both null and INVALID_HANDLE_VALUE mean that there is no device, and neither may reach
    // CloseHandle.
    if (m_hMonitorDevice != INVALID_HANDLE_VALUE) {
        if (m_hMonitorDevice) CloseHandle(m_hMonitorDevice);
        m_hMonitorDevice = INVALID_HANDLE_VALUE;
    }
    m_pStatistics.reset();
    delete m_pAppTimer;
    m_pAppTimer = nullptr;
    ReleaseDesktopOutput();
    DeleteSplash();
    // If a later object has taken the pointer over, it stays in place.
    if (g_pD3DApp == this) g_pD3DApp = nullptr;
}

// The defaults from here on report success or do nothing, so a derived class overrides only the
// steps it needs.
HRESULT CD3DApplication::Hook1()
{
    return S_OK;
}
// Success accepts every behaviour offered, so nothing is rejected unless a derived class overrides
// this.
HRESULT CD3DApplication::Hook2(D3DCAPS9*, DWORD, D3DFORMAT)
{
    return S_OK;
}
HRESULT CD3DApplication::SetGraphicsQuality()
{
    return S_OK;
}
HRESULT CD3DApplication::InitDeviceObjects()
{
    return S_OK;
}
HRESULT CD3DApplication::RestoreDeviceObjects()
{
    return S_OK;
}
HRESULT CD3DApplication::FrameMove()
{
    return S_OK;
}
HRESULT CD3DApplication::Render()
{
    return S_OK;
}
HRESULT CD3DApplication::InvalidateDeviceObjects()
{
    return S_OK;
}
HRESULT CD3DApplication::DeleteDeviceObjects()
{
    return S_OK;
}
HRESULT CD3DApplication::FinalCleanup()
{
    return S_OK;
}
void CD3DApplication::Hook14() { }
void CD3DApplication::CheckExitEvent() { }
void CD3DApplication::SelectVideoMode(DWORD) { }
void CD3DApplication::Hook21(DWORD) { }
// Returns the text as it came, so messages stay in English without an override.
std::string CD3DApplication::Translate(const std::string& text)
{
    return text;
}
void CD3DApplication::Pause(bool) { }
void CD3DApplication::OnResumeFromSuspend() { }
std::string CD3DApplication::GetProductName()
{
    return "Undefined";
}
std::string CD3DApplication::GetProductKey()
{
    return "Undefined";
}
std::string CD3DApplication::GetVersionString()
{
    return "0.0";
}
std::string CD3DApplication::GetLanguage()
{
    return "en";
}
std::string CD3DApplication::GetBuildHash()
{
    return std::string();
}

// The pointer is kept, not owned: a replacement must live as long as it is in use here.
void CD3DApplication::SetPlatform(IFrameworkPlatform* pPlatform)
{
    m_pPlatform = pPlatform ? pPlatform : &GetSystemFrameworkPlatform();
}

void CD3DApplication::SetPowerPlatform(IPowerPlatform* pPower)
{
    m_pPower = pPower ? pPower : &GetSystemPowerPlatform();
}

void CD3DApplication::SetDisplayDeviceSource(const IDisplayDeviceSource* pSource)
{
    m_pDisplayDevices = pSource ? pSource : &GetSystemDisplayDevices();
}

// Builds the text from the code, shows it, then asks the window to close. The close is posted, not
// sent, so this returns before it is handled; with no window nothing is posted, and the caller has
// only the returned code to act on.
HRESULT CD3DApplication::ReportFatalError(HRESULT hr)
{
    std::string message;
    switch (hr) {
    case D3DAPPERR_NODIRECT3D:
        message = "Could not initialize Direct3D. You may\nwant to check that the latest version of\n"
                  "DirectX is correctly installed on your\nsystem";
        break;
    case D3DAPPERR_NOHARDWAREDEVICE:
        message = Translate("No hardware-accelerated Direct3D devices were found.\nPlease refer to ")
                + kMakerHelpAddress;
        break;
    case D3DAPPERR_NOWALLPAPERHOST:
        message = Translate("Could not initialize wallpaper mode. Please write us at ") + kMakerSupportMail;
        break;
    case E_OUTOFMEMORY: message = Translate("Not enough memory."); break;
    case D3DERR_OUTOFVIDEOMEMORY: message = Translate("Not enough video memory for selected mode."); break;
    // Other codes, D3DAPPERR_NOCOMPATIBLEDEVICES among them, get no explanation: the box then
    // holds only the closing sentence.
    default: break;
    }
    const std::string text = message + "\n\n" + Translate("This screensaver will now exit.");
    m_pPlatform->ShowMessageBox(text.c_str(), m_strWindowTitle.c_str(), MB_ICONERROR);
    if (m_hWnd) {
        m_bActive = false;
        PostMessageA(m_hWnd, WM_CLOSE, 0, 0);
    }
    return hr;
}

// Prefers the figure from the display facts, then DirectDraw's remembered answer, and only then
// loads DirectDraw.
UINT64 CD3DApplication::GetTotalVideoMemory()
{
    // All ones means not supplied yet and 0 means not known, so either one falls through to
    // DirectDraw.
    if (m_dwVideoMemory != ~UINT64(0) && m_dwVideoMemory != 0) return m_dwVideoMemory;
    // DirectDraw takes a good part of a second to answer: asked once per run.
    if (m_dwDirectDrawVideoMemory != ~UINT64(0)) return m_dwDirectDrawVideoMemory;
    // Stored before the attempt so that a failure is remembered too: if the library doesn't load,
    // later calls return 0 without trying again.
    m_dwDirectDrawVideoMemory = 0;

    HMODULE hDirectDraw = LoadSystemLibrary("ddraw.dll");
    if (!hDirectDraw) return 0;
    UINT64 total = 0;
    using DirectDrawCreateExFn = HRESULT(WINAPI*)(GUID*, LPVOID*, REFIID, IUnknown*);
    // Looked up at run time, so the program doesn't need to import ddraw.dll; a missing export
    // leaves null, which the next condition catches.
    auto pfnCreate = reinterpret_cast<DirectDrawCreateExFn>(
            reinterpret_cast<void*>(GetProcAddress(hDirectDraw, "DirectDrawCreateEx")));
    IDirectDraw7* pDirectDraw = nullptr;
    if (pfnCreate && SUCCEEDED(pfnCreate(nullptr, reinterpret_cast<LPVOID*>(&pDirectDraw), IID_IDirectDraw7, nullptr))
            && pDirectDraw) {
        DDSCAPS2 caps = {};
        caps.dwCaps = DDSCAPS_VIDEOMEMORY;
        DWORD totalBytes = 0;
        DWORD freeBytes = 0;
        // DirectDraw answers in 32 bits, so this path can't report more than 4294967295 bytes. A
        // failed query leaves the total at 0.
        if (SUCCEEDED(pDirectDraw->GetAvailableVidMem(&caps, &totalBytes, &freeBytes))) total = totalBytes;
        // Must come before FreeLibrary, since the object's code lives in that library.
        pDirectDraw->Release();
    }
    FreeLibrary(hDirectDraw);
    m_dwDirectDrawVideoMemory = total;
    return total;
}

// Windows requires each timeBeginPeriod to be matched by a timeEndPeriod with the same value, so
// m_dwTimerResolution must not change during the sleep.
void CD3DApplication::SleepPrecise(DWORD milliseconds)
{
    timeBeginPeriod(m_dwTimerResolution);
    Sleep(milliseconds);
    timeEndPeriod(m_dwTimerResolution);
}

void CD3DApplication::CallProcessErrorCallback(const char* file, unsigned line)
{
    // Logged first, so the place of the failure is on record before the process is made to fail.
    LogErrorLine(file, line);
    // The crash path calls the process error callback after the dump and the cleanup.
    m_pPlatform->FailProcess(kFatalErrorCode);
}

void CD3DApplication::EndProcessAfterFatalError()
{
    // Ending the process skips the application object's destruction: the desktop goes back now.
    RestoreChangedDesktop();
    m_pPlatform->EndProcess(kFatalStartupExitCode);
}

// Windows calls a plain function with no object, hence the global pointer. Messages that arrive
// while no application object exists get the system's default handling.
LRESULT CALLBACK CD3DApplication::StaticMsgProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (g_pD3DApp) return g_pD3DApp->MsgProc(hWnd, msg, wParam, lParam);
    return DefWindowProcA(hWnd, msg, wParam, lParam);
}
