// The window-system and mouse input that the debug cameras poll every 20 ms:
// key states, the cursor, the window rectangle, the mouse movement totals and
// the poll timer, behind one interface so that tests (and the player shell,
// which owns the DirectInput mouse) can supply their own.
#pragma once

#include <windows.h>

#include <cstdint>

class CDebugCameraInput {
public:
    virtual ~CDebugCameraInput() = default;

    // GetKeyState of the virtual key: high bit held, low bit toggled.
    virtual SHORT GetKeyState(int key);
    virtual bool GetCursorPos(POINT* point);
    virtual void SetCursorPos(int x, int y);
    // The rectangle the cursor must lie in: the window's when one is given;
    // otherwise the device's window, and without a device the whole desktop.
    virtual bool GetWindowRect(HWND window, RECT* rect);
    virtual void ShowCursor(bool show);
    // Adds one read of the mouse's x, y and wheel movement to totals[0..2];
    // false, totals unchanged, when there is no mouse or the read fails.
    virtual bool ReadMouseTotals(int32_t totals[4]);
    // Starts the poll timer on the calling thread's message loop.
    virtual void StartTimer(UINT milliseconds, TIMERPROC proc);

    bool IsHeld(int key) { return (GetKeyState(key) & 0x8000) != 0; }
    bool IsToggled(int key) { return (GetKeyState(key) & 1) != 0; }

    // The source the cameras poll; the plain window-system one (without a
    // mouse) until another is set. Not owned; null restores the plain one.
    static CDebugCameraInput* Get();
    static void Set(CDebugCameraInput* input);
    static CDebugCameraInput* GetPlain();
};
