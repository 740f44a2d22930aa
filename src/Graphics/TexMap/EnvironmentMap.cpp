// EnvironmentMap: cube assembly from face images, its reference, and the
// transforms for sphere and cube mapping.
#include "Graphics/TexMap/EnvironmentMap.h"

#include "Graphics/ResourceManager.h"
#include "Graphics/TexMap/ActiveCameraView.h"
#include "Graphics/TexMap/CubeTextureCache.h"
#include "Graphics/TexMap/TexMapLimits.h"
#include "Graphics/TexMap/TextureFormatChoice.h"
#include "Graphics/TexMap/TextureLoading.h"
#include "Utils/DXErrorName.h"
#include "Utils/Log.h"
#include "Utils/LogLines.h"

#include <algorithm>

namespace {
// Builds a cube texture from one face image per LoadTexture call, and chooses between cube
// reflection and flat normal mapping by whether m_pCube is set. The first face creates the cube,
// later calls fill it, and face 5 marks it complete and shares it through the cache.
// SetCubeTexture supplies a ready cube instead, after which LoadTexture returns null. The map
// holds one reference on its cube, and m_bCreatedCube tells ReleaseCube whether the resource
// manager must hear of the release too.
const char kEnvironmentMapSourcePath[] = "src/Graphics/TexMap";

// Camera-space reflection vectors into the cube's world orientation.
const D3DXMATRIX& CubeOrientation()
{
    // Computed once, on first use. With row vectors the rotation applies first and then the Z
    // flip, which together swap Y and Z: (x, y, z) turns into (x, z, y), up to rounding.
    static const D3DXMATRIX orientation = [] {
        D3DXMATRIX rotation, scaling;
        D3DXMatrixRotationX(&rotation, -1.5707964f);
        D3DXMatrixScaling(&scaling, 1.0f, 1.0f, -1.0f);
        return D3DXMATRIX(rotation * scaling);
    }();
    return orientation;
}
} // namespace

// The members start from their defaults, so the assignment finds no old cube to release.
EnvironmentMap::EnvironmentMap(const EnvironmentMap& other) : Map()
{
    *this = other;
}

EnvironmentMap& EnvironmentMap::operator=(const EnvironmentMap& other)
{
    if (this == &other) return *this;
    Map::operator=(other);
    // The new reference is taken before the old one is dropped; if both maps hold the same cube,
    // it cannot be destroyed in between. The copy does not count as the cube's creator.
    if (other.m_pCube) other.m_pCube->AddRef();
    ReleaseCube();
    m_pCube = other.m_pCube;
    return *this;
}

EnvironmentMap::~EnvironmentMap()
{
    ReleaseCube();
}

void EnvironmentMap::ReleaseCube()
{
    if (!m_pCube) return;
    if (m_bCreatedCube) {
        // The manager is told while the pointer is still valid, before the Release below. When
        // Existing gives null this step is skipped and the cube is still released.
        if (CResourceManager* manager = CResourceManager::Existing()) manager->OnCreatedTextureReleased(m_pCube);
        m_bCreatedCube = false;
    }
    m_pCube->Release();
    m_pCube = nullptr;
}

void EnvironmentMap::SetCubeTexture(IDirect3DCubeTexture9* cube)
{
    // Taken first, so passing the cube this map already holds cannot destroy it.
    if (cube) cube->AddRef();
    ReleaseCube();
    m_pCube = cube;
    m_bCubeComplete = true;
}

void EnvironmentMap::UpdateTransform()
{
    Map::UpdateTransform();
    if (!m_pCube) {
        // Maps normal components from -1..1 to texture coordinates 0..1, with v running downwards:
        // u = 0.5x + 0.5 and v = 0.5 - 0.5y. The normal (0, 1, 0) lands at (0.5, 0), the middle of
        // the top edge.
        m_transform = D3DXMATRIX(
                0.5f, 0.0f, 0.0f, 0.0f, 0.0f, -0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.5f, 0.5f, 0.0f, 1.0f);
        m_bChanged = true;
        return;
    }
    const D3DXMATRIX* view = GetActiveCameraView();
    // Without a camera, or with a view that has no inverse, the transform stays as the base class
    // left it.
    if (!view) return;
    D3DXMATRIX cameraToWorld;
    if (!D3DXMatrixInverse(&cameraToWorld, nullptr, view)) return;
    // Reflection vectors are directions, so the camera's position must not shift them.
    cameraToWorld._41 = cameraToWorld._42 = cameraToWorld._43 = 0.0f;
    m_transform = cameraToWorld * CubeOrientation();
    m_bChanged = true;
}

