// Per-light passes: a technique named "OmniPass" draws the material as the
// passes of an ambient technique (the unlit base from a second, ambient
// effect) followed by all its own passes once for every enabled device light,
// each light's values written into a fixed set of light variables.
#include "Scene/Material/MaterialEffect.h"

#include "Graphics/Effect/EffectManager.h"
#include "Scene/Material/Material.h"
#include "Graphics/ResourceManager.h"
#include "Utils/Log.h"
#include "Utils/Storage/MainStorage.h"

#include <cstring>

namespace {

// Draws a material in several passes: first those of an ambient technique, then the main
// technique's passes repeated for each enabled light. SelectAmbientEffect finds and compiles the
// ambient effect that fits the enabled maps and binds its variables. For each pass,
// SetupAdvancedLighting either runs BeginAmbientPass or turns the pass number into a light slot
// and a pass within the technique, writes that light's values and begins the pass. Both techniques
// must be chosen and their variables bound before that.
float g_multipassDepthBias = 0.001f;

// The position in this list is the index into m_lightVariables that BindLightValues uses, so a
// reordering here must be matched there: 0 takes the position, 1 the diffuse product, 2 the
// ambient one and 3 the specular one.
const char* const kLightVariableNames[8] = {"LightPosition", "LightMaterialDiffuse", "LightMaterialAmbient",
        "LightMaterialSpecular", "LightRangeValues", "LightAttenuations", "LightRange", "ShaderLightParameters"};

} // namespace

// SetupAdvancedLighting reads the bias anew on each pass after the first, so a change needs no
// effect to be resolved again.
void SetMultipassDepthBias(float bias)
{
    g_multipassDepthBias = bias;
}

float GetMultipassDepthBias()
{
    return g_multipassDepthBias;
}

// Uses m_pTechnique without a test, so a technique must be chosen first, and the binding must be
// repeated when another one is chosen.
void MaterialEffect::BindLightVariables()
{
    for (int i = 0; i < 8; ++i) m_lightVariables[i] = m_pTechnique->GetVariable(kLightVariableNames[i]);
}

void MaterialEffect::SelectAmbientEffect()
{
    std::vector<std::string> names;
    if (IsMapEnabled(Map::Diffuse) || IsMapEnabled(Map::DiffuseAlpha)) names.push_back("Diffuse");
    if (IsMapEnabled(Map::Light)) names.push_back("Light");
    // Bump and environment alpha count only along with an environment map. With DiffuseAlpha and
    // Bump enabled but no environment, the list is just "Diffuse".
    if (IsMapEnabled(Map::Environment)) {
        names.push_back("Environment");
        if (IsMapEnabled(Map::Bump)) names.push_back("Bump");
        if (IsMapEnabled(Map::EnvAlpha)) names.push_back("EnvironmentAlpha");
    }
    m_pAmbientEffect = EffectManager::GetInstance(Storage::GetMainStorage())->FindMetaEffect(names, m_ambientPattern);
    if (!m_pAmbientEffect) {
        LogPrintf(&MainLog, "%s: FAILED to find suitable ambient effect \"%s\" with maps:", OwnerName().c_str(),
                m_ambientPattern.c_str());
        for (const std::string& name : names) LogPrintf(&MainLog, " %s", name.c_str());
        LogPrintf(&MainLog, "\n");
        return;
    }
    if (m_pAmbientEffect->IsMeta()) {
        // The variable table holds pointers to these locals, so they must live until Update has
        // read them.
        int32_t values[3] = {(int32_t)m_bump.GetTexCoordIndex(), (int32_t)m_light.GetTexCoordIndex(),
                (int32_t)m_envAlpha.GetTexCoordIndex()};
        LuaVariableTable variables = {{"BumpTexCoordIndex", &values[0]}, {"LightTexCoordIndex", &values[1]},
                {"EnvironmentAlphaTexCoordIndex", &values[2]}};
        // The order matters: Update expands the parsed text with the table, and Compile then works
        // on the expanded result.
        m_pAmbientEffect->GetMetaText().Parse();
        m_pAmbientEffect->GetMetaText().Update(&variables);
        m_pAmbientEffect->Compile();
    }
    // An ambient effect without techniques leaves an empty ambient technique:
    // the material then draws its light passes only.
    if (Technique* first = m_pAmbientEffect->GetTechnique(0))
        m_ambientTechnique = *first;
    else
        m_ambientTechnique.Clear();
    // Binding comes after the copy, because the variables must be those of m_ambientTechnique and
    // not those of the effect it was copied from.
    BindAmbientVariables();
}

