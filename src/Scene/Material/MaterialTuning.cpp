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

void Technique::RegisterMaterialTuningValues(
        Material* material, TuningControl* tuning, const std::string& prefix) const
{
    BindTuningComponents(tuning, prefix, [material](const std::string& name, int component, float value) {
        SetMaterialVariableComponent(material, name, component, value);
    });
}

void Material::RegisterTuningValues(TuningControl* tuning, const std::string& prefix)
{
    if (IsDirty()) UpdateEffect();
    MaterialEffect& effect = GetMaterialEffect();
    if (effect.IsValid() && effect.GetTechnique())
        effect.GetTechnique()->RegisterMaterialTuningValues(this, tuning, prefix);
}
