#pragma once
// The thread's message loop: runs until WM_QUIT and returns its exit code.
#include <windows.h>

int RunMessageLoop();
