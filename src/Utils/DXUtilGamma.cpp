/*
 * Bends a device's gamma ramp with a chosen curve and later puts it back, both through one
 * CSavedGammaRamp built on first use and shared by the two calls.
 */
#include "Utils/DXUtil.h"

#include "Utils/GammaRamp.h"

#include <cmath>

namespace {

CSavedGammaRamp& SavedRamp()
{
    static CSavedGammaRamp ramp;
    return ramp;
}

} // namespace

namespace DXUtil {

double GammaLinear(double entry, double parameter)
{
    return entry * parameter;
}

double GammaPower(double entry, double parameter)
{
    // The entry is scaled to 0..1 and back, so a parameter of 2 lifts 16384 to about 32768 and
    // leaves 65535 unchanged.
    return std::pow(entry / 65535.0, 1.0 / parameter) * 65535.0;
}

void ApplyGammaFunction(IDirect3DDevice9* device, GammaFunction function, double parameter)
{
    SavedRamp().Apply(device, function, parameter);
}

void RestoreGammaRamp(IDirect3DDevice9* device)
{
    SavedRamp().Restore(device);
}

} // namespace DXUtil
