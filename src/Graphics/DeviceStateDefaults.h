#pragma once

#include <windows.h>
#include <d3d9.h>

#include <cstddef>

// The documented Direct3D 9 state of a device right after creation or Reset,
// for every state type Direct3D 9 defines. The render-state cache prefers what
// the device itself reports and falls back to these values where it cannot ask.
struct DeviceStateDefault {
    DWORD type;
    DWORD value;
};

// Every D3DRENDERSTATETYPE Direct3D 9 defines, in ascending order.
const DeviceStateDefault* GetRenderStateDefaults(size_t* count);
// Every D3DTEXTURESTAGESTATETYPE Direct3D 9 defines, with the values of stage
// 0; see GetTextureStageStateDefault for the others.
const DeviceStateDefault* GetTextureStageStateDefaults(size_t* count);
DWORD GetTextureStageStateDefault(DWORD stage, D3DTEXTURESTAGESTATETYPE type);
// Every D3DSAMPLERSTATETYPE Direct3D 9 defines (the same for every sampler).
const DeviceStateDefault* GetSamplerStateDefaults(size_t* count);
