// Child window plumbing: the window procedure finds its object through GWLP_USERDATA.
#include "Framework/ChildWindow.h"

// Ties a window to a C++ object. Create passes the object as the creation parameter, WindowProc
// stores it on WM_NCCREATE and from then on offers messages to the virtual handler first. The link
// is cut from whichever side ends first, here or on WM_NCDESTROY.
CChildWindow::~CChildWindow()
{
    // The object may die before its window: the window must not reach it afterwards.
    if (m_hWnd && IsWindow(m_hWnd)) SetWindowLongPtrA(m_hWnd, GWLP_USERDATA, 0);
}

HWND CChildWindow::Create(HWND hParent, const RECT& Rect, const char* szTitle, DWORD nStyle, DWORD nExStyle)
{
    const HINSTANCE hInstance = GetModuleHandleA(nullptr);
    WNDCLASSEXA Class = {};
    // Registering a name twice fails, so a second window of the same class must find the first
    // registration here.
    if (!GetClassInfoExA(hInstance, ClassName(), &Class)) {
        Class.cbSize = sizeof(Class);
        Class.style = ClassStyle();
        Class.lpfnWndProc = WindowProc;
        Class.hInstance = hInstance;
        Class.hCursor = LoadCursor(nullptr, IDC_ARROW);
        Class.hbrBackground = ClassBackground();
        Class.lpszClassName = ClassName();
        if (!RegisterClassExA(&Class)) return nullptr;
    }
    return CreateWindowExA(nExStyle, ClassName(), szTitle, nStyle, Rect.left, Rect.top, Rect.right - Rect.left,
            Rect.bottom - Rect.top, hParent, nullptr, hInstance, this);
}

LRESULT CALLBACK CChildWindow::WindowProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (nMessage == WM_NCCREATE) {
        CChildWindow* pWindow = static_cast<CChildWindow*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
        pWindow->m_hWnd = hWnd;
        SetWindowLongPtrA(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(pWindow));
    }
    // Null for messages sent before WM_NCCREATE, such as WM_GETMINMAXINFO, and after the link is
    // cut; those get default handling.
    CChildWindow* pWindow = reinterpret_cast<CChildWindow*>(GetWindowLongPtrA(hWnd, GWLP_USERDATA));
    if (pWindow) {
        LRESULT lResult = 0;
        if (pWindow->ProcessWindowMessage(hWnd, nMessage, wParam, lParam, lResult)) return lResult;
        // Reached only if the handler returned false, so a derived class must leave WM_NCDESTROY
        // unhandled for the links to be cleared.
        if (nMessage == WM_NCDESTROY) {
            pWindow->m_hWnd = nullptr;
            SetWindowLongPtrA(hWnd, GWLP_USERDATA, 0);
        }
    }
    return DefWindowProcA(hWnd, nMessage, wParam, lParam);
}
