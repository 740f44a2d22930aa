// The process-wide normalization cube map: every texel holds the unit vector
// of its direction, biased into 0..255 (red x, green y, blue z). Made once,
// managed pool, shared by every material; never tried again after a failure.
#pragma once

#include <windows.h>
#include <d3d9.h>

bool CreateNormalizationCubeMap();
bool FillNormalizationCubeMap();
IDirect3DCubeTexture9* GetNormalizationCubeMap();
// True once making or filling the cube map failed.
bool IsNormalizationCubeMapFailed();
// Makes the cube map unless it exists or failed before; the texture or null.
IDirect3DCubeTexture9* AcquireNormalizationCubeMap();
// Gives the cube map back and forgets a failure (device teardown in tests).
void ReleaseNormalizationCubeMap();
