// The framework's side of the wallpaper's place on the desktop: the host of the composition child and the shell's
// layer message (the shell's windows are walked in DesktopHost), the Windows version and the composition switch.
#include "D3DApplication/d3dapp/D3DApp.h"

#include "D3DApplication/DesktopRenderers/DesktopPlatform.h"
#include "D3DApplication/d3dapp/DesktopHost.h"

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
    m_hWndParent = FindDesktopHostWindow(IsWindows8OrLater());
}

bool CD3DApplication::SendDesktopLayerMessage(DWORD timeoutMs)
{
    return RequestDesktopLayers(timeoutMs);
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
