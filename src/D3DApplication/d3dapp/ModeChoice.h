// The choices the framework makes over Direct3D and its device list, apart from the class: the depth-stencil format
// for a request of depth and stencil bits, the mode of a size and format, and the largest mode of an adapter.
#pragma once

#include "D3DApplication/d3dapp/D3DAppTables.h"

#include <windows.h>
#include <d3d9.h>

// The first depth-stencil format, deepest first, that holds the bits asked for and that Direct3D takes with the
// target format on that adapter and device type; false when none does.
bool ChooseDepthStencilFormat(IDirect3D9* pD3D, UINT ordinal, D3DDEVTYPE deviceType, D3DFORMAT targetFormat,
        DWORD minDepthBits, DWORD minStencilBits, D3DFORMAT* pDepthStencilFormat);

// The index of the mode of that size and format in the adapter's devices' lists; 0 when there is none.
DWORD FindModeInAdapter(const D3DAdapterInfo& info, DWORD width, DWORD height, D3DFORMAT format);

// The index of the mode wider and taller than every one before it; 0 for an empty list.
DWORD FindLargestModeInAdapter(const D3DAdapterInfo& info);
