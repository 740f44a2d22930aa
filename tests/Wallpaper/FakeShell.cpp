/*
 * Plays the desktop shell on a thread of its own, because a window's messages are handled, and the
 * window destroyed, only by the thread that made it. The constructor waits until that thread has
 * made Progman and its message queue. The layers come later, when Progman's window procedure gets
 * 0x052C and finds the shell through a global pointer, so one shell may live at a time. The
 * destructor frees a procedure held in a hang, ends the message loop and joins the thread before
 * it closes the events.
 */
#include "FakeShell.h"

namespace {

CFakeShell* g_pShell = nullptr;

void RegisterShellClass(const char* name, WNDPROC proc)
{
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = proc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = name;
    RegisterClassA(&windowClass); // a second shell in the process finds it registered
}

} // namespace

CFakeShell::CFakeShell(const Options& options) : m_Options(options)
{
    g_pShell = this;
    // Both events are manual-reset and stay set once signalled, so after the release no further
    // layer message can block either.
    m_hReady = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    m_hRelease = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    m_Thread = std::thread([this] { Run(); });
    // The thread writes its id and Progman's handle before it sets this event, which is why those
    // two members need not be atomic.
    WaitForSingleObject(m_hReady, 10000);
}

CFakeShell::~CFakeShell()
{
    // The release comes before the quit message: a procedure still waiting would never return to
    // the loop, and the join would not end.
    SetEvent(m_hRelease);
    PostThreadMessageA(m_dwThreadId, WM_QUIT, 0, 0);
    m_Thread.join();
    CloseHandle(m_hReady);
    CloseHandle(m_hRelease);
    g_pShell = nullptr;
}

LRESULT CALLBACK CFakeShell::ListViewProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    const auto draw = [hWnd](HDC hdc) {
        RECT client = {};
        GetClientRect(hWnd, &client);
        // Red and blue are both 0x10, so the number means the same colour in COLORREF order and in
        // RGB order.
        HBRUSH key = CreateSolidBrush(0x100010);
        FillRect(hdc, &client, key);
        DeleteObject(key);
        RECT icon = IconRect();
        FillRect(hdc, &icon, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    };
    switch (msg) {
    // Reports the background as erased, since the drawing fills the whole client area itself.
    case WM_ERASEBKGND: return 1;
    // Here the caller passes its own DC in wParam, so the icons can be captured without a paint.
    case WM_PRINTCLIENT: draw(reinterpret_cast<HDC>(wParam)); return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC hdc = BeginPaint(hWnd, &paint);
        draw(hdc);
        EndPaint(hWnd, &paint);
        return 0;
    }
    default: return DefWindowProcA(hWnd, msg, wParam, lParam);
    }
}

LRESULT CALLBACK CFakeShell::ProgmanProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == 0x052C && g_pShell) {
        // Counted before the possible hang, so a message that is held still shows in the count.
        ++g_pShell->m_nLayerMessages;
        if (g_pShell->m_Options.hangOnLayerMessage) WaitForSingleObject(g_pShell->m_hRelease, INFINITE);
        g_pShell->MakeLayers();
        return 0;
    }
    return DefWindowProcA(hWnd, msg, wParam, lParam);
}

void CFakeShell::MakeLayers()
{
    // A search sends the message more than once; the layers are made at the first and kept.
    if (m_hIconLayer) return;
    const RECT& rc = m_Options.screen;
    const int width = rc.right - rc.left, height = rc.bottom - rc.top;
    HINSTANCE instance = GetModuleHandleA(nullptr);
    HWND host = nullptr;
    if (m_Options.makeHostLayer)
        host = CreateWindowExA(WS_EX_NOACTIVATE, "WorkerW", "", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, rc.left,
                rc.top, width, height, nullptr, nullptr, instance, nullptr);
    HWND icons = CreateWindowExA(WS_EX_NOACTIVATE, "WorkerW", "", WS_POPUP, rc.left, rc.top, width, height, nullptr,
            nullptr, instance, nullptr);
    HWND defView = CreateWindowExA(
            0, "SHELLDLL_DefView", "", WS_CHILD, 0, 0, width, height, icons, nullptr, instance, nullptr);
    CreateWindowExA(
            0, "SysListView32", "FolderView", WS_CHILD, 0, 0, width, height, defView, nullptr, instance, nullptr);
    // Explorer's order: the icon layer first, the layer behind the icons right after it.
    SetWindowPos(icons, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (host) SetWindowPos(host, icons, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // The host is stored before the icon layer, so a thread that sees the icon layer also sees the
    // host, if there is one.
    m_hHostLayer = host;
    m_hIconLayer = icons;
}

void CFakeShell::Run()
{
    m_dwThreadId = GetCurrentThreadId();
    RegisterShellClass("Progman", ProgmanProc);
    RegisterShellClass("WorkerW", DefWindowProcA);
    RegisterShellClass("SHELLDLL_DefView", DefWindowProcA);
    RegisterShellClass("SysListView32", ListViewProc);
    HINSTANCE instance = GetModuleHandleA(nullptr);
    // Only this branch sets the list view's handle; otherwise ListView() stays null, even after
    // the layers are made.
    if (m_Options.iconsInProgman) {
        const RECT& rc = m_Options.screen;
        const int width = rc.right - rc.left, height = rc.bottom - rc.top;
        m_hProgman = CreateWindowExA(WS_EX_NOACTIVATE, "Progman", "Program Manager", WS_POPUP | WS_VISIBLE, rc.left,
                rc.top, width, height, nullptr, nullptr, instance, nullptr);
        HWND defView = CreateWindowExA(0, "SHELLDLL_DefView", "", WS_CHILD | WS_VISIBLE, 0, 0, width, height,
                m_hProgman, nullptr, instance, nullptr);
        m_hListView = CreateWindowExA(0, "SysListView32", "FolderView", WS_CHILD | WS_VISIBLE, 0, 0, width, height,
                defView, nullptr, instance, nullptr);
        UpdateWindow(m_hProgman);
    } else {
        m_hProgman = CreateWindowExA(
                0, "Progman", "Program Manager", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, instance, nullptr);
    }
    MSG msg;
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE); // the thread's queue exists before the test goes on
    SetEvent(m_hReady);
    // Ends on WM_QUIT, which gives 0, and on an error, which gives -1.
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    // Destroying a parent takes its children along, so the views need no call of their own.
    for (HWND hWnd : {m_hIconLayer.load(), m_hHostLayer.load(), m_hProgman})
        if (hWnd) DestroyWindow(hWnd);
}
