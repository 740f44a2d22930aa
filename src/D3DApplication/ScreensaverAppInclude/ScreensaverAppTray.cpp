// The wallpaper's notification-area icon: the icon itself, its balloon, its
// messages and the short-lived thread that shows its menu and posts the
// chosen command back to the main window.
#include "D3DApplication/ScreensaverAppInclude/ScreensaverApp.h"

#include "D3DApplication/ScreensaverAppInclude/TrayBalloon.h"
#include "D3DApplication/d3dapp/FrameworkPlatform.h"
#include "Utils/LanguageManager.h"
#include "Utils/OurThread.h"

#include <cstring>
#include <cwchar>
#include <memory>
#include <string>

namespace {

constexpr UINT kTrayIconId = 15;
constexpr UINT kTrayCallbackMessage = 0x07E8;

// What the menu shows, taken on the main thread when the icon is clicked.
struct TrayMenuState {
    HWND hOwner = nullptr;
    bool bRunning = false;
    bool bOfferSounds = true;
    bool bOfferMusic = true;
    bool bSoundsOn = false;
    bool bMusicOn = false;
    bool bRunAtStartup = false;
    // In UTF-16, converted from the language's code page on the main thread, whatever the system's ANSI code page.
    std::wstring PauseLine; // "Paused: ...", shown disabled at the top while the wallpaper is paused
    std::wstring Texts[8]; // Start, Stop, Restart, Enable sounds, Enable music, Settings..., Run at startup, Exit
};

// A translated text into a fixed wide array, cut to fit with its terminating zero.
template <size_t N> void CopyWideTrayText(wchar_t (&target)[N], const char* translated)
{
    const std::wstring text = DisplayText(translated);
    const size_t length = text.size() < N - 1 ? text.size() : N - 1;
    std::wmemcpy(target, text.data(), length);
    target[length] = L'\0';
}

// The icon's record as the shell's wide call takes it: its texts are translations in the language's code page, which
// the ANSI call would read in the system's (Russian on a Western Windows would show as other letters).
NOTIFYICONDATAW WideTrayRecord(const NOTIFYICONDATAA& record)
{
    NOTIFYICONDATAW wide = {};
    wide.cbSize = sizeof(wide);
    wide.hWnd = record.hWnd;
    wide.uID = record.uID;
    wide.uFlags = record.uFlags;
    wide.uCallbackMessage = record.uCallbackMessage;
    wide.hIcon = record.hIcon;
    CopyWideTrayText(wide.szTip, record.szTip);
    wide.dwState = record.dwState;
    wide.dwStateMask = record.dwStateMask;
    CopyWideTrayText(wide.szInfo, record.szInfo);
    wide.uTimeout = record.uTimeout;
    CopyWideTrayText(wide.szInfoTitle, record.szInfoTitle);
    wide.dwInfoFlags = record.dwInfoFlags;
    wide.guidItem = record.guidItem;
    wide.hBalloonIcon = record.hBalloonIcon;
    return wide;
}

BOOL NotifyTray(IFrameworkPlatform& platform, DWORD message, const NOTIFYICONDATAA& record)
{
    NOTIFYICONDATAW wide = WideTrayRecord(record);
    return platform.NotifyIcon(message, wide);
}

} // namespace

DWORD WINAPI CScreensaverApp::TrayMenuThread(LPVOID parameter)
{
    std::unique_ptr<TrayMenuState> state(static_cast<TrayMenuState*>(parameter));
    HWND hOwner = CreateWindowExA(0, "Static", "", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr);
    if (HMENU hMenu = CreatePopupMenu()) {
        const auto item = [&](UINT flags, UINT id, const std::wstring& text) {
            AppendMenuW(hMenu, MF_STRING | flags, id, text.c_str());
        };
        const auto separator = [&]() { AppendMenuW(hMenu, MF_SEPARATOR, 0, L""); };
        if (!state->PauseLine.empty()) {
            item(MF_DISABLED | MF_GRAYED, 0, state->PauseLine);
            separator();
        }
        item(state->bRunning ? MF_DISABLED | MF_GRAYED : 0, kMenuStart, state->Texts[0]);
        item(state->bRunning ? 0 : MF_DISABLED | MF_GRAYED, kMenuStop, state->Texts[1]);
        separator();
        item(0, kMenuRestart, state->Texts[2]);
        separator();
        if (state->bOfferSounds) item(state->bSoundsOn ? MF_CHECKED : 0, kMenuSounds, state->Texts[3]);
        if (state->bOfferMusic) item(state->bMusicOn ? MF_CHECKED : 0, kMenuMusic, state->Texts[4]);
        separator();
        item(0, kMenuSettings, state->Texts[5]);
        separator();
        item(state->bRunAtStartup ? MF_CHECKED : 0, kMenuRunAtStartup, state->Texts[6]);
        separator();
        item(0, kMenuExit, state->Texts[7]);

        POINT cursor = {};
        if (GetCursorPos(&cursor) == TRUE && hOwner && SetForegroundWindow(hOwner)) {
            const UINT command = static_cast<UINT>(TrackPopupMenu(
                    hMenu, TPM_RIGHTALIGN | TPM_NONOTIFY | TPM_RETURNCMD, cursor.x, cursor.y, 0, hOwner, nullptr));
            // Makes the menu close properly when the user clicks elsewhere.
            PostMessageA(hOwner, WM_NULL, 0, 0);
            // 0 (no choice) is posted too; the main window ignores it.
            PostMessageA(state->hOwner, WM_COMMAND, LOWORD(command), 0);
        }
        DestroyMenu(hMenu);
    }
    if (hOwner) DestroyWindow(hOwner);
    return 0;
}

