// Choosing a material effect's effect and technique, binding the per-map
// variables and setting each pass.
#include "Scene/Material/MaterialEffect.h"

#include "Graphics/Effect/EffectManager.h"
#include "Scene/Material/SceneLights.h"
#include "Graphics/ResourceManager.h"
#include "Utils/Log.h"
#include "Utils/Storage/MainStorage.h"

namespace {

// Turns the enabled map slots into an effect, picks a technique from it and sets up that
// technique's passes. SelectEffect copies the matching effect into this object and drops the old
// technique; SelectTechnique then takes the first one and binds map, automatic and, for
// "OmniPass", light and ambient variables. While drawing, BeginPass refreshes the bound values
// before it sets the pass. The bindings are raw pointers into the chosen technique, so a change of
// technique has to be followed by a new bind. Until a technique is chosen, BeginPass falls back to
// plain vertex colours.
std::string g_currentObjectName;

} // namespace

void MaterialEffect::SetCurrentObjectName(const std::string& name)
{
    g_currentObjectName = name;
}

// Finishes a log line that its callers begin without a line end.
void MaterialEffect::LogSlotNames() const
{
    for (const MapSlot& slot : m_slots)
        if (slot.enabled) LogPrintf(&MainLog, " %s", slot.name.c_str());
    LogPrintf(&MainLog, "\n");
}

void MaterialEffect::SelectEffect()
{
    // Reset here because the new effect may lack an "OmniPass" technique; SelectTechnique sets it
    // again if needed.
    m_bOmniPass = false;
    std::vector<std::string> names;
    // Names go in slot order: with slots 0 and 6 enabled the search gets "Diffuse" and "Light".
    for (const MapSlot& slot : m_slots)
        if (slot.enabled) names.push_back(slot.name);
    Effect* effect = EffectManager::GetInstance(Storage::GetMainStorage())->FindMetaEffect(names, m_effectPattern);
    if (effect) {
        m_bFound = true;
        m_bEffectChanged = true;
        // Replaces just the Effect part; the maps, pattern and timer of this object stay.
        Effect::operator=(*effect);
        // The copy's techniques are new objects: nothing may point at the old ones.
        m_pTechnique = nullptr;
        if (IsMeta()) {
            GetMetaText().Parse();
            // The manager's own object may have been expanded in place (as an
            // ambient effect): this material expands with its own values.
            GetMetaText().ClearResult();
        }
        // Otherwise SelectTechniqueByName would refuse the name chosen in the previous effect,
        // although the new one is not bound to it.
        m_selectedTechniqueName.clear();
    } else {
        // The search failing leaves m_bFound and the earlier effect copy untouched; only m_bValid
        // is cleared.
        LogPrintf(&MainLog, "%s: FAILED to find suitable effect \"%s\" with maps:", OwnerName().c_str(),
                m_effectPattern.c_str());
        LogSlotNames();
    }
    m_bValid = false;
}

void MaterialEffect::Reselect()
{
    if (!m_pDevice) m_pDevice = m_pCache->GetDevice();
    SelectEffect();
}

void MaterialEffect::SelectTechnique()
{
    if (!m_bFound) return;
    // Both branches reach the PopStates at the end, which undoes the state changes made by running
    // the passes below.
    m_pCache->PushStates();
    if (GetTechniqueCount() == 0) {
        LogPrintf(&MainLog, "Can't find valid technique in selected effect %s\n%s", GetName().c_str(), "");
        m_bValid = false;
        m_pTechnique = nullptr;
    } else {
        m_pTechnique = GetTechnique(0);
        BindMapVariables();
        m_autoVariables.clear();
        BindAutoVariables(*m_pTechnique, m_autoVariables);
        // The flag must be set before GetPassCount is called below, as it decides whether lights
        // and ambient passes are counted.
        if (m_pTechnique->GetName() == "OmniPass") {
            m_bOmniPass = true;
            BindLightVariables();
            SelectAmbientEffect();
            LightManager* lights = m_pCache->GetActiveLightManager();
            if (lights && GetSceneLightSource()->HasAppliedLights(lights)) BindLightValues(0);
        } else {
            // Empties the ambient technique, so nothing remains of one chosen for an earlier
            // per-light effect.
            m_ambientTechnique.Clear();
            m_ambientTechnique.SetName("");
        }
        UpdateAutoVariables(0);
        m_passCount = m_pTechnique->GetPassCount();
        m_passCount = GetPassCount();
        UpdatePassVariables(0);
        for (int i = 0; i < m_passCount; ++i) m_pTechnique->BeginPass(i);
        m_bValid = true;
    }
    m_pCache->PopStates();
}

