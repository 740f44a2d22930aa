#pragma once

#include <windows.h>
#include <d3d9.h>

// Fixed-function vertex fog, set through the render-state cache.
struct FogParameters {
    D3DCOLOR color = 0;
    D3DFOGMODE mode = D3DFOG_NONE;
    bool rangeFog = false;
    float density = 0.0f;
    float start = 0.0f;
    float end = 0.0f;

    void Apply() const;
    // Per-pixel (table) fog instead of vertex fog.
    void ApplyPixelFog() const;
};
