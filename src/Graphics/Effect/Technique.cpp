// Techniques: the variable table, setters by name, pass start and deep copies.
#include "Engine/Effect/Technique.h"

#include "Utils/Log.h"

// A technique owns a table of named variables and the passes that use them. Callers set variables
// by name and then call BeginPass, which runs the callback and applies the pass with the current
// values. Because passes hold pointers into the table, copying a technique must duplicate the
// variables and redirect the copied passes to them. A separate usage table records which pass
// declared which variable.
Technique::Technique(const Technique& other)
{
    *this = other;
}

Technique& Technique::operator=(const Technique& other)
{
    // Needed because clearing m_variables below would otherwise empty the source as well.
    if (this == &other) return *this;
    m_passes = other.m_passes;
    m_name = other.m_name;
    m_effectName = other.m_effectName;
    m_callback = other.m_callback;
    m_usage = other.m_usage;
    m_variables.clear();
    std::unordered_map<std::string, EffectVariablePtr> table;
    for (const auto& entry : other.m_variables) {
        VariableEntry copy;
        if (entry.second.variable) {
            // A new object per variable, so setting one on the copy leaves the original alone.
            copy.variable = std::make_shared<EffectVariable>(*entry.second.variable);
            table[entry.first] = copy.variable;
        }
        copy.parameters = entry.second.parameters;
        m_variables[entry.first] = copy;
    }
    // Runs after the table is complete; until then the copied passes still point at the other
    // technique's variables.
    for (Pass& pass : m_passes) pass.RebindVariables(table);
    return *this;
}

// The first declaration fixes the parameters, and later ones only add their pass. Declared in
// passes 0 and 2, a variable is reported by PassUsesVariable for those two and not for 1.
void Technique::DeclareVariable(const std::string& name, int passIndex, const std::array<std::string, 4>& parameters)
{
    auto found = m_variables.find(name);
    if (found == m_variables.end())
        m_variables[name] = VariableEntry {std::make_shared<EffectVariable>(name, m_effectName), parameters};
    m_usage[name].insert(passIndex);
}

// Creates a missing variable with empty parameters, unlike the setters, which only log it. It adds
// no usage, so PassUsesVariable doesn't learn of it.
EffectVariablePtr Technique::GetVariable(const std::string& name)
{
    VariableEntry& entry = m_variables[name];
    if (!entry.variable) entry.variable = std::make_shared<EffectVariable>(name, m_effectName);
    return entry.variable;
}

// Null tells the setters to do nothing, so a wrong name costs a log line and no more.
EffectVariable* Technique::FindForSetter(const std::string& name)
{
    auto found = m_variables.find(name);
    if (found == m_variables.end() || !found->second.variable) {
        LogPrintf(&MainLog, "Error: Can't find variable \"%s\" in effect \"%s\"\n", name.c_str(), m_effectName.c_str());
        return nullptr;
    }
    return found->second.variable.get();
}

void Technique::SetVariableDWORD(const std::string& name, DWORD value)
{
    if (EffectVariable* v = FindForSetter(name)) v->SetDWORD(value);
}

void Technique::SetVariableVector(const std::string& name, float x, float y, float z, float w)
{
    if (EffectVariable* v = FindForSetter(name)) v->SetVector(x, y, z, w);
}

void Technique::SetVariableMatrix(const std::string& name, const float* sixteen)
{
    if (EffectVariable* v = FindForSetter(name)) v->SetMatrix(sixteen);
}

void Technique::SetVariableTexture(const std::string& name, IDirect3DBaseTexture9* texture)
{
    if (EffectVariable* v = FindForSetter(name)) v->SetTexture(texture);
}

// The floats are referenced, not copied, and must stay in place until the pass has been applied;
// the same goes for matrix arrays.
void Technique::SetVariableVectorArray(const std::string& name, const float* vectors, unsigned count)
{
    if (EffectVariable* v = FindForSetter(name)) v->SetVectorArray(vectors, count);
}

void Technique::SetVariableMatrixArray(const std::string& name, const float* matrices, unsigned count)
{
    if (EffectVariable* v = FindForSetter(name)) v->SetMatrixArray(matrices, count);
}

bool Technique::PassUsesVariable(int passIndex, const std::string& name) const
{
    auto found = m_usage.find(name);
    return found != m_usage.end() && found->second.count(passIndex) != 0;
}

bool Technique::NeedsTangents() const
{
    for (const Pass& pass : m_passes)
        if (pass.NeedsTangents()) return true;
    return false;
}

void Technique::BeginPass(int passIndex)
{
    // Before Apply, so that variables set by the callback reach the device in this same pass. It
    // also runs when the index is out of range, and then nothing is applied.
    if (m_callback) m_callback(*this);
    if (passIndex >= 0 && passIndex < GetPassCount()) m_passes[passIndex].Apply();
}

// Each variable carries its own copy of the effect name for error messages, so existing ones are
// updated along with the name for later ones.
void Technique::SetEffectName(const std::string& name)
{
    m_effectName = name;
    for (auto& entry : m_variables)
        if (entry.second.variable) entry.second.variable->SetEffectName(name);
}

// The effect name and the callback are kept, so the technique can be filled again under the same
// effect.
void Technique::Clear()
{
    m_name.clear();
    m_passes.clear();
    m_variables.clear();
    m_usage.clear();
}

void Technique::DumpVariables() const
{
    LogPrintf(&MainLog, "Variables========================= \n");
    for (const auto& entry : m_variables) {
        LogPrintf(&MainLog, ">>> %s >>>", entry.first.c_str());
        // An entry without a variable is listed by name alone.
        if (entry.second.variable) entry.second.variable->Dump();
        LogPrintf(&MainLog, "\n");
    }
    LogPrintf(&MainLog, "================================== \n");
}