// Returns true only when it switched: an unknown name and the name already selected both give
// false. The pass count is not updated here; GetPassCount works it out anew.
bool MaterialEffect::SelectTechniqueByName(const std::string& name)
{
    if (!m_bFound || name == m_selectedTechniqueName) return false;
    for (int i = 0; i < GetTechniqueCount(); ++i) {
        Technique* technique = GetTechnique(i);
        if (technique->GetName() != name) continue;
        m_pTechnique = technique;
        BindMapVariables();
        m_autoVariables.clear();
        BindAutoVariables(*m_pTechnique, m_autoVariables);
        m_selectedTechniqueName = name;
        return true;
    }
    return false;
}

void MaterialEffect::BindMapVariables()
{
    if (!m_pTechnique) return;
    m_mapBindings.resize(m_slots.size());
    for (size_t i = 0; i < m_slots.size(); ++i) {
        // Disabled slots are bound too, which keeps the bindings index for index with m_slots.
        // Slots 0 and 7 share the name "Diffuse" and so the same variables, and the enabled one
        // supplies the values.
        m_mapBindings[i].Bind(*m_pTechnique, m_slots[i].name);
        if (m_slots[i].enabled) {
            m_slots[i].map->UpdateTransform();
            // Forced, because the new technique's variables need the values even if the map has
            // not changed since its last update.
            m_mapBindings[i].Update(*m_slots[i].map, true);
        }
    }
}

void MaterialEffect::UpdatePassVariables(int lightIndex)
{
    // The second bound covers a call before BindMapVariables, when there are no bindings yet.
    for (size_t i = 0; i < m_slots.size() && i < m_mapBindings.size(); ++i) {
        if (!m_slots[i].enabled) continue;
        m_slots[i].map->UpdateTransform();
        m_mapBindings[i].Update(*m_slots[i].map, false);
    }
    UpdateAutoVariables(lightIndex);
}

bool MaterialEffect::BindTexCoordIndexVariable(std::pair<const std::string, int32_t*>& entry)
{
    bool matched = false;
    for (size_t i = 0; i < m_slots.size(); ++i) {
        if (!m_slots[i].enabled || m_slots[i].name + "TexCoordIndex" != entry.first) continue;
        // The entry points into a std::map, whose elements do not move when others are added, so
        // the pointer holds as long as the element does. Storing the current index also means
        // CheckTexCoordIndices reports only later changes.
        int32_t& value = m_texCoordTable[(int32_t)i];
        value = (int32_t)m_slots[i].map->GetTexCoordIndex();
        entry.second = &value;
        matched = true;
    }
    return matched;
}

void MaterialEffect::CheckTexCoordIndices()
{
    for (auto& entry : m_texCoordTable) {
        if (entry.first < 0 || entry.first >= (int32_t)m_slots.size()) continue;
        const int32_t current = (int32_t)m_slots[entry.first].map->GetTexCoordIndex();
        // An index going from 0 to 2 asks for a recompile, since the Lua table reads this value.
        // The new index is stored at once, and the request stands until ClearRecompileNeeded.
        if (current != entry.second) m_bRecompileNeeded = true;
        entry.second = current;
    }
}

void MaterialEffect::BeginPass(int pass)
{
    // Logged once per effect object rather than on each draw.
    if (!m_bFound && m_bLogOnce) {
        LogPrintf(&MainLog, "%s: FAILED to find suitable effect \"%s\" with maps:", g_currentObjectName.c_str(),
                m_effectPattern.c_str());
        LogSlotNames();
        m_bLogOnce = false;
    }
    // Stage 0 passes on the diffuse colour and alpha, and stage 1 ends the chain. Returning here
    // also keeps the bindings unused, as after SelectEffect they may still refer to the replaced
    // effect.
    if (!m_pTechnique) {
        m_pCache->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
        m_pCache->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        m_pCache->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
        m_pCache->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        m_pCache->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        m_pCache->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        return;
    }
    CheckTexCoordIndices();
    UpdatePassVariables(LightIndexForPass(pass));
    // With per-light drawing the pass number also counts ambient passes and lights, so it is not a
    // pass index of the technique.
    if (m_bOmniPass) {
        SetupAdvancedLighting(pass);
        return;
    }
    m_pTechnique->BeginPass(pass);
}

int MaterialEffect::GetPassCount()
{
    if (!m_pTechnique) {
        // One pass, so the object is still drawn with the fallback states of BeginPass.
        m_passCount = 1;
        return m_passCount;
    }
    const int techniquePasses = m_pTechnique->GetPassCount();
    if (m_bOmniPass) {
        const int ambientPasses = m_ambientTechnique.GetPassCount();
        // Two technique passes, three enabled lights and one ambient pass give 2 * 3 + 1 = 7; with
        // no light enabled the ambient passes remain.
        m_passCount = techniquePasses * m_pCache->GetEnabledLightCount() + ambientPasses;
    } else {
        m_passCount = techniquePasses;
    }
    return m_passCount;
}

bool MaterialEffect::NeedsTangents() const
{
    return m_pTechnique && m_pTechnique->NeedsTangents();
}
