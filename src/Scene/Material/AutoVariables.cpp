// Automatic shader variables: the reserved names a technique may use for the
// transforms, camera, fog, ambient, lights, time and clip plane, bound when
// the technique is chosen and recomputed before every pass.
#include "Scene/Material/MaterialEffect.h"

#include "Scene/Material/NormalizationCubeMap.h"
#include "Scene/Material/SceneLights.h"
#include "Graphics/ResourceManager.h"

#include <cfloat>
#include <cstring>

namespace {

enum AutoId {
    IdWorldViewProjection = 0,
    IdViewProjection = 1,
    IdWorldView = 2,
    IdWorld = 3,
    IdInverseWorld = 4,
    IdEyePosition = 5,
    IdTextureFactor = 6,
    IdInverseTransposeWorld = 7,
    IdNormalizationCubeMap = 8,
    IdLightPosition = 9,
    IdLightRangeValues = 10,
    IdLightMaterialAmbient = 11,
    IdLightMaterialDiffuse = 12,
    IdLightMaterialSpecular = 13,
    IdMaterialDiffuse = 14,
    IdEnvironmentType = 15,
    IdInverseTransposeWorldView = 16,
    IdSpecularType = 17,
    IdInverseTransposeView = 18,
    IdFogColor = 20,
    IdFogDensity = 21,
    IdFogLinearParameters = 22,
    IdAmbient = 23,
    IdAmbientColor = 24,
    IdLightRange = 25,
    IdLightDirection = 26,
    IdShaderLightParameters = 27,
    IdTime = 28,
    IdProjection = 29,
    IdView = 30,
    IdDepthBias = 31,
    IdClipPlane = 32,
};

// The light-array buffer of each array-valued id.
enum LightArray {
    ArrayRange = 0,
    ArrayDirection,
    ArrayShaderParameters,
    ArrayPosition,
    ArrayDiffuse,
    ArraySpecular,
    ArrayAmbient,
    ArrayRangeValues,
};

D3DCOLORVALUE ColorFromState(DWORD value)
{
    const float scale = 0.003921569f;
    return {((value >> 16) & 0xFF) * scale, ((value >> 8) & 0xFF) * scale, (value & 0xFF) * scale,
            ((value >> 24) & 0xFF) * scale};
}

float FloatFromState(DWORD value)
{
    float result;
    memcpy(&result, &value, sizeof(result));
    return result;
}

void StoreTransposed(EffectVariable& variable, const D3DXMATRIX& matrix)
{
    D3DXMATRIX transposed;
    D3DXMatrixTranspose(&transposed, &matrix);
    variable.SetMatrix(transposed);
}

D3DXMATRIX Inverse(const D3DXMATRIX& matrix)
{
    D3DXMATRIX inverse;
    D3DXMatrixInverse(&inverse, nullptr, &matrix);
    return inverse;
}

D3DXVECTOR4 RangeValues(const D3DLIGHT9& light)
{
    return D3DXVECTOR4(
            light.Attenuation0, light.Attenuation1, light.Attenuation2, (float)(0.04 / (double)light.Attenuation1));
}

D3DXVECTOR4 ShaderParameters(float range, float smooth)
{
    const float ratio = range / smooth + 1.0f;
    return D3DXVECTOR4(-1.0f / range, -1.0f / smooth, ratio, 1.0f / ratio);
}

} // namespace

