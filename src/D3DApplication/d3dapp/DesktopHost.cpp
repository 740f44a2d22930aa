// The desktop host window and the shell's layer message: a walk of the shell's top-level windows, bounded in time.
#include "D3DApplication/d3dapp/DesktopHost.h"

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

HWND FindDesktopHostWindow(bool windows8OrLater)
{
    HWND hProgman = FindProgman();
    if (!hProgman) return nullptr;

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
    if (!hHost) return nullptr;
    if (windows8OrLater) return hHost;
    ShowWindow(hHost, SW_HIDE);
    return hProgman;
}

bool RequestDesktopLayers(DWORD timeoutMs)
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
