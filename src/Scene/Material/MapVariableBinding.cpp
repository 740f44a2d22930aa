// Binding a map slot's variables to a technique and writing the map's values.
#include "Scene/Material/MapVariableBinding.h"

#include "Engine/Effect/Technique.h"
#include "Graphics/TexMap/Map.h"

// Ties one map slot to the variables a technique declares for it and copies the map's values into
// them. Bind has to run again for each new technique, because Update writes through the raw
// pointers Bind kept.
void MapVariableBinding::Bind(Technique& technique, const std::string& name)
{
    // The order must match the Bits enum: for "Diffuse", i = 2 gives "DiffuseTransformMatrix" and
    // bit 1 << 2 = 4, BindTransformMatrix.
    static const char* const suffixes[6]
            = {"", "TexCoordIndex", "TransformMatrix", "TransformFlags", "AddressU", "AddressV"};
    const auto& table = technique.GetVariables();
    for (int i = 0; i < 6; ++i) {
        const std::string variableName = name + suffixes[i];
        if (table.count(variableName)) {
            m_flags = (uint8_t)(m_flags | (1 << i));
            m_variables[i] = technique.GetVariable(variableName).get();
        } else {
            // On a rebind the old pointer stays in m_variables[i]; the cleared bit keeps Update
            // from writing through it.
            m_flags = (uint8_t)(m_flags & ~(1 << i));
        }
    }
}

void MapVariableBinding::Update(Map& map, bool force)
{
    if (!map.HasChanged() && !force) return;
    if (m_flags & BindTexture) m_variables[0]->SetTexture(map.GetCurrentTexture());
    if (m_flags & BindTexCoordIndex) m_variables[1]->SetDWORD(map.GetTexCoordIndex());
    if (m_flags & BindTransformMatrix) m_variables[2]->SetMatrix(*map.GetTransformMatrix());
    if (m_flags & BindTransformFlags) m_variables[3]->SetDWORD(map.GetTransformFlags());
    if (m_flags & BindAddressU) m_variables[4]->SetDWORD((DWORD)map.GetAddressU());
    if (m_flags & BindAddressV) m_variables[5]->SetDWORD((DWORD)map.GetAddressV());
}
