/*
 * Sends a fog description to the device through the resource manager's render states, as vertex
 * fog or as table fog, both paths ending in the same choice between distances and density.
 */
#include "DrawingUtils/FogParameters.h"

#include "Graphics/ResourceManager.h"

#include <cstring>

namespace {

// Float render states travel as a DWORD holding the float's raw bits: 1.0 goes in as 0x3F800000,
// where a plain cast would give 1.
DWORD FloatBits(float value)
{
    DWORD bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

void ApplyDistances(CResourceManager* rm, const FogParameters& fog)
{
    if (fog.mode == D3DFOG_LINEAR) {
        rm->SetRenderState(D3DRS_FOGSTART, FloatBits(fog.start));
        rm->SetRenderState(D3DRS_FOGEND, FloatBits(fog.end));
    } else {
        rm->SetRenderState(D3DRS_FOGDENSITY, FloatBits(fog.density));
    }
}

} // namespace

void FogParameters::Apply() const
{
    CResourceManager* rm = CResourceManager::Instance();
    rm->SetRenderState(D3DRS_FOGENABLE, mode != D3DFOG_NONE ? TRUE : FALSE);
    rm->SetRenderState(D3DRS_FOGCOLOR, color);
    rm->SetRenderState(D3DRS_FOGVERTEXMODE, mode);
    ApplyDistances(rm, *this);
    // A clear flag leaves range fog as it is.
    if (rangeFog) rm->SetRenderState(D3DRS_RANGEFOGENABLE, TRUE);
}

void FogParameters::ApplyPixelFog() const
{
    CResourceManager* rm = CResourceManager::Instance();
    rm->SetRenderState(D3DRS_FOGENABLE, TRUE);
    rm->SetRenderState(D3DRS_FOGCOLOR, color);
    rm->SetRenderState(D3DRS_FOGTABLEMODE, mode);
    ApplyDistances(rm, *this);
}
