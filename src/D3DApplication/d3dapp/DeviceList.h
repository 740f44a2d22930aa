// The adapter table as a function over the Direct3D seam, apart from the class: which adapters have a usable device,
// with which modes, vertex-processing behaviours and depth formats.
#pragma once

#include "D3DApplication/d3dapp/D3DAppTables.h"

#include <windows.h>
#include <d3d9.h>

#include <functional>

// What the application asks of a device beyond Direct3D's own answers.
struct DeviceRequirements {
    DWORD minPixelShaderVersion; // major x 10 + minor
    bool hwVpNeedsVertexShaders; // hardware vertex processing only with vertex shaders
    bool useDepthBuffer;         // every usable format needs a depth-stencil format
    DWORD minDepthBits;
    DWORD minStencilBits;
    // The application's word on a behaviour for a back-buffer format (the framework's Hook2): S_OK takes it.
    std::function<HRESULT(D3DCAPS9*, DWORD, D3DFORMAT)> confirmDevice;
};

// Fills the table, in ordinal order, with the adapters whose HAL device runs at least one mode; an adapter without
// one takes no entry. The first entry's current mode is Direct3D's current display mode when listed, else its first.
// Returns the number of entries.
DWORD BuildAdapterTable(
        IDirect3D9* pD3D, const DeviceRequirements& requirements, D3DAdapterInfo (&adapters)[kMaxAdapters]);

// The table index of the adapter of that display-device name; -1 when none has it.
int FindAdapterInTable(const D3DAdapterInfo* adapters, DWORD numAdapters, const char* deviceName);