void MaterialEffect::BindAutoVariables(Technique& technique, std::vector<AutoVariableBinding>& list)
{
    m_autoNames = {{"WorldViewProjectionMatrix", IdWorldViewProjection}, {"ViewProjectionMatrix", IdViewProjection},
            {"WorldViewMatrix", IdWorldView}, {"WorldMatrix", IdWorld}, {"InverseWorldMatrix", IdInverseWorld},
            {"EyePosition", IdEyePosition}, {"TextureFactor", IdTextureFactor},
            {"InverseTransposeWorldMatrix", IdInverseTransposeWorld}, {"NormalizationCubeMap", IdNormalizationCubeMap},
            {"LightPosition", IdLightPosition}, {"LightRangeValues", IdLightRangeValues},
            {"LightMaterialAmbient", IdLightMaterialAmbient}, {"LightMaterialDiffuse", IdLightMaterialDiffuse},
            {"LightMaterialSpecular", IdLightMaterialSpecular}, {"MaterialDiffuse", IdMaterialDiffuse},
            {"EnvironmentType", IdEnvironmentType}, {"InverseTransposeWorldViewMatrix", IdInverseTransposeWorldView},
            {"SpecularType", IdSpecularType}, {"InverseTransposeViewMatrix", IdInverseTransposeView},
            {"FogColor", IdFogColor}, {"FogDensity", IdFogDensity}, {"FogLinearParameters", IdFogLinearParameters},
            {"Ambient", IdAmbient}, {"AmbientColor", IdAmbientColor}, {"LightRange", IdLightRange},
            {"LightDirection", IdLightDirection}, {"ShaderLightParameters", IdShaderLightParameters}, {"Time", IdTime},
            {"ProjectionMatrix", IdProjection}, {"ViewMatrix", IdView}, {"DepthBias", IdDepthBias},
            {"ClipPlane", IdClipPlane}};
    for (const auto& entry : m_autoNames)
        if (technique.UsesVariable(entry.first)) list.push_back({technique.GetVariable(entry.first), entry.second});
}

