// Resolving a material's effect: selection, expansion of a meta effect with
// the material's static variables, the shared compiled cache, the technique
// choice, and the per-pass device set-up.
#include "Scene/Material/Material.h"

#include "Graphics/DeviceStateDump.h"
#include "Graphics/ResourceManager.h"
#include "Utils/Log.h"
#include "Utils/SafeFileName.h"
#include "Utils/Storage/MainStorage.h"

#include <direct.h>

#include <cstdio>

namespace {

// Turns a material's choice of effect into a compiled effect with a chosen technique, and sets
// that up on the device pass by pass. m_bDirty marks the result as out of date, and the next call
// that needs the effect runs UpdateEffect, which selects, compiles and picks the technique in that
// order. A meta effect's text is expanded with values from m_staticVariables, and the compiled
// result is shared through EffectManager. BindStaticVariables copies the same values into the
// technique's variables before each pass.
bool g_bDumpCompiledMetaEffects = false;

void DumpCompiledMetaEffect(const Effect& effect)
{
    _mkdir("CompiledMetaEffects");
    // The name comes from the effect file: it must not lead out of the folder.
    const std::string path = "CompiledMetaEffects\\" + SafeFileNamePart(effect.GetName()) + ".xml";
    // Opening with "wb" empties an existing file, so only the latest expansion of each effect name
    // stays on disk.
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) return;
    const std::string& text = effect.GetMetaText().GetResultText();
    fwrite(text.data(), 1, text.size(), file);
    fclose(file);
}

} // namespace

void SetDumpCompiledMetaEffects(bool dump)
{
    g_bDumpCompiledMetaEffects = dump;
}

void Material::UpdateEffect()
{
    if (!m_effect.GetDevice()) m_effect.SetDevice(CResourceManager::Instance()->GetDevice());
    m_effect.SelectEffect();
    CompileEffect();
    // CompileEffect clears the valid flag of a meta effect, so its technique is chosen anew here;
    // a plain effect that is still valid keeps the one it has.
    if (!m_effect.IsValid()) m_effect.SelectTechnique();
    m_bDirty = false;
}

void Material::CompileEffect()
{
    if (!m_effect.IsMeta()) {
        m_staticVariables.clear();
        return;
    }
    // The Lua table belongs to one effect, so a changed effect starts with an empty one. The
    // values in m_staticVariables stay, marked as not accessed until the expansion asks for them
    // again.
    if (m_effect.IsEffectChanged()) {
        m_luaVariables.clear();
        for (auto& entry : m_staticVariables) entry.second.accessed = false;
        m_effect.ClearEffectChanged();
    }
    CLuaMetaText& meta = m_effect.GetMetaText();
    if (!meta.IsUpdated()) {
        m_effect.ClearCompiled();
        // A name added in one run can lead the next run to ask for more, so the expansion repeats
        // until a run adds none. A text that asks for A, and for B only once A is in the table,
        // takes three runs.
        for (;;) {
            SetLuaEffectFileName(m_effect.GetFileName());
            const LuaVariableNameSet added = meta.Update(&m_luaVariables).first;
            if (added.empty()) break;
            for (const std::string& name : added) {
                StaticVariable& variable = m_staticVariables[name];
                variable.accessed = true;
                auto entry = m_luaVariables.insert_or_assign(name, nullptr).first;
                if (m_effect.BindTexCoordIndexVariable(*entry)) continue;
                // A name with no technique variable bound yet stays in the table as null, which
                // also keeps it out of the cache key below.
                if (!variable.variable) continue;
                entry->second = &variable.value;
                if (variable.variable->GetType() == EffectVariable::TVUndefined)
                    variable.variable->SetDWORD((DWORD)variable.value);
            }
        }
    }
    if (g_bDumpCompiledMetaEffects) DumpCompiledMetaEffect(m_effect);
    if (!m_effect.IsCompiled()) {
        // The file name and the non-null values identify a compiled result, so materials with
        // equal values share one compilation.
        StaticVariableValues key;
        for (const auto& entry : m_luaVariables)
            if (entry.second) key[entry.first] = *entry.second;
        EffectManager* manager = EffectManager::GetInstance(Storage::GetMainStorage());
        if (Effect* cached = manager->FindCompiledEffect(m_effect.GetFileName(), key)) {
            // Only the Effect part is overwritten; what MaterialEffect holds beyond it for this
            // material stays.
            static_cast<Effect&>(m_effect) = *cached;
        } else {
            m_effect.Compile();
            manager->AddCompiledEffect(m_effect.GetFileName(), key, m_effect);
        }
    }
    m_effect.ClearValid();
}

int Material::GetPassCount()
{
    // The override answers before the dirty test, so it resolves nothing.
    if (m_bPassCountOverride) return m_passCountOverride;
    if (m_bDirty) UpdateEffect();
    return m_effect.IsValid() ? m_effect.GetPassCount() : 0;
}

HRESULT Material::BeginPass(IDirect3DDevice9* device, int pass)
{
    if (m_bDirty) UpdateEffect();
    if (!m_effect.IsValid()) return E_FAIL;
    if (device) CResourceManager::Instance()->SetMaterial(&m_colors);
    CResourceManager* cache = CResourceManager::Instance();
    cache->SetRenderState(D3DRS_ALPHAREF, m_alphaRef);
    cache->SetRenderState(D3DRS_CULLMODE, m_twoSided ? D3DCULL_NONE : D3DCULL_CCW);
    BindStaticVariables();
    m_effect.BeginPass(pass);
    // The pass has already begun with the old result, so the new expansion waits for the next call
    // that finds m_bDirty set.
    if (m_effect.IsRecompileNeeded()) {
        m_effect.GetMetaText().ClearResult();
        m_effect.ClearRecompileNeeded();
        m_bDirty = true;
    }
    return S_OK;
}

Technique* Material::GetTechnique()
{
    if (m_bDirty) UpdateEffect();
    return m_effect.IsValid() ? m_effect.GetTechnique() : nullptr;
}

Technique* Material::GetAmbientTechnique()
{
    if (m_bDirty) UpdateEffect();
    return m_effect.IsValid() ? m_effect.GetAmbientTechnique() : nullptr;
}

void Material::BindStaticVariables()
{
    // Resolving the effect may rebuild the map (a plain effect empties it): before the walk, never inside it.
    if (m_bDirty) UpdateEffect();
    Technique* technique = m_effect.IsValid() ? m_effect.GetTechnique() : nullptr;
    for (auto& entry : m_staticVariables) {
        StaticVariable& variable = entry.second;
        // The variable is looked up once and kept until OnEffectUpdated drops it. A name the
        // technique cannot supply keeps its value in the map and is tried again on the next call.
        if (!variable.variable && technique) variable.variable = technique->GetVariable(entry.first);
        if (variable.variable) variable.variable->SetDWORD((DWORD)variable.value);
    }
}

void Material::OnEffectUpdated(const EffectPtr& effect)
{
    if (!effect) return;
    const std::string ambientName = m_effect.GetAmbientEffect() ? m_effect.GetAmbientEffect()->GetName() : "";
    if (effect->GetName() != m_effect.GetName() && effect->GetName() != ambientName) return;
    m_bDirty = true;
    // The bound variables belong to the technique from before the update; the values stay and are
    // bound again by name.
    for (auto& entry : m_staticVariables) entry.second.variable.reset();
}

bool Material::SelectTechniqueByName(const std::string& name)
{
    return m_effect.SelectTechniqueByName(name);
}
