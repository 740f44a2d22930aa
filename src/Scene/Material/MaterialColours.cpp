// The colour block setter the scene code composes with tuning values.
#include "Scene/Material/MaterialColours.h"

#include "Scene/Material/Material.h"

void SetMaterialColours(Material* pMaterial, const D3DMATERIAL9& Colours)
{
    pMaterial->SetColors(Colours);
}
