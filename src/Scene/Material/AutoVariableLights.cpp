// The light variables. The array forms hold one element per scene light of the
// active light manager; the single forms the first enabled device slot's light
// or, for range, direction and shader parameters, the pass's scene light.
#include "Scene/Material/AutoVariableFrame.h"

#include <cfloat>
#include <vector>

namespace AutoVariables {

namespace {

// Computes the light-dependent shader variables from three sources: all scene lights, the first
// enabled device slot, or the scene light of the current pass. UpdateLight is the entry point; the
// variable's type picks the array form, and otherwise the id picks the slot or the pass's light.
// Array values are built in the binding's own buffer, which is reused from one refresh to the
// next. Where a source is absent, most values are left as they were, but the slot's material
// colours are still written, using a black light.
D3DXVECTOR4 RangeValues(const D3DLIGHT9& light)
{
    return D3DXVECTOR4(
            light.Attenuation0, light.Attenuation1, light.Attenuation2, (float)(0.04 / (double)light.Attenuation1));
}

// Range 10 and smooth 5 give (-0.1, -0.2, 3, 0.333). With these, y * d + z is 1 at distance 10 and
// falls to 0 at distance 15, a linear fade over the smoothing width beyond the range.
D3DXVECTOR4 ShaderParameters(float range, float smooth)
{
    const float ratio = range / smooth + 1.0f;
    return D3DXVECTOR4(-1.0f / range, -1.0f / smooth, ratio, 1.0f / ratio);
}

void StoreArray(EffectVariable& variable, std::vector<D3DXVECTOR4>& buffer)
{
    // An empty vector has no first element to take the address of, so it is passed as null with a
    // count of zero.
    variable.SetVectorArray(buffer.empty() ? nullptr : &buffer[0].x, (unsigned)buffer.size());
}

void UpdateLightArray(AutoVariableBinding& binding, Frame& frame)
{
    // Without an active manager there are no lights to ask for, and the variable keeps its
    // previous array.
    if (!frame.manager) return;
    EffectVariable& variable = *binding.variable;
    const int lightCount = frame.lightCount;
    const int capacity = (int)variable.GetMaxArraySize();
    // The number of lights that also fit the variable: a capacity of 4 with 6 lights gives 4, a
    // capacity of 8 with 3 lights gives 3.
    const int shared = capacity < lightCount ? capacity : lightCount;
    std::vector<D3DXVECTOR4>& buffer = binding.arrayValues;
    // `length` elements: the scene lights' values, then `after` past the last light.
    auto Fill = [&](int length, auto element, const D3DXVECTOR4& after) {
        // A negative length is treated as zero before the cast, which would otherwise turn it into
        // a huge size.
        buffer.resize(length < 0 ? 0 : (size_t)length);
        for (int i = 0; i < (int)buffer.size(); ++i) {
            // With 3 lights and a length of 8, elements 0 to 2 come from lights and 3 to 7 take
            // the filler.
            if (i < lightCount) {
                SceneLightValues values;
                frame.lights->GetLight(frame.manager, i, values);
                buffer[i] = element(values);
            } else {
                buffer[i] = after;
            }
        }
        StoreArray(variable, buffer);
    };
    const D3DXVECTOR4 zero(0.0f, 0.0f, 0.0f, 0.0f);
    const D3DMATERIAL9& m = frame.Material();
    const D3DCOLORVALUE& ambient = frame.ambient;
    switch (binding.id) {
    // Unused elements are put at the largest float coordinates, so they don't pass for lights at
    // the origin.
    case IdLightPosition:
        Fill(
                capacity, [](const SceneLightValues& v) { return v.worldPosition; },
                D3DXVECTOR4(FLT_MAX, FLT_MAX, FLT_MAX, 0.0f));
        break;
    case IdLightRangeValues:
        // With no lights the variable isn't touched, whereas the ambient case below stores an
        // empty array.
        if (lightCount > 0)
            Fill(
                    lightCount, [](const SceneLightValues& v) { return RangeValues(v.light); }, zero);
        break;
    case IdLightMaterialAmbient:
        // The length equals the light count, so the filler is never reached. The scene's ambient
        // is added to each light's own before the material scales it.
        Fill(
                lightCount,
                [&](const SceneLightValues& v) {
                    return D3DXVECTOR4(m.Ambient.r * (v.light.Ambient.r + ambient.r),
                            m.Ambient.g * (v.light.Ambient.g + ambient.g),
                            m.Ambient.b * (v.light.Ambient.b + ambient.b), 0.0f);
                },
                zero);
        break;
    case IdLightMaterialDiffuse: {
        // Past the shared count the elements are black, even for lights beyond it.
        buffer.assign((size_t)(capacity < 0 ? 0 : capacity), zero);
        // A capacity of 4 with 2 lights gives two colours with w = 1, then two vectors that are
        // zero in w as well.
        for (int i = 0; i < shared; ++i) {
            SceneLightValues v;
            frame.lights->GetLight(frame.manager, i, v);
            buffer[i] = D3DXVECTOR4(m.Diffuse.r * v.light.Diffuse.r, m.Diffuse.g * v.light.Diffuse.g,
                    m.Diffuse.b * v.light.Diffuse.b, 1.0f);
        }
        StoreArray(variable, buffer);
        break;
    }
    case IdLightMaterialSpecular:
        Fill(
                shared,
                [&](const SceneLightValues& v) {
                    return D3DXVECTOR4(m.Specular.r * v.light.Specular.r, m.Specular.g * v.light.Specular.g,
                            m.Specular.b * v.light.Specular.b, m.Specular.a * v.light.Specular.a);
                },
                zero);
        break;
    case IdLightRange:
        Fill(
                capacity,
                [](const SceneLightValues& v) {
                    return D3DXVECTOR4(v.shaderRange, v.shaderRange, v.shaderRange, 0.0f);
                },
                zero);
        break;
    case IdLightDirection:
        Fill(
                capacity,
                [](const SceneLightValues& v) {
                    return D3DXVECTOR4(v.light.Direction.x, v.light.Direction.y, v.light.Direction.z, 0.0f);
                },
                zero);
        break;
    case IdShaderLightParameters:
        Fill(
                shared,
                [](const SceneLightValues& v) { return ShaderParameters(v.shaderRange, v.shaderAttenuationSmooth); },
                zero);
        break;
    default: break;
    }
}

// The device slot's light (black when no slot is enabled); position and range values only from a real slot.
void UpdateSlotLight(EffectVariable& variable, int id, Frame& frame)
{
    // The material comes from the device by way of the frame, which reads it once however many
    // variables need it.
    const D3DMATERIAL9& m = frame.Material();
    const D3DLIGHT9& light = frame.slotLight;
    const D3DCOLORVALUE& ambient = frame.ambient;
    switch (id) {
    case IdLightPosition:
        if (frame.slotFound) variable.SetVector(light.Position.x, light.Position.y, light.Position.z, 0.0f);
        break;
    case IdLightRangeValues:
        if (frame.slotFound) {
            const D3DXVECTOR4 v = RangeValues(light);
            variable.SetVector(v.x, v.y, v.z, v.w);
        }
        break;
    case IdLightMaterialAmbient:
        // With no slot enabled the light's part is zero, but material times scene ambient remains,
        // so unlit objects still get their ambient colour.
        variable.SetVector(m.Ambient.r * (ambient.r + light.Ambient.r), m.Ambient.g * (ambient.g + light.Ambient.g),
                m.Ambient.b * (ambient.b + light.Ambient.b), 0.0f);
        break;
    case IdLightMaterialDiffuse:
        variable.SetVector(
                m.Diffuse.r * light.Diffuse.r, m.Diffuse.g * light.Diffuse.g, m.Diffuse.b * light.Diffuse.b, 1.0f);
        break;
    case IdLightMaterialSpecular:
        // The 3.3 factor applies to all four components and only in this form, so the same light
        // and material give different numbers in an array variable.
        variable.SetVector(3.3f * m.Specular.r * light.Specular.r, 3.3f * m.Specular.g * light.Specular.g,
                3.3f * m.Specular.b * light.Specular.b, 3.3f * m.Specular.a * light.Specular.a);
        break;
    default: break;
    }
}

void UpdateIndexedLight(EffectVariable& variable, int id, const Frame& frame)
{
    // An index outside the scene's lights, such as -1, leaves the variable unchanged.
    if (!frame.indexedFound) return;
    const SceneLightValues& indexed = frame.indexed;
    switch (id) {
    case IdLightRange:
        // The range fills w too, while the array form stores 0 there.
        variable.SetVector(indexed.shaderRange, indexed.shaderRange, indexed.shaderRange, indexed.shaderRange);
        break;
    case IdLightDirection:
        variable.SetVector(indexed.light.Direction.x, indexed.light.Direction.y, indexed.light.Direction.z, 0.0f);
        break;
    case IdShaderLightParameters: {
        const D3DXVECTOR4 v = ShaderParameters(indexed.shaderRange, indexed.shaderAttenuationSmooth);
        variable.SetVector(v.x, v.y, v.z, v.w);
        break;
    }
    default: break;
    }
}

} // namespace

bool IsLightId(int id)
{
    // Tests two runs of ids, 9 to 13 and 25 to 27. A new light id must fall inside one of them, or
    // this test must be extended.
    return (id >= IdLightPosition && id <= IdLightMaterialSpecular)
            || (id >= IdLightRange && id <= IdShaderLightParameters);
}

void UpdateLight(AutoVariableBinding& binding, Frame& frame, bool omniPass)
{
    EffectVariable& variable = *binding.variable;
    // The declared type decides the form, so one reserved name serves both single and array
    // variables.
    if (variable.GetType() == EffectVariable::TVVectorArray) {
        // The binding is passed rather than the variable because the array form needs its buffer.
        UpdateLightArray(binding, frame);
    } else if (binding.id <= IdLightMaterialSpecular) {
        // The per-light passes set the slot values themselves.
        if (!omniPass) UpdateSlotLight(variable, binding.id, frame);
    } else {
        UpdateIndexedLight(variable, binding.id, frame);
    }
}

} // namespace AutoVariables
