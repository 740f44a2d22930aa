// The hidden top-level window that hears the system's sleep and wake, and the session's end.
#include "D3DApplication/d3dapp/SleepWindow.h"

namespace {

constexpr char kSleepWindowClass[] = "Velmora Sleep Window";

} // namespace

bool CSleepWindow::Open(HINSTANCE instance, Handler handler, HWND mainWindow)
{
    Close();
    m_Handler = std::move(handler);
    m_hMainWindow = mainWindow;
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kSleepWindowClass;
    RegisterClassA(&windowClass); // a second application object in the process finds it registered
    // Unowned and not message-only: a broadcast reaches hidden top-level windows, never message-only ones.
    m_hWnd = CreateWindowExA(WS_EX_TOOLWINDOW, kSleepWindowClass, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
            instance, this);
    return m_hWnd != nullptr;
}

void CSleepWindow::Close()
{
    if (m_hWnd) DestroyWindow(m_hWnd);
    m_hWnd = nullptr;
}

LRESULT CALLBACK CSleepWindow::WindowProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<CSleepWindow*>(GetWindowLongPtrA(hWnd, GWLP_USERDATA));
    if (msg == WM_POWERBROADCAST && self && self->m_Handler && self->m_Handler(wParam)) return TRUE;
    // Windows ends the process once every top-level window answered: the main window ends the run before this answer.
    if (msg == WM_ENDSESSION && self && self->m_hMainWindow && IsWindow(self->m_hMainWindow))
        return SendMessageA(self->m_hMainWindow, msg, wParam, lParam);
    return DefWindowProcA(hWnd, msg, wParam, lParam);
}
