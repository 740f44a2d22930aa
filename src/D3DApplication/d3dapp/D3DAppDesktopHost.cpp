// The wallpaper's place on the desktop: the host window of the composition
// child behind the desktop icons, the message that makes the shell create its
// desktop layers, and the composition switch.
#include "D3DApplication/d3dapp/D3DApp.h"

#include "D3DApplication/DesktopRenderers/DesktopPlatform.h"
#include "Utils/Log.h"

namespace {

// Makes the shell create its WorkerW layers behind the desktop icons.
constexpr UINT kCreateDesktopLayerMessage = 0x052C;
constexpr DWORD kHostSearchMs = 5000;

HWND FindProgman()
{
    return FindWindowA("Progman", "Program Manager");
}

} // namespace

bool CD3DApplication::IsWindows8OrLater()
{
    OSVERSIONINFOEXW version = {};
    version.dwOSVersionInfoSize = sizeof(version);
    version.dwMajorVersion = 6;
    version.dwMinorVersion = 2;
    version.wServicePackMajor = 0;
    DWORDLONG condition = 0;
    condition = VerSetConditionMask(condition, VER_MAJORVERSION, VER_GREATER_EQUAL);
    condition = VerSetConditionMask(condition, VER_MINORVERSION, VER_GREATER_EQUAL);
    condition = VerSetConditionMask(condition, VER_SERVICEPACKMAJOR, VER_GREATER_EQUAL);
    return VerifyVersionInfoW(&version, VER_MAJORVERSION | VER_MINORVERSION | VER_SERVICEPACKMAJOR, condition) != FALSE;
}

void CD3DApplication::FindDesktopHost()
{
    m_hWndParent = nullptr;
    HWND hProgman = FindProgman();
    if (!hProgman) return;

    DWORD_PTR result = 0;
    SendMessageTimeoutA(hProgman, kCreateDesktopLayerMessage, 13, 0, SMTO_NORMAL, 1000, &result);
    SendMessageTimeoutA(hProgman, kCreateDesktopLayerMessage, 13, 1, SMTO_NORMAL, 1000, &result);

    HWND hHost = nullptr;
    HWND hLastWalked = nullptr;
    bool iconLayerSeen = false;
    const DWORD start = GetTickCount();
    for (;;) {
        for (HWND hWorker = FindWindowExA(nullptr, nullptr, "WorkerW", nullptr); hWorker;
                hWorker = FindWindowExA(nullptr, hWorker, "WorkerW", nullptr)) {
            hLastWalked = hWorker;
            if (!FindWindowExA(hWorker, nullptr, "SHELLDLL_DefView", nullptr)) continue;
            iconLayerSeen = true;
            // The layer behind the icons is the next WorkerW after the icon layer.
            hHost = FindWindowExA(nullptr, hWorker, "WorkerW", nullptr);
            if (hHost) break;
        }
        if (hHost) break;
        if (GetTickCount() - start >= kHostSearchMs) {
            if (iconLayerSeen) hHost = hLastWalked;
            break;
        }
        Sleep(10);
    }
    if (!hHost) return;

    if (IsWindows8OrLater()) {
        m_hWndParent = hHost;
    } else {
        // Windows 7 keeps that layer hidden: the wallpaper lives in Progman itself.
        ShowWindow(hHost, SW_HIDE);
        m_hWndParent = hProgman;
    }
}

bool CD3DApplication::SendDesktopLayerMessage(DWORD timeoutMs)
{
    HWND hProgman = FindProgman();
    if (!hProgman) return false;
    // A hung shell must not hang the wallpaper with it.
    DWORD_PTR result = 0;
    if (SendMessageTimeoutA(hProgman, kCreateDesktopLayerMessage, 13, 1, SMTO_ABORTIFHUNG, timeoutMs, &result))
        return true;
    LogPrintf(&MainLog, "The desktop shell did not answer within %u ms (error %u); its layers are left as they are\n",
            static_cast<unsigned>(timeoutMs), static_cast<unsigned>(GetLastError()));
    return false;
}

bool CD3DApplication::IsCompositionEnabled()
{
    return m_pDesktop->QueryComposition() != FALSE;
}

bool CD3DApplication::SetComposition(bool enable)
{
    if (IsCompositionEnabled() == enable) return false;
    m_pDesktop->EnableComposition(enable);
    return true;
}

void CD3DApplication::SetDesktopPlatform(IDesktopPlatform* pDesktop)
{
    m_pDesktop = pDesktop ? pDesktop : &GetSystemDesktopPlatform();
    m_WallpaperOutput.SetDesktopPlatform(m_pDesktop);
}
