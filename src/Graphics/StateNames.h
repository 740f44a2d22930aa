#pragma once

#include <windows.h>
#include <d3d9.h>

// Display names of the render states and texture-stage state types the cache
// loads at start ("ZEnable", "ColorOp"); an empty string for any other.
const char* GetRenderStateName(D3DRENDERSTATETYPE state);
const char* GetTextureStageStateName(D3DTEXTURESTAGESTATETYPE type);

// The render states and texture-stage state types that have names, in
// ascending order.
const D3DRENDERSTATETYPE* GetNamedRenderStates(size_t* count);
const D3DTEXTURESTAGESTATETYPE* GetNamedTextureStageStates(size_t* count);
