// The variables of one map slot that a technique declares (the texture, its
// coordinate set, transform and addressing), kept by pointer so every pass
// writes the map's values without a name lookup.
#pragma once

#include "Engine/Effect/EffectVariable.h"

#include <cstdint>
#include <string>

class Map;
class Technique;

class MapVariableBinding {
public:
    enum Bits {
        BindTexture = 1,
        BindTexCoordIndex = 2,
        BindTransformMatrix = 4,
        BindTransformFlags = 8,
        BindAddressU = 16,
        BindAddressV = 32,
    };

    // Keeps the technique's variables named name, name + "TexCoordIndex",
    // "TransformMatrix", "TransformFlags", "AddressU", "AddressV"; names the
    // technique does not declare are left unbound.
    void Bind(Technique& technique, const std::string& name);
    // Writes the map's values when it changed or when forced.
    void Update(Map& map, bool force);

    uint8_t GetFlags() const { return m_flags; }
    EffectVariable* GetVariable(int index) const { return m_variables[index]; }

private:
    uint8_t m_flags = 0;
    // The technique owns them.
    EffectVariable* m_variables[6] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
};
