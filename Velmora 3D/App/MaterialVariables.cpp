// Effect variables of a material set by name.
#include "App/MaterialVariables.h"

#include "Engine/Effect/EffectVariable.h"
#include "Engine/Effect/Technique.h"
#include "Scene/Material/Material.h"
#include "Graphics/TexMap/Map.h"

namespace {

// The technique that holds the variable, or null.
Technique* TechniqueWith(Material* material, const std::string& name, bool ambient)
{
    if (!material) return nullptr;
    // Pending changes are applied before the validity test and the technique lookup, so both see
    // the effect that matches the material's current state.
    if (material->IsDirty()) material->UpdateEffect();
    if (!material->GetMaterialEffect().IsValid()) return nullptr;
    Technique* technique = ambient ? material->GetAmbientTechnique() : material->GetTechnique();
    // Names the technique does not declare stop here, so callers need only test for null before
    // they set or read the variable.
    if (!technique || technique->GetVariables().count(name) == 0) return nullptr;
    return technique;
}

} // namespace

void SetMaterialVariable(Material* material, const std::string& name, float x, float y, float z, float w)
{
    if (Technique* technique = TechniqueWith(material, name, false)) technique->SetVariableVector(name, x, y, z, w);
}

void SetAmbientMaterialVariable(Material* material, const std::string& name, float x, float y, float z, float w)
{
    if (Technique* technique = TechniqueWith(material, name, true)) technique->SetVariableVector(name, x, y, z, w);
}

void SetMaterialScalar(Material* material, const std::string& name, float x)
{
    // All four components get the value, so 0.5 is stored as (0.5, 0.5, 0.5, 0.5) and
    // GetMaterialScalar reads it back from the first.
    SetMaterialVariable(material, name, x, x, x, x);
}

void SetAmbientMaterialScalar(Material* material, const std::string& name, float x)
{
    SetAmbientMaterialVariable(material, name, x, x, x, x);
}

float GetMaterialScalar(Material* material, const std::string& name)
{
    Technique* technique = TechniqueWith(material, name, false);
    if (!technique) return 0.0f;
    const EffectVariablePtr variable = technique->GetVariable(name);
    // A variable without vector data also reads as 0, so a caller cannot tell a missing value from
    // a stored zero.
    return variable && variable->GetVector() ? variable->GetVector()[0] : 0.0f;
}

void SetDiffuseAlphaScroll(Material* material, float u, float v)
{
    if (!material) return;
    TextureTransformAnimation scroll;
    scroll.x = u;
    scroll.y = v;
    // The scroll is set on the map itself, with no technique variable involved; u = 0.1 moves it
    // one texture width in ten seconds.
    material->GetMaterialEffect().GetDiffuseAlphaMap()->SetTransformAnimation(scroll, 0.0f);
}
