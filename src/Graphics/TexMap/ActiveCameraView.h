// The view matrix of the camera most recently activated, published by the
// scene each frame for the maps that follow the camera (environment and
// projection). Null until a camera is active.
#pragma once

#include <d3dx9.h>

// The matrix is not copied: it must live until replaced or cleared.
void SetActiveCameraView(const D3DXMATRIX* view);
const D3DXMATRIX* GetActiveCameraView();
