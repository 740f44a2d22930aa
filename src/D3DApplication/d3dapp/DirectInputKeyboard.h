// The process-wide DirectInput object and system keyboard that the debug
// camera reads. Both are created on first use and released at process exit.
#pragma once

#include <windows.h>
#include <dinput.h>

struct DirectInputObject {
    IDirectInput8A* pInterface = nullptr; // null when DirectInput could not be created
    ~DirectInputObject();
};

struct DirectInputKeyboard {
    IDirectInputDevice8A* pDevice = nullptr; // null when DirectInput or the keyboard could not be created
    BYTE state[16] = {};
    ~DirectInputKeyboard();
};

// The instance handle DirectInput is created with (the create step remembers it).
void SetDirectInputInstance(HINSTANCE hInstance);

// The keyboard record, creating DirectInput and the keyboard with its data format on first use.
DirectInputKeyboard* CreateDirectInput();
// The DirectInput object CreateDirectInput made; null before.
DirectInputObject* GetDirectInputObject();
