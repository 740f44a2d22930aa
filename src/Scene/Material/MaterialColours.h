// A whole fixed-function colour block copied into a material.
#pragma once

#include <d3d9.h>

class Material;

// Diffuse, ambient, specular, emissive and power, all at once.
void SetMaterialColours(Material* pMaterial, const D3DMATERIAL9& Colours);
