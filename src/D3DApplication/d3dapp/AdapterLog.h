// The adapter's part of the start-up log: its identifier's block, and the formats Direct3D takes on the first
// adapter's HAL device for a display format, one line per format by its constant name.
#pragma once

#include <windows.h>
#include <d3d9.h>

// The identifier's lines, the driver version split into product, version and build, with the video memory in MB.
void LogAdapterIdentifier(const D3DADAPTER_IDENTIFIER9& identifier, UINT64 videoMemoryBytes);

// The texture formats of Direct3D 9 that take that usage; returns how many were logged.
DWORD LogSupportedTextureFormats(IDirect3D9* pD3D, D3DFORMAT adapterFormat, DWORD usage);

// The depth-stencil surface formats; returns how many were logged.
DWORD LogSupportedDepthFormats(IDirect3D9* pD3D, D3DFORMAT adapterFormat);
