// Tuning values that drive single components of a technique's float4 variables, bound to the technique itself or to
// the material that uses it.
#include "Engine/Effect/Technique.h"

#include "Utils/TuningControl/TuningControl.h"

void SetTechniqueVariableComponent(Technique* technique, const std::string& name, int component, float value)
{
    if (!technique || component < 0 || component > 3 || !technique->UsesVariable(name)) return;
    EffectVariablePtr variable = technique->GetVariable(name);
    float v[4];
    for (int i = 0; i < 4; ++i) v[i] = variable->GetVector()[i];
    v[component] = value;
    variable->SetVector(v[0], v[1], v[2], v[3]);
}

void Technique::BindTuningComponents(
        TuningControl* tuning, const std::string& prefix, const ComponentSetter& setter) const
{
    if (!tuning) return;
    for (const auto& entry : m_variables) {
        for (int i = 0; i < 4; ++i) {
            const std::string& parameter = entry.second.parameters[i];
            if (parameter.empty()) continue;
            const std::string name = entry.first;
            tuning->BindValue(prefix + parameter, [setter, name, i](float value) { setter(name, i, value); });
        }
    }
}

// Not run by the player: see "What the player never runs" in the design notes.
void Technique::RegisterTuningValues(TuningControl* tuning, const std::string& prefix)
{
    BindTuningComponents(tuning, prefix, [this](const std::string& name, int component, float value) {
        SetTechniqueVariableComponent(this, name, component, value);
    });
}

void SetMaterialVariableComponent(TechniqueUser* material, const std::string& name, int component, float value)
{
    if (!material) return;
    SetTechniqueVariableComponent(material->GetTechnique(), name, component, value);
}

void Technique::RegisterMaterialTuningValues(
        TechniqueUser* material, TuningControl* tuning, const std::string& prefix) const
{
    BindTuningComponents(tuning, prefix, [material](const std::string& name, int component, float value) {
        SetMaterialVariableComponent(material, name, component, value);
    });
}
