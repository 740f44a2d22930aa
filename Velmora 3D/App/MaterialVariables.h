// Setters of a material's effect variables by name, on its chosen technique or on its ambient technique. Each brings
// the material's effect up to date first and quietly does nothing when the material has no valid effect or the
// technique has no such variable, so tuning bindings can target variables that only some effects declare.
#pragma once

#include <string>

class Material;

void SetMaterialVariable(Material* material, const std::string& name, float x, float y, float z, float w);
void SetAmbientMaterialVariable(Material* material, const std::string& name, float x, float y, float z, float w);
void SetMaterialScalar(Material* material, const std::string& name, float x);
void SetAmbientMaterialScalar(Material* material, const std::string& name, float x);
// The first component of a vector variable of the chosen technique; 0 when there is none.
float GetMaterialScalar(Material* material, const std::string& name);
// Scrolls the material's DiffuseAlpha map by (u, v) per second from time 0.
void SetDiffuseAlphaScroll(Material* material, float u, float v);
