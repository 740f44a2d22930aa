#pragma once

// One effect description: its name, the texture maps a material must have to
// use it (its condition), its techniques and the text it was read from. A
// meta effect's text holds Lua blocks that are expanded per material before
// the techniques are built.

#include "Engine/Effect/LuaMetaText.h"
#include "Engine/Effect/Technique.h"

#include <memory>
#include <string>
#include <vector>

class Effect {
public:
    struct ConditionEntry {
        std::string mapName;
        std::string type; // empty when the description gives none
    };

    Effect() = default;
    Effect(const Effect&) = default;
    Effect& operator=(const Effect&) = default;

    void AddTechnique(const Technique& technique);
    void AddCondition(const std::string& mapName, const char* type = nullptr);
    bool ConditionMatches(const std::vector<std::string>& mapNames) const;
    void GetConditionNames(std::vector<std::string>& names) const;
    const std::vector<ConditionEntry>& GetCondition() const { return m_condition; }
    void ClearCondition() { m_condition.clear(); }
    void ClearTechniques() { m_techniques.clear(); }

    // The first technique whose passes the device validates; a shared empty
    // technique when none does.
    Technique* FindValidTechnique();

    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    const std::string& GetFileName() const { return m_fileName; }
    void SetFileName(const std::string& name) { m_fileName = name; }
    bool IsMeta() const { return m_isMeta; }
    bool IsCompiled() const { return m_compiled; }
    void ClearCompiled() { m_compiled = false; }
    CLuaMetaText& GetMetaText() { return m_metaText; }
    const CLuaMetaText& GetMetaText() const { return m_metaText; }
    int GetTechniqueCount() const { return (int)m_techniques.size(); }
    Technique* GetTechnique(int index)
    {
        return index >= 0 && index < GetTechniqueCount() ? &m_techniques[index] : nullptr;
    }

    // Meta effects. SetMetaText returns true when the text holds Lua blocks;
    // the name and condition then come from the text's one-line static blocks.
    bool SetMetaText(const char* text, size_t length);
    void ReadMetaBlock(const std::string& blockName);
    // Reads the expanded text as a description.
    void Compile();
    // Reads a description straight from a file on disk.
    bool LoadFile(const std::string& fileName);

private:
    std::vector<Technique> m_techniques;
    std::string m_name;
    std::vector<ConditionEntry> m_condition;
    CLuaMetaText m_metaText;
    bool m_isMeta = false;
    bool m_compiled = false;
    std::string m_fileName;
};

using EffectPtr = std::shared_ptr<Effect>;

// Expands and compiles a meta effect that must not read static variables.
void MakeMetaEffectWithoutStaticVariables(Effect* effect, LuaVariableTable* variables = nullptr);
