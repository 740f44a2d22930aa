// Tuning values that drive single components of the float4 variables of the
// technique a material uses at the moment of the change, so tuning keeps
// working after the material has chosen or compiled its effect again.
#include "Scene/Material/Material.h"

#include "Utils/TuningControl/TuningControl.h"

void SetMaterialVariableComponent(Material* material, const std::string& name, int component, float value)
{
    if (!material) return;
    SetTechniqueVariableComponent(material->GetTechnique(), name, component, value);
}

void Technique::RegisterMaterialTuningValues(Material* material, TuningControl* tuning, const std::string& prefix)
{
    if (!tuning) return;
    for (const auto& entry : GetVariables()) {
        for (int i = 0; i < 4; ++i) {
            const std::string& parameter = entry.second.parameters[i];
            if (parameter.empty()) continue;
            const std::string name = entry.first;
            tuning->BindValue(prefix + parameter,
                    [material, name, i](float value) { SetMaterialVariableComponent(material, name, i, value); });
        }
    }
}

void Material::RegisterTuningValues(TuningControl* tuning, const std::string& prefix)
{
    if (IsDirty()) UpdateEffect();
    MaterialEffect& effect = GetMaterialEffect();
    if (effect.IsValid() && effect.GetSelectedTechnique())
        effect.GetSelectedTechnique()->RegisterMaterialTuningValues(this, tuning, prefix);
}