// The map conditions here must match those in BeginAmbientPass, which updates only what was bound
// under the same condition.
void MaterialEffect::BindAmbientVariables()
{
    if (HasAmbientDiffuse()) m_ambientDiffuse.Bind(m_ambientTechnique, "Diffuse");
    if (IsMapEnabled(Map::Light)) m_ambientLight.Bind(m_ambientTechnique, "Light");
    if (m_ambientTechnique.GetVariables().count("TextureFactor"))
        m_ambientTextureFactor = m_ambientTechnique.GetVariable("TextureFactor");
    if (IsMapEnabled(Map::Environment)) {
        m_ambientEnvironment.Bind(m_ambientTechnique, "Environment");
        if (IsMapEnabled(Map::Bump)) m_ambientBump.Bind(m_ambientTechnique, "Bump");
        if (IsMapEnabled(Map::EnvAlpha)) m_ambientEnvAlpha.Bind(m_ambientTechnique, "EnvironmentAlpha");
    }
    BindAutoVariables(m_ambientTechnique, m_autoVariables);
}

// With one ambient pass and a technique of two, passes 1, 2, 3 and 4 become 0, 1, 0 and 1.
// SetupAdvancedLighting asks only for passes after the ambient ones.
int MaterialEffect::PassInTechnique(int pass) const
{
    if (!m_bOmniPass || !m_pTechnique) return pass;
    const int techniquePasses = m_pTechnique->GetPassCount();
    // A technique without passes has no light passes to number.
    if (techniquePasses == 0) return -1;
    return (pass - m_ambientTechnique.GetPassCount()) % techniquePasses;
}

// The quotient that goes with PassInTechnique's remainder picks the light. With one ambient pass
// and a technique of two, passes 1 and 2 get the first enabled light, and passes 3 and 4 the
// second.
int MaterialEffect::LightIndexForPass(int pass) const
{
    int n = pass;
    if (m_bOmniPass && m_pTechnique) {
        const int techniquePasses = m_pTechnique->GetPassCount();
        if (techniquePasses == 0) return -1;
        n = (pass - m_ambientTechnique.GetPassCount()) / techniquePasses;
    } else {
        // Without per-light passes every pass gets the first enabled light.
        n = 0;
    }
    if (n < 0) return -1;
    // n counts enabled lights, not slots. With slots 0 and 3 enabled, n = 1 skips slot 0 and
    // returns 3; when the enabled lights run out, the result is -1.
    for (DWORD slot = 0; slot < CResourceManager::LightCount; ++slot) {
        if (!m_pCache->IsLightEnabled(slot)) continue;
        if (n == 0) return (int)slot;
        --n;
    }
    return -1;
}

void MaterialEffect::SetupAdvancedLighting(int pass)
{
    const int ambientPasses = m_ambientTechnique.GetPassCount();
    if (pass < ambientPasses) {
        BeginAmbientPass(m_pCache, pass);
    } else {
        const int slot = LightIndexForPass(pass);
        // A missing light is only logged: the pass still begins, with the light variables left as
        // they were.
        if (slot < 0)
            LogPrintf(&MainLog,
                    "FAILED to setup advanced lighting technique: can't find any light source for "
                    "material %s.\n",
                    OwnerName().c_str());
        else
            BindLightValues(slot);
        const int inTechnique = PassInTechnique(pass);
        // The callback runs; a pass outside the technique applies nothing.
        m_pTechnique->BeginPass(inTechnique < 0 ? m_pTechnique->GetPassCount() : inTechnique);
    }
    // Set after the technique has begun its pass, so that these values prevail over its own. Pass
    // 0 lays down the depth, and the later passes draw over the same surface without writing it.
    m_pCache->SetRenderState(D3DRS_ZWRITEENABLE, pass == 0 ? TRUE : FALSE);
    DWORD bias = 0;
    if (pass != 0) {
        const float value = GetMultipassDepthBias();
        // Direct3D 9 takes the bias as a float's bits in a DWORD. A plain conversion would turn
        // 0.001 into 0.
        memcpy(&bias, &value, sizeof(bias));
    }
    // Written for pass 0 too, as zero, or the bias of an earlier multi-pass draw would remain.
    m_pCache->SetRenderState(D3DRS_DEPTHBIAS, bias);
}

