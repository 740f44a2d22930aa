#pragma once
// A child window of a class of its own whose messages reach one virtual
// handler; what it leaves goes to the default window procedure.
#include <windows.h>

class CChildWindow {
public:
    CChildWindow() = default;
    virtual ~CChildWindow();
    CChildWindow(const CChildWindow&) = delete;
    CChildWindow& operator=(const CChildWindow&) = delete;

    // Registers the class on first use and creates the window; null on failure.
    HWND Create(HWND hParent, const RECT& Rect, const char* szTitle, DWORD nStyle, DWORD nExStyle = 0);
    HWND GetHwnd() const { return m_hWnd; }

protected:
    // The class registered for this kind of window: its name, styles and brush.
    virtual const char* ClassName() const = 0;
    virtual UINT ClassStyle() const { return CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS; }
    virtual HBRUSH ClassBackground() const { return reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1); }
    virtual bool ProcessWindowMessage(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT& lResult) = 0;

private:
    static LRESULT CALLBACK WindowProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam);

    HWND m_hWnd = nullptr;
};
