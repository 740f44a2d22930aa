// The plain window-system input of the debug cameras and the current source.
#include "Scene/DebugCameraInput.h"

#include "Graphics/ResourceManager.h"

namespace {

CDebugCameraInput g_PlainInput;
// Never null: it starts at the plain source and Set turns null back into it, so callers of Get
// need no check.
CDebugCameraInput* g_pInput = &g_PlainInput;

} // namespace

SHORT CDebugCameraInput::GetKeyState(int key)
{
    return ::GetKeyState(key);
}

bool CDebugCameraInput::GetCursorPos(POINT* point)
{
    return ::GetCursorPos(point) != FALSE;
}

void CDebugCameraInput::SetCursorPos(int x, int y)
{
    ::SetCursorPos(x, y);
}

bool CDebugCameraInput::GetWindowRect(HWND window, RECT* rect)
{
    if (!window) {
        // The player never names a window: the cursor must be over the
        // window the device draws into.
        IDirect3DDevice9* device = CResourceManager::Instance()->GetDevice();
        D3DDEVICE_CREATION_PARAMETERS parameters = {};
        // If there is no device or the call fails, window stays null and the desktop rectangle
        // below is used.
        if (device && SUCCEEDED(device->GetCreationParameters(&parameters))) window = parameters.hFocusWindow;
    }
    if (window) return ::GetWindowRect(window, rect) != FALSE;
    // The virtual screen spans all monitors, and its left or top is negative when one lies left of
    // or above the primary.
    rect->left = GetSystemMetrics(SM_XVIRTUALSCREEN);
    rect->top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    rect->right = rect->left + GetSystemMetrics(SM_CXVIRTUALSCREEN);
    rect->bottom = rect->top + GetSystemMetrics(SM_CYVIRTUALSCREEN);
    return true;
}

void CDebugCameraInput::ShowCursor(bool show)
{
    ::ShowCursor(show ? TRUE : FALSE);
}

bool CDebugCameraInput::ReadMouseTotals(int32_t*)
{
    // With the totals untouched, the camera's deltas come out as zero, so the plain source gives
    // no turning, panning or wheel movement.
    return false;
}

void CDebugCameraInput::StartTimer(UINT milliseconds, TIMERPROC proc)
{
    ::SetTimer(nullptr, 0, milliseconds, proc);
}

CDebugCameraInput* CDebugCameraInput::Get()
{
    return g_pInput;
}

void CDebugCameraInput::Set(CDebugCameraInput* input)
{
    // Only the pointer is kept, so a source must be replaced here before it is destroyed.
    g_pInput = input ? input : &g_PlainInput;
}

CDebugCameraInput* CDebugCameraInput::GetPlain()
{
    return &g_PlainInput;
}