void MaterialEffect::BeginAmbientPass(CResourceManager* cache, int pass)
{
    // Written under the condition it was bound under: otherwise it may still
    // hold the variables of an earlier ambient technique.
    if (HasAmbientDiffuse()) {
        // The diffuse-alpha map goes first if it has a texture, and the plain diffuse map is used
        // only without one.
        if (m_diffuseAlpha.GetCurrentTexture())
            m_ambientDiffuse.Update(m_diffuseAlpha, true);
        else if (m_diffuse.GetCurrentTexture())
            m_ambientDiffuse.Update(m_diffuse, true);
    }
    if (IsMapEnabled(Map::Light)) m_ambientLight.Update(m_light, true);
    if (IsMapEnabled(Map::Environment)) {
        m_ambientEnvironment.Update(m_environment, true);
        if (IsMapEnabled(Map::Bump)) m_ambientBump.Update(m_bump, true);
        if (IsMapEnabled(Map::EnvAlpha)) m_ambientEnvAlpha.Update(m_envAlpha, true);
    }
    // The scene's ambient colour reaches the unlit pass as the texture factor, which the stage
    // state below selects as the second colour argument.
    if (m_ambientTextureFactor) m_ambientTextureFactor->SetDWORD(cache->GetRenderState(D3DRS_AMBIENT));
    // A number outside the ambient technique is passed on as -1.
    m_ambientTechnique.BeginPass(pass >= 0 && pass < m_ambientTechnique.GetPassCount() ? pass : -1);
    cache->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    if (cache->GetRenderState(D3DRS_LIGHTING)) cache->SetRenderState(D3DRS_LIGHTING, FALSE);
}

void MaterialEffect::BindLightValues(int slot)
{
    D3DLIGHT9 light = {};
    m_pCache->GetLight((DWORD)slot, &light);
    D3DMATERIAL9 material = {};
    // The effect's own device is preferred, then the cache's. With neither, the material stays
    // zero and so do the three colour products.
    IDirect3DDevice9* device = m_pDevice ? m_pDevice : m_pCache->GetDevice();
    if (device) device->GetMaterial(&material);
    // Multiplies channel by channel, so the shader gets light and material as one colour: a
    // diffuse red of 0.5 under a light of 0.8 gives 0.4.
    auto Product = [](const D3DCOLORVALUE& a, const D3DCOLORVALUE& b, EffectVariable& variable) {
        variable.SetVector(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a);
    };
    if (m_lightVariables[0]) m_lightVariables[0]->SetVector(light.Position.x, light.Position.y, light.Position.z, 0.0f);
    if (m_lightVariables[2]) Product(material.Ambient, light.Ambient, *m_lightVariables[2]);
    if (m_lightVariables[1]) Product(material.Diffuse, light.Diffuse, *m_lightVariables[1]);
    if (m_lightVariables[3]) Product(material.Specular, light.Specular, *m_lightVariables[3]);
    if (m_lightVariables[4])
        m_lightVariables[4]->SetVector(
                light.Attenuation0, light.Attenuation1, light.Attenuation2, (float)(0.04 / (double)light.Attenuation1));
    if (m_lightVariables[5])
        m_lightVariables[5]->SetVector(light.Attenuation0, light.Attenuation1, light.Attenuation2, 0.0f);
}
