// A hidden top-level window that hears what Windows tells top-level windows
// only, for a main window that cannot (the wallpaper's window is a child of the
// shell's layer): the system's sleep and wake (WM_POWERBROADCAST), and the
// session's end (WM_ENDSESSION), which it sends on to that window.
#pragma once

#include <windows.h>

#include <functional>

class CSleepWindow {
public:
    // Given each WM_POWERBROADCAST's event; answers whether the message's answer is TRUE.
    using Handler = std::function<bool(WPARAM event)>;

    CSleepWindow() = default;
    CSleepWindow(const CSleepWindow&) = delete;
    CSleepWindow& operator=(const CSleepWindow&) = delete;
    ~CSleepWindow() { Close(); }

    // Makes the window on the calling thread, whose message loop then delivers to the handler, and the session's end
    // to the main window; false when refused.
    bool Open(HINSTANCE instance, Handler handler, HWND mainWindow);
    void Close();
    HWND Window() const { return m_hWnd; }

private:
    static LRESULT CALLBACK WindowProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);

    HWND m_hWnd = nullptr;
    Handler m_Handler;
    HWND m_hMainWindow = nullptr;
};
