#pragma once

#include <windows.h>
#include <d3d9.h>
#include <d3dx9.h>

// Small Direct3D 9 conveniences beside DXUtil: light set-up, texture and shader
// loading, cube-map face views and a trackball rotation.

// A light of the type at (x, y, z) pointing along (x, y, z) normalised, white
// diffuse, range 1000.
void D3DUtil_InitLight(D3DLIGHT9& light, D3DLIGHTTYPE type, float x, float y, float z);

// Loads a managed texture of the file's own size with a full mip chain in the
// given format (D3DFMT_UNKNOWN keeps the file's), counted with the loaded
// textures.
HRESULT D3DUtil_CreateTexture(
        IDirect3DDevice9* device, const char* fileName, IDirect3DTexture9** texture, D3DFORMAT format = D3DFMT_UNKNOWN);

// Makes every texel of level 0 that equals the key (an ARGB colour, converted
// to the texture's format) transparent black. A8R8G8B8, A1R5G5B5 and A4R4G4B4
// only; E_FAIL for other formats.
HRESULT D3DUtil_SetColorKey(IDirect3DTexture9* texture, D3DCOLOR key);

// Sets the matrix transposed into the four vertex-shader constant registers
// from reg: the rows a vertex program's m4x4 multiplies by.
void D3DUtil_SetVertexShaderMatrix(IDirect3DDevice9* device, UINT reg, const D3DXMATRIX& matrix);

// Assembles a vertex shader file and creates the shader.
HRESULT D3DUtil_CreateVertexShader(IDirect3DDevice9* device, const char* fileName, IDirect3DVertexShader9** shader);

// The view from the origin through a cube-map face (D3DCUBEMAP_FACES order).
D3DXMATRIX D3DUtil_GetCubeMapViewMatrix(DWORD face);

// Trackball rotation for a point (sx, sy) in [-1, 1] (y down) against a ball
// of the radius: the rotation that carries the point on the ball to the ball's
// front point (0, 0, radius).
D3DXQUATERNION D3DUtil_GetRotationFromPoint(float sx, float sy, float radius);
// The same for the cursor's position in the window's client area.
D3DXQUATERNION D3DUtil_GetRotationFromCursor(HWND window, float radius = 1.0f);