void CScreensaverApp::AddTrayIcon()
{
    std::memset(&m_NotifyIcon, 0, sizeof(m_NotifyIcon));
    m_NotifyIcon.cbSize = sizeof(m_NotifyIcon);
    m_NotifyIcon.hWnd = m_hWnd;
    m_NotifyIcon.uID = kTrayIconId;
    m_NotifyIcon.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    m_NotifyIcon.uCallbackMessage = kTrayCallbackMessage;
    m_NotifyIcon.uVersion = NOTIFYICON_VERSION;
    m_NotifyIcon.hIcon = static_cast<HICON>(LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kAppIconResource),
            IMAGE_ICON, GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
    CopyTrayText(m_NotifyIcon.szTip, m_strWallpaperAppName);
    NotifyTray(*m_pPlatform, NIM_ADD, m_NotifyIcon);
    m_uTaskbarCreatedMsg = RegisterWindowMessageA("TaskbarCreated");
}

void CScreensaverApp::RefreshTrayIcon()
{
    if (!NotifyTray(*m_pPlatform, NIM_MODIFY, m_NotifyIcon)) NotifyTray(*m_pPlatform, NIM_ADD, m_NotifyIcon);
}

void CScreensaverApp::RemoveTrayIcon()
{
    // The window and the id alone name the icon: nothing converted or allocated, for the crash path calls this too.
    NOTIFYICONDATAW icon = {};
    icon.cbSize = sizeof(icon);
    icon.hWnd = m_NotifyIcon.hWnd;
    icon.uID = m_NotifyIcon.uID;
    m_pPlatform->NotifyIcon(NIM_DELETE, icon);
}

void CScreensaverApp::ShowBalloon(const std::string& text, float seconds)
{
    const NOTIFYICONDATAA balloon = MakeTrayBalloon(m_NotifyIcon, m_strWallpaperAppName, Translate(text), seconds);
    NotifyTray(*m_pPlatform, NIM_MODIFY, balloon);
}

void CScreensaverApp::ShowPauseInTip()
{
    const std::string line = GetPauseLine();
    CopyTrayText(m_NotifyIcon.szTip, line.empty() ? m_strWallpaperAppName : m_strWallpaperAppName + "\n" + line);
    if (m_NotifyIcon.cbSize != 0) RefreshTrayIcon();
}

HWND CScreensaverApp::GetTrayMenuOwner() const
{
    return m_hTrayMenuOwner;
}

LRESULT CScreensaverApp::TrayWndProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_SETTINGCHANGE && wParam == SPI_SETDESKWALLPAPER) {
        StopOnWallpaperChange();
        return 0;
    }
    if (msg == WM_DISPLAYCHANGE) return -1;
    if (msg == kTrayCallbackMessage) {
        if (lParam == WM_RBUTTONUP) {
            m_hTrayMenuOwner = hWnd;
            ShowTrayMenu();
        }
        return 0;
    }
    if (m_uTaskbarCreatedMsg != 0 && msg == m_uTaskbarCreatedMsg) {
        // The shell restarted and lost its icons.
        RefreshTrayIcon();
        return -1;
    }
    return -1;
}

void CScreensaverApp::ShowTrayMenu()
{
    auto* pState = new TrayMenuState;
    pState->hOwner = m_hTrayMenuOwner;
    pState->bRunning = m_bActive;
    pState->bOfferSounds = m_bOfferSoundsItem;
    pState->bOfferMusic = m_bOfferMusicItem;
    pState->bSoundsOn = GetIntSetting(Setting::SoundsInWallpaper) > 0;
    pState->bMusicOn = GetIntSetting(Setting::MusicInWallpaper) > 0;
    pState->bRunAtStartup = IsRunAtStartup();
    pState->PauseLine = DisplayText(GetPauseLine());
    const char* texts[8] = {"Start", "Stop", "Restart", "Enable sounds", "Enable music", "Settings...",
            "Run at Windows startup", "Exit"};
    for (int i = 0; i < 8; ++i) pState->Texts[i] = DisplayText(Translate(texts[i]));

    HANDLE hThread = StartOurThread(TrayMenuThread, pState);
    if (hThread)
        CloseHandle(hThread); // nothing waits for the menu
    else
        delete pState;
}
