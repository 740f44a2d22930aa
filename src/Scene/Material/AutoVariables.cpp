// Automatic shader variables: the reserved names a technique may use for the
// transforms, camera, fog, ambient, lights, time and clip plane, bound when
// the technique is chosen and recomputed before every pass.
#include "Scene/Material/AutoVariableFrame.h"

#include "Scene/Material/NormalizationCubeMap.h"
#include "Graphics/ResourceManager.h"

// Binds reserved variable names to ids, then recomputes the bound values from one snapshot of
// device and scene state. BindAutoVariables builds the list and UpdateAutoVariables walks it,
// building a Frame that the transform, state and light code share. The Frame refers to the cache's
// matrices rather than copying them, so it should live only for one refresh.
AutoVariables::Frame::Frame(CResourceManager* cache, IDirect3DDevice9* device, int lightIndex)
    : cache(cache), device(device), world(*cache->GetTransform(D3DTS_WORLD)), view(*cache->GetTransform(D3DTS_VIEW)),
      projection(*cache->GetTransform(D3DTS_PROJECTION)), ambient(ColorFromState(cache->GetRenderState(D3DRS_AMBIENT))),
      manager(cache->GetActiveLightManager()), lights(GetSceneLightSource())
{
    // Stops at the first enabled slot whose light can be read; a slot that fails is passed over.
    for (DWORD slot = 0; slot < CResourceManager::LightCount && !slotFound; ++slot)
        if (cache->IsLightEnabled(slot)) slotFound = SUCCEEDED(cache->GetLight(slot, &slotLight));
    // A failed read may have left something behind, and later code counts on a black light here.
    if (!slotFound) slotLight = {};
    // Without a manager the count is 0, which also rules out every index in the next test.
    lightCount = manager ? lights->GetLightCount(manager) : 0;
    indexedFound = manager && lightIndex >= 0 && lightIndex < lightCount;
    if (indexedFound) lights->GetLight(manager, lightIndex, indexed);
}

const D3DMATERIAL9& AutoVariables::Frame::Material()
{
    // Without a device the material stays all zero.
    if (!m_materialRead && device) device->GetMaterial(&m_material);
    // Set even when nothing was read, so later calls return the same values without trying again.
    m_materialRead = true;
    return m_material;
}

void MaterialEffect::BindAutoVariables(Technique& technique, std::vector<AutoVariableBinding>& list)
{
    using namespace AutoVariables;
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
        if (technique.UsesVariable(entry.first)) list.push_back({technique.GetVariable(entry.first), entry.second, {}});
}

void MaterialEffect::UpdateAutoVariables(int lightIndex)
{
    using namespace AutoVariables;
    // Skips building the Frame, which reads several states and lights, when nothing is bound.
    if (m_autoVariables.empty()) return;
    Frame frame(m_pCache, m_pDevice ? m_pDevice : m_pCache->GetDevice(), lightIndex);
    for (AutoVariableBinding& binding : m_autoVariables) {
        EffectVariable& variable = *binding.variable;
        // Light ids are picked out first because UpdateLight doesn't report whether it handled
        // one. The other two return false for foreign ids, which leaves the rest to
        // UpdateOwnVariable.
        if (IsLightId(binding.id))
            UpdateLight(binding, frame, m_bOmniPass);
        else if (!UpdateTransform(variable, binding.id, frame) && !UpdateDeviceState(variable, binding.id, frame))
            UpdateOwnVariable(variable, binding.id);
    }
}

void MaterialEffect::UpdateOwnVariable(EffectVariable& variable, int id)
{
    using namespace AutoVariables;
    switch (id) {
    case IdTextureFactor: {
        // The diffuse map wins over the projection map, and m_diffuseAlpha serves when neither is
        // enabled.
        DiffuseMap* source = &m_diffuseAlpha;
        if (IsMapEnabled(Map::Diffuse))
            source = &m_diffuse;
        else if (IsMapEnabled(Map::Projection))
            source = &m_projection;
        // The alpha goes into the top byte, as in a packed colour: 128 becomes 0x80000000.
        variable.SetDWORD((DWORD)source->GetAlpha() << 24);
        break;
    }
    case IdNormalizationCubeMap:
        // After a failure the variable keeps what it had.
        if (!IsNormalizationCubeMapFailed()) variable.SetTexture(AcquireNormalizationCubeMap());
        break;
    case IdEnvironmentType: variable.SetDWORD(m_environment.GetCubeTexture() ? 3 : 2); break;
    case IdSpecularType: variable.SetDWORD(m_specular.GetCubeTexture() ? 3 : 2); break;
    case IdTime: {
        // Narrowed to float and repeated in all four components, so a shader may read any of them.
        const float t = (float)m_timer.GetTime();
        variable.SetVector(t, t, t, t);
        break;
    }
    default: break;
    }
}
