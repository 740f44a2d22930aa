// Environment cube textures by map name, process-wide, so a cube is built once
// however many materials use it. The cache holds a reference on each cube.
#pragma once

#include <windows.h>
#include <d3d9.h>

#include <string>

// The cached cube or null; no reference is added for the caller.
IDirect3DCubeTexture9* FindCubeTexture(const std::string& name);
// Adds the cube under the name with a reference of the cache's own; an
// existing entry is kept.
void AddCubeTexture(const std::string& name, IDirect3DCubeTexture9* cube);
// Drops every entry and its reference (before the device goes).
void ClearCubeTextureCache();
