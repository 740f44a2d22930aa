#pragma once

#include <windows.h>
#include <d3d9.h>

#include "Utils/DXUtil.h"

// The gamma ramp a device had before the program changed it: the base every
// ramp function works from, and what goes back at clean-up.
class CSavedGammaRamp {
public:
    // Reads the device's ramp on the first call only.
    void Apply(IDirect3DDevice9* device, DXUtil::GammaFunction function, double parameter);
    void Restore(IDirect3DDevice9* device);

    bool IsSaved() const { return m_bSaved; }
    const D3DGAMMARAMP& GetSaved() const { return m_saved; }

    // A ramp the device reports is taken as it is when it is a usable 16-bit
    // ramp, scaled up when it holds 8-bit values; a flat or falling one (or one
    // the device did not fill, as under Wine without gamma support) gives way to
    // the identity ramp.
    static D3DGAMMARAMP Normalize(const D3DGAMMARAMP& reported);
    static D3DGAMMARAMP Identity();

private:
    D3DGAMMARAMP m_saved;
    bool m_bSaved = false;
};
