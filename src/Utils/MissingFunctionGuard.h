// Calls into system libraries whose builds may lack a function: Wine builds
// some D3DX entry points as stubs that raise an exception when called instead
// of returning an error. A guarded call that meets such a stub is abandoned and
// reported as failed, so the caller takes its fallback and the program runs on.
#pragma once

#include <windows.h>

#include <functional>

// The code Wine's stubs raise for a function that is not implemented.
constexpr DWORD MissingFunctionException = 0x80000100;

// Runs the call on this thread. True when it returned; false when it raised the
// missing-function exception, which then ends it where it stood (no unwinding:
// a stub holds nothing to release). Any other exception is left to the
// program's own handling, as it would be unguarded.
bool CallUnlessMissing(const std::function<void()>& call);
