#pragma once

// One way of drawing an effect: a named list of passes and the table of the
// variables its passes use, set by name. Up to four tuning parameter names per
// variable make single components of a float4 variable tuning values.

#include "Engine/Effect/EffectVariable.h"
#include "Engine/Effect/Pass.h"

#include <array>
#include <functional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

class Technique;
class TuningControl;

// What a material is to the tuning values bound to it: the technique it uses at this moment, its effect brought up
// to date first; null when it has none. A console edit reaches that technique, whichever the material has chosen or
// compiled since the values were bound.
class TechniqueUser {
public:
    virtual Technique* GetTechnique() = 0;

protected:
    ~TechniqueUser() = default;
};

class Technique {
public:
    struct VariableEntry {
        EffectVariablePtr variable;
        std::array<std::string, 4> parameters; // empty: no tuning value for that component
    };
    using Callback = std::function<void(Technique&)>;

    Technique() = default;
    Technique(const Technique& other);
    Technique& operator=(const Technique& other);

    void DeclareVariable(const std::string& name, int passIndex, const std::array<std::string, 4>& parameters);
    void DeclareVariable(const std::string& name, int passIndex) { DeclareVariable(name, passIndex, {}); }
    EffectVariablePtr GetVariable(const std::string& name);

    void SetVariableDWORD(const std::string& name, DWORD value);
    void SetVariableVector(const std::string& name, float x, float y, float z, float w);
    void SetVariableMatrix(const std::string& name, const float* sixteen);
    void SetVariableTexture(const std::string& name, IDirect3DBaseTexture9* texture);
    void SetVariableVectorArray(const std::string& name, const float* vectors, unsigned count);
    void SetVariableMatrixArray(const std::string& name, const float* matrices, unsigned count);

    bool UsesVariable(const std::string& name) const { return m_usage.count(name) != 0; }
    bool PassUsesVariable(int passIndex, const std::string& name) const;
    bool NeedsTangents() const;

    void SetCallback(const Callback& callback) { m_callback = callback; }
    // Runs the callback, then applies the pass when the index is in range.
    void BeginPass(int passIndex);
    int GetPassCount() const { return (int)m_passes.size(); }
    const Pass& GetPass(int index) const { return m_passes[index]; }
    void AddPass(const Pass& pass) { m_passes.push_back(pass); }

    void SetName(const std::string& name) { m_name = name; }
    std::string GetName() const { return m_name; }
    const std::string& GetEffectName() const { return m_effectName; }
    void SetEffectName(const std::string& name);
    void Clear();

    void DumpVariables() const;
    // Binds prefix + parameter name as tuning values that set components of
    // the variables; the technique must outlive the bindings.
    void RegisterTuningValues(TuningControl* tuning, const std::string& prefix);
    // The same values bound to the material: a change reaches the technique the material uses at that moment
    // (SetMaterialVariableComponent).
    void RegisterMaterialTuningValues(TechniqueUser* material, TuningControl* tuning, const std::string& prefix) const;
    // Sets one component of a named variable to a tuning value.
    using ComponentSetter = std::function<void(const std::string& variable, int component, float value)>;
    // Binds prefix + each parameter name of the variables as a tuning value handed to the setter, which decides
    // which technique it reaches when the value changes (a material's: the one it uses at that moment).
    void BindTuningComponents(TuningControl* tuning, const std::string& prefix, const ComponentSetter& setter) const;

    const std::unordered_map<std::string, VariableEntry>& GetVariables() const { return m_variables; }

private:
    EffectVariable* FindForSetter(const std::string& name);

    std::vector<Pass> m_passes;
    std::unordered_map<std::string, VariableEntry> m_variables;
    std::unordered_map<std::string, std::set<int>> m_usage;
    std::string m_name;
    std::string m_effectName;
    Callback m_callback;
};

// Sets one component (0 x .. 3 w) of a float4 variable the technique's passes use.
void SetTechniqueVariableComponent(Technique* technique, const std::string& name, int component, float value);
// The same on the technique the material uses now (resolving it first).
void SetMaterialVariableComponent(TechniqueUser* material, const std::string& name, int component, float value);
