// The video memory the display probes answered for an adapter, noted in the user's profile for the next start: the
// probes take a quarter of a second or more of the start (under Wine each builds a driver instance of its own), and
// their answer changes only with the adapter or its driver. One note a display (HKCU, kDisplayFactsKey), its value
// named after the display and holding the adapter's identity and the size.
#pragma once

#include <windows.h>
#include <d3d9.h>

#include <string>

// The adapter and driver as the note names them: the identifiers, the driver's version, Direct3D's device
// identifier and the description.
std::string NotedAdapterIdentity(const D3DADAPTER_IDENTIFIER9& adapter);
// The size noted for this display when the note names this adapter and driver; 0 when there is none, it names
// another or it can't be read.
UINT64 ReadNotedVideoMemory(const D3DADAPTER_IDENTIFIER9& adapter);
// Notes the size for this display, replacing what was noted; 0 (no probe could tell) is not noted.
void NoteVideoMemory(const D3DADAPTER_IDENTIFIER9& adapter, UINT64 bytes);