DWORD EnvironmentMap::GetTexCoordIndex()
{
    // Has to agree with GetTransformFlags and UpdateTransform: a cube lookup takes three
    // coordinates, the flat picture two. All of them decide by m_pCube.
    return m_pCube ? D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR : D3DTSS_TCI_CAMERASPACENORMAL;
}

DWORD EnvironmentMap::GetTransformFlags()
{
    return m_pCube ? D3DTTFF_COUNT3 : D3DTTFF_COUNT2;
}

IDirect3DBaseTexture9* EnvironmentMap::GetCurrentTexture()
{
    if (m_pCube) return m_pCube;
    return m_frames.empty() ? nullptr : m_frames.front();
}

IDirect3DBaseTexture9* EnvironmentMap::LoadTexture(
        IDirect3DDevice9* device, const ImageBlob& image, const TextureLoadInfo& info)
{
    // Keeps a finished or shared cube from being overwritten, and stops further tries after the
    // cube could not be created.
    if (m_bCubeComplete) return nullptr;
    // With more than six names the first is a flat picture and the rest faces.
    const int plain = info.frameCount > 6 ? 1 : 0;
    const D3DFORMAT format = ChooseOpaqueTextureFormat(device);

    IDirect3DTexture9* flat = nullptr;
    // Frame 0 is the one that yields a flat texture. With up to six names it also goes on to serve
    // as face 0; with more, it returns before the cube is touched.
    if (info.frameIndex == 0) {
        const HRESULT hr = CreateTextureFromMemory(
                image.data, image.size, info.width, info.height, 1, format, TextureLoadFilter, &flat);
        if (FAILED(hr)) {
            LogErrorLine(kEnvironmentMapSourcePath, 1080);
            LogPrintf(&MainLog, "Error creating EnvironmentMap %s: %s\n", info.name.c_str(), GetDXErrorName(hr));
        }
        if (plain) return flat;
    }

    if (!m_pCube) {
        // A cube's six faces take six times a face: its edge stays within what an environment map can afford.
        const HRESULT hr = CResourceManager::Instance()->D3DXCreateCubeTexture(
                std::min<UINT>(info.width, kMaxCubeEdge), format, &m_pCube);
        if (FAILED(hr) || !m_pCube) {
            m_pCube = nullptr;
            LogPrintf(&MainLog, "Warning: Can't create cube environment map!\n");
            // Ends cube building for this map, which then stays on its flat picture.
            m_bCubeComplete = true;
            return flat;
        }
        m_bCreatedCube = true;
    }

    // With seven names, frame 1 is face 0 and frame 6 is face 5. A number outside 0 to 5 becomes
    // an error below instead of a cast to a face that does not exist.
    const int face = info.frameIndex - plain;
    IDirect3DSurface9* surface = nullptr;
    HRESULT hr = face >= 0 && face < 6 ? m_pCube->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>(face), 0, &surface)
                                       : D3DERR_INVALIDCALL;
    if (SUCCEEDED(hr) && (!image.data || image.size == 0)) hr = D3DXERR_INVALIDDATA;
    if (SUCCEEDED(hr))
        hr = D3DXLoadSurfaceFromFileInMemory(
                surface, nullptr, nullptr, image.data, image.size, nullptr, D3DX_DEFAULT, 0, nullptr);
    if (FAILED(hr)) {
        LogErrorLine(kEnvironmentMapSourcePath, 1106);
        LogPrintf(&MainLog, "Error: %s\n", GetDXErrorName(hr));
    }
    if (surface) surface->Release();

    if (face == 5) {
        // Face 5 is taken as the last one, so frames must be loaded in ascending order. The cache
        // adds its own reference, and this map keeps the one it has.
        m_bCubeComplete = true;
        AddCubeTexture(m_name, m_pCube);
    }
    return flat;
}
