// Making and filling the normalization cube map.
#include "Scene/Material/NormalizationCubeMap.h"

#include "Graphics/ResourceManager.h"
#include "Graphics/TextColor.h"
#include "Utils/DXErrorName.h"
#include "Utils/Log.h"

#include <d3dx9math.h>

namespace {

// Builds one cube texture whose texels encode normalized directions, so that a lookup by any
// vector yields that vector at unit length. AcquireNormalizationCubeMap is the usual way in: it
// creates and fills the texture on first use and remembers a failure in g_bFailed, so later calls
// do not try again. g_pCube and g_bFailed are shared by all the functions here without a lock.
// ReleaseNormalizationCubeMap resets both, after which the next acquire starts over.
const UINT kEdge = 256;
IDirect3DCubeTexture9* g_pCube = nullptr;
bool g_bFailed = false;

// Moves -1..1 to 0..1 before packing: -1 becomes 0, 0 becomes 0.5 and 1 stays 1.
BYTE ToByte(float component)
{
    return PackColorChannel(component * 0.5f + 0.5f);
}

// Follows Direct3D's cube face layout, with s growing to the right and t downwards. The face's own
// axis is fixed at 1 or -1, so the vector is never zero and can be normalized.
D3DXVECTOR3 FaceDirection(int face, float s, float t)
{
    switch (face) {
    case D3DCUBEMAP_FACE_POSITIVE_X: return D3DXVECTOR3(1.0f, -t, -s);
    case D3DCUBEMAP_FACE_NEGATIVE_X: return D3DXVECTOR3(-1.0f, -t, s);
    case D3DCUBEMAP_FACE_POSITIVE_Y: return D3DXVECTOR3(s, 1.0f, t);
    case D3DCUBEMAP_FACE_NEGATIVE_Y: return D3DXVECTOR3(s, -1.0f, -t);
    case D3DCUBEMAP_FACE_POSITIVE_Z: return D3DXVECTOR3(s, -t, 1.0f);
    default: return D3DXVECTOR3(-s, -t, -1.0f);
    }
}

} // namespace

bool CreateNormalizationCubeMap()
{
    const HRESULT hr = CResourceManager::Instance()->CreateCubeTexture(&g_pCube);
    if (FAILED(hr)) {
        // The other functions take a non-null g_pCube to mean that the texture exists.
        g_pCube = nullptr;
        LogPrintf(&MainLog, "Failed to create normalization cube map: %s\n", GetDXErrorName(hr));
        return false;
    }
    return true;
}

bool FillNormalizationCubeMap()
{
    if (!g_pCube) return true;
    for (int face = 0; face < 6; ++face) {
        IDirect3DSurface9* surface = nullptr;
        HRESULT hr = g_pCube->GetCubeMapSurface((D3DCUBEMAP_FACES)face, 0, &surface);
        if (FAILED(hr) || !surface) {
            LogPrintf(&MainLog, "Failed to get normalization cube map surface: %s\n", GetDXErrorName(hr));
            return false;
        }
        D3DLOCKED_RECT locked;
        hr = surface->LockRect(&locked, nullptr, 0);
        if (FAILED(hr)) {
            LogPrintf(&MainLog, "Failed to lock normalization cube map surface: %s\n", GetDXErrorName(hr));
            surface->Release();
            return false;
        }
        for (UINT j = 0; j < kEdge; ++j) {
            // Rows are Pitch bytes apart, which may be more than kEdge * 4.
            DWORD* row = reinterpret_cast<DWORD*>(static_cast<BYTE*>(locked.pBits) + (size_t)j * locked.Pitch);
            // The factor 1/256 goes with kEdge, so the two must change together. Index 0 gives -1,
            // 128 gives 0 and 255 gives 0.9921875.
            const float t = j * (1.0f / 256.0f) * 2.0f - 1.0f;
            for (UINT i = 0; i < kEdge; ++i) {
                const float s = i * (1.0f / 256.0f) * 2.0f - 1.0f;
                D3DXVECTOR3 direction = FaceDirection(face, s, t);
                D3DXVec3Normalize(&direction, &direction);
                row[i] = ((DWORD)ToByte(direction.x) << 16) | ((DWORD)ToByte(direction.y) << 8)
                        | (DWORD)ToByte(direction.z);
            }
        }
        surface->UnlockRect();
        surface->Release();
    }
    return true;
}

IDirect3DCubeTexture9* GetNormalizationCubeMap()
{
    return g_pCube;
}

bool IsNormalizationCubeMapFailed()
{
    return g_bFailed;
}

IDirect3DCubeTexture9* AcquireNormalizationCubeMap()
{
    if (g_bFailed) return g_pCube;
    if (!g_pCube) {
        if (!CreateNormalizationCubeMap()) g_bFailed = true;
        // After a failed creation this finds no texture and returns true, so the flag set above
        // stands.
        if (!FillNormalizationCubeMap()) g_bFailed = true;
    }
    return g_pCube;
}

void ReleaseNormalizationCubeMap()
{
    if (g_pCube) {
        // The manager is told while the pointer is still valid, before the reference is given up.
        CResourceManager::Instance()->OnCreatedTextureReleased(g_pCube);
        g_pCube->Release();
        g_pCube = nullptr;
    }
    g_bFailed = false;
}
