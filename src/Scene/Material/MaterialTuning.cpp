// The material's tuning values: its technique's values bound to the material, so that an edit reaches the technique
// the material uses at the moment of the change, after it has chosen or compiled its effect again.
#include "Scene/Material/Material.h"

#include "Utils/TuningControl/TuningControl.h"

void Material::RegisterTuningValues(TuningControl* tuning, const std::string& prefix)
{
    if (IsDirty()) UpdateEffect();
    MaterialEffect& effect = GetMaterialEffect();
    if (effect.IsValid() && effect.GetTechnique())
        effect.GetTechnique()->RegisterMaterialTuningValues(this, tuning, prefix);
}
