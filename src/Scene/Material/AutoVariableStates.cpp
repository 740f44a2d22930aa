// The variables read from the device's states: the material colour, fog,
// ambient, depth bias and the first clip plane.
#include "Scene/Material/AutoVariableFrame.h"

#include "Graphics/ResourceManager.h"

#include <cstring>

namespace AutoVariables {

namespace {

// Turns render states from the cache, and the device's material and clip plane, into shader
// vectors. Direct3D keeps float states as raw bits in a DWORD, so they are copied bit for bit:
// 0x3F800000 becomes 1.0, where a numeric cast would give about a billion.
float FloatFromState(DWORD value)
{
    float result;
    std::memcpy(&result, &value, sizeof(result));
    return result;
}

} // namespace

// 0xFF804000 gives red 0.502, green 0.251, blue 0 and alpha 1.
D3DCOLORVALUE ColorFromState(DWORD value)
{
    const float scale = 0.003921569f;
    return {((value >> 16) & 0xFF) * scale, ((value >> 8) & 0xFF) * scale, (value & 0xFF) * scale,
            ((value >> 24) & 0xFF) * scale};
}

bool UpdateDeviceState(EffectVariable& variable, int id, Frame& frame)
{
    CResourceManager* cache = frame.cache;
    switch (id) {
    case IdMaterialDiffuse: {
        const D3DCOLORVALUE& d = frame.Material().Diffuse;
        variable.SetVector(d.r, d.g, d.b, d.a);
        return true;
    }
    case IdFogColor: {
        const D3DCOLORVALUE c = ColorFromState(cache->GetRenderState(D3DRS_FOGCOLOR));
        variable.SetVector(c.r, c.g, c.b, c.a);
        return true;
    }
    case IdFogDensity: {
        const float d = FloatFromState(cache->GetRenderState(D3DRS_FOGDENSITY));
        variable.SetVector(d, d, d, d);
        return true;
    }
    case IdFogLinearParameters: {
        const float start = FloatFromState(cache->GetRenderState(D3DRS_FOGSTART));
        const float end = FloatFromState(cache->GetRenderState(D3DRS_FOGEND));
        // Start 10 and end 60 give (0.02, 60). At distance 35, (60 - 35) * 0.02 is 0.5, half
        // fogged.
        variable.SetVector(1.0f / (end - start), end, 0.0f, 0.0f);
        return true;
    }
    // This id passes the packed colour; IdAmbientColor passes the same state as four floats.
    case IdAmbient: variable.SetDWORD(cache->GetRenderState(D3DRS_AMBIENT)); return true;
    case IdAmbientColor: {
        const D3DCOLORVALUE& a = frame.ambient;
        variable.SetVector(a.r, a.g, a.b, a.a);
        return true;
    }
    case IdDepthBias:
        variable.SetVector(FloatFromState(cache->GetRenderState(D3DRS_DEPTHBIAS)), 0.0f, 0.0f, 0.0f);
        return true;
    case IdClipPlane: {
        // The default plane yields 1 for any point with w = 1, so it clips nothing.
        float plane[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        // Bit 0 stands for plane 0, the only one read.
        if ((cache->GetRenderState(D3DRS_CLIPPLANEENABLE) & 1) && frame.device) frame.device->GetClipPlane(0, plane);
        variable.SetVector(plane[0], plane[1], plane[2], plane[3]);
        return true;
    }
    default: return false;
    }
}

} // namespace AutoVariables
