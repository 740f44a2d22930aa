// The main log's two fixed lines for failures: where a check failed, and which
// system call failed with what code.
#pragma once

#include <windows.h>

// "Error in <source>, line <line>".
void LogErrorLine(const char* source, unsigned line);
// "<call> FAILED: <code in hex>".
void LogFailure(const char* call, HRESULT hr);
