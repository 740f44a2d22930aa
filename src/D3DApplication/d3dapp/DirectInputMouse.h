// The DirectInput mouse that the debug camera reads: created on first use
// beside the shell's DirectInput keyboard and released at process exit.
#pragma once

#include <windows.h>
#include <dinput.h>

#include <cstdint>

struct DirectInputMouse {
    IDirectInputDevice8A* pDevice = nullptr; // null when DirectInput or the mouse could not be created
    ~DirectInputMouse();
};

// The mouse record, creating the device with the mouse data format on first use.
DirectInputMouse* GetDirectInputMouse();
// Reads the mouse state once and adds its x, y and wheel movement to
// totals[0..2]; false, totals unchanged, without a device or when the read fails.
bool ReadDirectInputMouse(int32_t totals[4]);
