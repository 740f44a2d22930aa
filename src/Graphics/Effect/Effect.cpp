// Effects: techniques, the texture-map condition and the valid-technique search.
#include "Engine/Effect/Effect.h"

#include "Graphics/ResourceManager.h"
#include "Utils/Log.h"

#include <algorithm>

void Effect::AddTechnique(const Technique& technique)
{
    m_techniques.push_back(technique);
    // Only the stored copy takes the effect's name.
    m_techniques.back().SetEffectName(m_name);
}

void Effect::AddCondition(const std::string& mapName, const char* type)
{
    m_condition.push_back({mapName, type ? type : ""});
}

bool Effect::ConditionMatches(const std::vector<std::string>& mapNames) const
{
    // Order does not matter: a condition of A and B matches B, A, but not A alone.
    if (mapNames.size() != m_condition.size()) return false;
    for (const ConditionEntry& entry : m_condition)
        if (std::find(mapNames.begin(), mapNames.end(), entry.mapName) == mapNames.end()) return false;
    return true;
}

void Effect::GetConditionNames(std::vector<std::string>& names) const
{
    for (const ConditionEntry& entry : m_condition) names.push_back(entry.mapName);
}

Technique* Effect::FindValidTechnique()
{
    CResourceManager* cache = CResourceManager::Instance();
    IDirect3DDevice9* device = cache->GetDevice();
    for (Technique& technique : m_techniques) {
        bool valid = true;
        for (int i = 0; i < technique.GetPassCount() && valid; ++i) {
            // The trial pass sets states, so each push needs its pop, also when validation fails.
            cache->PushStates();
            technique.BeginPass(i);
            DWORD passes = 0;
            // Without a device, a technique with passes fails; one without passes counts as valid.
            valid = device && SUCCEEDED(device->ValidateDevice(&passes));
            cache->PopStates();
        }
        if (valid) return &technique;
    }
    LogPrintf(&MainLog, "Error: Can't find valid technique in effect %s\n", m_name.c_str());
    // The caller never gets null. This one empty technique is shared by all effects, so changing
    // it would show in each of them.
    static Technique empty;
    return &empty;
}