void MaterialEffect::UpdateAutoVariables(int lightIndex)
{
    if (m_autoVariables.empty()) return;
    CResourceManager* cache = m_pCache;
    const D3DXMATRIX& world = *cache->GetTransform(D3DTS_WORLD);
    const D3DXMATRIX& view = *cache->GetTransform(D3DTS_VIEW);
    const D3DXMATRIX& projection = *cache->GetTransform(D3DTS_PROJECTION);
    IDirect3DDevice9* device = m_pDevice ? m_pDevice : cache->GetDevice();

    // The device's current material, read once per refresh when a value needs it.
    D3DMATERIAL9 material = {};
    bool materialRead = false;
    auto Material = [&]() -> const D3DMATERIAL9& {
        if (!materialRead && device) device->GetMaterial(&material);
        materialRead = true;
        return material;
    };
    const D3DCOLORVALUE ambient = ColorFromState(cache->GetRenderState(D3DRS_AMBIENT));

    // The first enabled device light slot, for the single light values.
    D3DLIGHT9 slotLight = {};
    bool slotFound = false;
    for (DWORD slot = 0; slot < CResourceManager::LightCount && !slotFound; ++slot)
        if (cache->IsLightEnabled(slot)) slotFound = SUCCEEDED(cache->GetLight(slot, &slotLight));
    const D3DLIGHT9 blackLight = {};
    const D3DLIGHT9& light = slotFound ? slotLight : blackLight;

    LightManager* manager = cache->GetActiveLightManager();
    SceneLightSource* lights = GetSceneLightSource();
    const int lightCount = manager ? lights->GetLightCount(manager) : 0;
    SceneLightValues indexed;
    const bool indexedFound = manager && lightIndex >= 0 && lightIndex < lightCount;
    if (indexedFound) lights->GetLight(manager, lightIndex, indexed);

    for (const AutoVariableBinding& binding : m_autoVariables) {
        EffectVariable& variable = *binding.variable;
        const bool array = variable.GetType() == EffectVariable::TVVectorArray;
        switch (binding.id) {
        case IdWorldViewProjection: StoreTransposed(variable, world * view * projection); break;
        case IdViewProjection: StoreTransposed(variable, view * projection); break;
        case IdWorldView: StoreTransposed(variable, world * view); break;
        case IdWorld: StoreTransposed(variable, world); break;
        case IdInverseWorld: StoreTransposed(variable, Inverse(world)); break;
        case IdInverseTransposeWorld: variable.SetMatrix(Inverse(world)); break;
        case IdInverseTransposeWorldView: variable.SetMatrix(Inverse(world * view)); break;
        case IdInverseTransposeView: variable.SetMatrix(Inverse(view)); break;
        case IdProjection: StoreTransposed(variable, projection); break;
        case IdView: StoreTransposed(variable, view); break;
        case IdEyePosition: {
            D3DXVECTOR3 eye(0.0f, 0.0f, 0.0f);
            if (!lights->GetEyePosition(eye)) eye = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
            variable.SetVector(eye.x, eye.y, eye.z, 0.0f);
            break;
        }
        case IdTextureFactor: {
            DiffuseMap* source = &m_diffuseAlpha;
            if (IsMapEnabled(Map::Diffuse))
                source = &m_diffuse;
            else if (IsMapEnabled(Map::Projection))
                source = &m_projection;
            variable.SetDWORD((DWORD)source->GetAlpha() << 24);
            break;
        }
        case IdNormalizationCubeMap: {
            // After a failure the variable keeps what it had.
            if (IsNormalizationCubeMapFailed()) break;
            variable.SetTexture(AcquireNormalizationCubeMap());
            break;
        }
        case IdMaterialDiffuse: {
            const D3DCOLORVALUE& d = Material().Diffuse;
            variable.SetVector(d.r, d.g, d.b, d.a);
            break;
        }
        case IdEnvironmentType: variable.SetDWORD(m_environment.GetCubeTexture() ? 3 : 2); break;
        case IdSpecularType: variable.SetDWORD(m_specular.GetCubeTexture() ? 3 : 2); break;
        case IdFogColor: {
            const D3DCOLORVALUE c = ColorFromState(cache->GetRenderState(D3DRS_FOGCOLOR));
            variable.SetVector(c.r, c.g, c.b, c.a);
            break;
        }
        case IdFogDensity: {
            const float d = FloatFromState(cache->GetRenderState(D3DRS_FOGDENSITY));
            variable.SetVector(d, d, d, d);
            break;
        }
        case IdFogLinearParameters: {
            const float start = FloatFromState(cache->GetRenderState(D3DRS_FOGSTART));
            const float end = FloatFromState(cache->GetRenderState(D3DRS_FOGEND));
            variable.SetVector(1.0f / (end - start), end, 0.0f, 0.0f);
            break;
        }
        case IdAmbient: variable.SetDWORD(cache->GetRenderState(D3DRS_AMBIENT)); break;
        case IdAmbientColor: variable.SetVector(ambient.r, ambient.g, ambient.b, ambient.a); break;
        case IdTime: {
            const float t = (float)m_timer.GetTime();
            variable.SetVector(t, t, t, t);
            break;
        }
        case IdDepthBias:
            variable.SetVector(FloatFromState(cache->GetRenderState(D3DRS_DEPTHBIAS)), 0.0f, 0.0f, 0.0f);
            break;
        case IdClipPlane: {
            float plane[4] = {0.0f, 0.0f, 0.0f, 1.0f};
            if ((cache->GetRenderState(D3DRS_CLIPPLANEENABLE) & 1) && device) device->GetClipPlane(0, plane);
            variable.SetVector(plane[0], plane[1], plane[2], plane[3]);
            break;
        }
        default: break;
        }

        const bool lightId = (binding.id >= IdLightPosition && binding.id <= IdLightMaterialSpecular)
                || (binding.id >= IdLightRange && binding.id <= IdShaderLightParameters);
        if (!lightId) continue;

        if (array) {
            if (!manager) continue;
            const int capacity = (int)variable.GetMaxArraySize();
            const int shared = capacity < lightCount ? capacity : lightCount;
            auto Fill = [&](LightArray which, int length, auto element, const D3DXVECTOR4& after) {
                std::vector<D3DXVECTOR4>& buffer = m_lightArrays[which];
                buffer.resize(length < 0 ? 0 : (size_t)length);
                for (int i = 0; i < (int)buffer.size(); ++i) {
                    if (i < lightCount) {
                        SceneLightValues values;
                        lights->GetLight(manager, i, values);
                        buffer[i] = element(values);
                    } else {
                        buffer[i] = after;
                    }
                }
                variable.SetVectorArray(buffer.empty() ? nullptr : &buffer[0].x, (unsigned)buffer.size());
            };
            const D3DXVECTOR4 zero(0.0f, 0.0f, 0.0f, 0.0f);
            const D3DMATERIAL9& m = Material();
            switch (binding.id) {
            case IdLightPosition:
                Fill(
                        ArrayPosition, capacity, [](const SceneLightValues& v) { return v.worldPosition; },
                        D3DXVECTOR4(FLT_MAX, FLT_MAX, FLT_MAX, 0.0f));
                break;
            case IdLightRangeValues:
                if (lightCount > 0)
                    Fill(
                            ArrayRangeValues, lightCount,
                            [](const SceneLightValues& v) { return RangeValues(v.light); }, zero);
                break;
            case IdLightMaterialAmbient:
                Fill(
                        ArrayAmbient, lightCount,
                        [&](const SceneLightValues& v) {
                            return D3DXVECTOR4(m.Ambient.r * (v.light.Ambient.r + ambient.r),
                                    m.Ambient.g * (v.light.Ambient.g + ambient.g),
                                    m.Ambient.b * (v.light.Ambient.b + ambient.b), 0.0f);
                        },
                        zero);
                break;
            case IdLightMaterialDiffuse: {
                // Past the shared count the elements are black, even for lights beyond it.
                std::vector<D3DXVECTOR4>& buffer = m_lightArrays[ArrayDiffuse];
                buffer.assign((size_t)(capacity < 0 ? 0 : capacity), zero);
                for (int i = 0; i < shared; ++i) {
                    SceneLightValues v;
                    lights->GetLight(manager, i, v);
                    buffer[i] = D3DXVECTOR4(m.Diffuse.r * v.light.Diffuse.r, m.Diffuse.g * v.light.Diffuse.g,
                            m.Diffuse.b * v.light.Diffuse.b, 1.0f);
                }
                variable.SetVectorArray(buffer.empty() ? nullptr : &buffer[0].x, (unsigned)buffer.size());
                break;
            }
            case IdLightMaterialSpecular:
                Fill(
                        ArraySpecular, shared,
                        [&](const SceneLightValues& v) {
                            return D3DXVECTOR4(m.Specular.r * v.light.Specular.r, m.Specular.g * v.light.Specular.g,
                                    m.Specular.b * v.light.Specular.b, m.Specular.a * v.light.Specular.a);
                        },
                        zero);
                break;
            case IdLightRange:
                Fill(
                        ArrayRange, capacity,
                        [](const SceneLightValues& v) {
                            return D3DXVECTOR4(v.shaderRange, v.shaderRange, v.shaderRange, 0.0f);
                        },
                        zero);
                break;
            case IdLightDirection:
                Fill(
                        ArrayDirection, capacity,
                        [](const SceneLightValues& v) {
                            return D3DXVECTOR4(v.light.Direction.x, v.light.Direction.y, v.light.Direction.z, 0.0f);
                        },
                        zero);
                break;
            case IdShaderLightParameters:
                Fill(
                        ArrayShaderParameters, shared,
                        [](const SceneLightValues& v) {
                            return ShaderParameters(v.shaderRange, v.shaderAttenuationSmooth);
                        },
                        zero);
                break;
            default: break;
            }
            continue;
        }

        // Single form. The per-light passes set the slot values themselves.
        if (binding.id <= IdLightMaterialSpecular) {
            if (m_bOmniPass) continue;
            const D3DMATERIAL9& m = Material();
            switch (binding.id) {
            case IdLightPosition:
                if (slotFound) variable.SetVector(light.Position.x, light.Position.y, light.Position.z, 0.0f);
                break;
            case IdLightRangeValues:
                if (slotFound) {
                    const D3DXVECTOR4 v = RangeValues(light);
                    variable.SetVector(v.x, v.y, v.z, v.w);
                }
                break;
            case IdLightMaterialAmbient:
                variable.SetVector(m.Ambient.r * (ambient.r + light.Ambient.r),
                        m.Ambient.g * (ambient.g + light.Ambient.g), m.Ambient.b * (ambient.b + light.Ambient.b), 0.0f);
                break;
            case IdLightMaterialDiffuse:
                variable.SetVector(m.Diffuse.r * light.Diffuse.r, m.Diffuse.g * light.Diffuse.g,
                        m.Diffuse.b * light.Diffuse.b, 1.0f);
                break;
            case IdLightMaterialSpecular:
                variable.SetVector(3.3f * m.Specular.r * light.Specular.r, 3.3f * m.Specular.g * light.Specular.g,
                        3.3f * m.Specular.b * light.Specular.b, 3.3f * m.Specular.a * light.Specular.a);
                break;
            default: break;
            }
            continue;
        }
        if (!indexedFound) continue;
        switch (binding.id) {
        case IdLightRange:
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
}
