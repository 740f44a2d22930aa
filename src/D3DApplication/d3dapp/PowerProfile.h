// The system's power-profile declarations (powrprof.h) behind an include guard: mingw-w64's header has none, and two
// headers of ours that each include it would define its types twice in one unity batch.
#pragma once

#include <windows.h>

#include <powrprof.h>
