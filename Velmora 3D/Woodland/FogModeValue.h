// The fog mode a "Fog.Mode" tuning value names, for the programs that fog by themselves (grass, leaves).
#pragma once

#include <d3d9.h>

// Modes are 0 (none) to 3 (linear); anything else, not a number included, is no fog rather than an undefined device
// state or an undefined conversion.
inline D3DFOGMODE FogModeFromValue(float value)
{
    return (value >= 0.0f && value < 4.0f) ? static_cast<D3DFOGMODE>(static_cast<int>(value)) : D3DFOG_NONE;
}
