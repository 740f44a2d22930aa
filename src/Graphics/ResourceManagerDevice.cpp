// The device side of CResourceManager: device objects, device reset, creation
// wrappers and the device-memory counters.
#include "Graphics/ResourceManager.h"

#include "Graphics/DeviceMemorySize.h"
#include "Graphics/DeviceObject.h"
#include "Graphics/TexMap/ImageCheck.h"
#include "Utils/CappedFileRead.h"
#include "Utils/DXErrorName.h"
#include "Utils/Log.h"
#include "Utils/WideText.h"

// Device objects are kept in a list so that ResetDevice can have them let go of their resources
// before the device is reset, after which SetDevice rebuilds the caches. The creation wrappers
// share one pattern: refuse without a device, create, and on success add the size to a counter for
// that kind of resource and to the total. Nothing here notices a release by itself, so the owner
// of a resource must call the matching release method to take the same amount off again. Images
// from files are read whole and passed to the in-memory wrappers, which check and count them.
void CResourceManager::RegisterDeviceObject(CDeviceObject* object)
{
    m_deviceObjects.push_back(object);
}

void CResourceManager::UnregisterDeviceObject(CDeviceObject* object)
{
    m_deviceObjects.remove(object);
}

void CResourceManager::ReleaseDeviceObjects()
{
    // An object may take itself out of the list while it is called.
    for (auto it = m_deviceObjects.begin(); it != m_deviceObjects.end();) {
        // Stepping on before the call keeps the iterator valid when the object removes itself. An
        // object must not remove its next neighbour from OnLostDevice, since the iterator already
        // points there.
        CDeviceObject* object = *it++;
        object->OnLostDevice();
    }
}

bool CResourceManager::ResetDevice(D3DPRESENT_PARAMETERS* params)
{
    // Direct3D 9 refuses a Reset while resources in D3DPOOL_DEFAULT are alive, so the objects must
    // release theirs first. They are told even when there is no device, and they stay registered
    // afterwards.
    ReleaseDeviceObjects();
    if (!m_pDevice) return false;
    const HRESULT hr = m_pDevice->Reset(params);
    if (FAILED(hr)) {
        LogPrintf(&MainLog, "FAILED to reset device: %s\n", GetDXErrorName(hr));
        // The calling thread waits half a second, so a caller that retries on false does so about
        // twice a second at most.
        Sleep(500);
        return false;
    }
    // The pointer is the same but the device is back at its defaults, so the bindings are
    // forgotten and the states read again.
    SetDevice(m_pDevice);
    return true;
}

// Bytes may be negative. Counter and total move together: a vertex buffer of 4096 bytes adds 4096
// to both, and its release takes 4096 off both.
void CResourceManager::AddMemory(int64_t& counter, int64_t bytes)
{
    counter += bytes;
    m_usedMemory += bytes;
}

HRESULT CResourceManager::CreateVertexBuffer(
        UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** out)
{
    if (!m_pDevice) return D3DERR_INVALIDCALL;
    const HRESULT hr = m_pDevice->CreateVertexBuffer(length, usage, fvf, pool, out, nullptr);
    if (SUCCEEDED(hr)) AddMemory(m_vertexBufferMemory, int64_t(length));
    return hr;
}

HRESULT CResourceManager::CreateIndexBuffer(
        UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool, IDirect3DIndexBuffer9** out)
{
    if (!m_pDevice) return D3DERR_INVALIDCALL;
    const HRESULT hr = m_pDevice->CreateIndexBuffer(length, usage, format, pool, out, nullptr);
    if (SUCCEEDED(hr)) AddMemory(m_indexBufferMemory, int64_t(length));
    return hr;
}

// The texture has one level and lives in the default pool, so its holder must release it before
// ResetDevice.
HRESULT CResourceManager::CreateRenderTargetTexture(UINT width, UINT height, D3DFORMAT format, IDirect3DTexture9** out)
{
    if (!m_pDevice) return D3DERR_INVALIDCALL;
    const HRESULT hr
            = m_pDevice->CreateTexture(width, height, 1, D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT, out, nullptr);
    if (SUCCEEDED(hr)) AddMemory(m_createdTextureMemory, GetTextureMemorySize(*out));
    return hr;
}

HRESULT CResourceManager::D3DXCreateTexture(UINT width, UINT height, D3DFORMAT format, IDirect3DTexture9** out)
{
    if (!m_pDevice) return D3DERR_INVALIDCALL;
    // The leading :: picks the D3DX function over this method of the same name. D3DX may adjust
    // the size or format to what the device supports, so the memory is measured on the result, not
    // worked out from the arguments.
    const HRESULT hr
            = ::D3DXCreateTexture(m_pDevice, width, height, 1, D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT, out);
    if (SUCCEEDED(hr)) AddMemory(m_createdTextureMemory, GetTextureMemorySize(*out));
    return hr;
}

HRESULT CResourceManager::CreateCubeTexture(IDirect3DCubeTexture9** out)
{
    if (!m_pDevice) return D3DERR_INVALIDCALL;
    // The managed pool lets the cube survive a device reset, unlike the render targets above.
    const HRESULT hr = m_pDevice->CreateCubeTexture(256, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, out, nullptr);
    if (SUCCEEDED(hr)) AddMemory(m_createdTextureMemory, GetTextureMemorySize(*out));
    return hr;
}

HRESULT CResourceManager::D3DXCreateCubeTexture(UINT edge, D3DFORMAT format, IDirect3DCubeTexture9** out)
{
    if (!m_pDevice) return D3DERR_INVALIDCALL;
    const HRESULT hr = ::D3DXCreateCubeTexture(m_pDevice, edge, 1, 0, format, D3DPOOL_MANAGED, out);
    if (SUCCEEDED(hr)) AddMemory(m_createdTextureMemory, GetTextureMemorySize(*out));
    return hr;
}

namespace {

// Every image from memory meets its header check before D3DX reads it, whoever hands it over; the callers that name
// their images check them first and log the name.
bool IsImageSafe(LPCVOID data, UINT length)
{
    // The fault text serves as both verdict and log message: no text means the image passed.
    const std::string fault = ImageFault(static_cast<const unsigned char*>(data), length);
    if (fault.empty()) return true;
    LogPrintf(&MainLog, "Image of %u bytes refused: %s\n", unsigned(length), fault.c_str());
    return false;
}

// An image file read whole, at most kMaxImageFileBytes, for the check above: D3DX reading it by name would decode it
// at whatever size its header asks for.
bool ReadImageFile(LPCSTR path, std::vector<unsigned char>& bytes)
{
    if (!path || !*path) return false;
    // The path is read as UTF-8, not in the ANSI code page that the D3DX functions ending in A
    // would use.
    const std::wstring wide = WideFromUtf8(path);
    uint64_t size = 0;
    const CappedRead read = ReadCappedFile(wide, kMaxImageFileBytes, bytes, &size);
    if (read == CappedRead::Read) return true;
    // A missing file fails quietly; any other failure is logged with its cause. The caller gets
    // false either way.
    if (read != CappedRead::Missing)
        LogPrintf(&MainLog, "Image %s refused: %s\n", path, CappedReadFault(read, size, kMaxImageFileBytes).c_str());
    return false;
}

} // namespace

HRESULT CResourceManager::D3DXCreateTextureFromFileInMemoryEx(LPCVOID data, UINT length, UINT width, UINT height,
        UINT mipLevels, D3DFORMAT format, DWORD filter, DWORD mipFilter, D3DXIMAGE_INFO* info, IDirect3DTexture9** out)
{
    if (!m_pDevice) return D3DERR_INVALIDCALL;
    // The check comes before D3DX sees the bytes, and a refused image leaves the counters
    // untouched.
    if (!IsImageSafe(data, length)) return D3DXERR_INVALIDDATA;
    const HRESULT hr = ::D3DXCreateTextureFromFileInMemoryEx(m_pDevice, data, length, width, height, mipLevels, 0,
            format, D3DPOOL_MANAGED, filter, mipFilter, 0, info, nullptr, out);
    if (SUCCEEDED(hr)) AddMemory(m_loadedTextureMemory, GetTextureMemorySize(*out));
    return hr;
}

HRESULT CResourceManager::D3DXCreateTextureFromFileInMemory(LPCVOID data, UINT length, IDirect3DTexture9** out)
{
    if (!m_pDevice) return D3DERR_INVALIDCALL;
    if (!IsImageSafe(data, length)) return D3DXERR_INVALIDDATA;
    // This short form leaves the choices to D3DX, which builds a full mip chain in the managed
    // pool.
    const HRESULT hr = ::D3DXCreateTextureFromFileInMemory(m_pDevice, data, length, out);
    if (SUCCEEDED(hr)) AddMemory(m_loadedTextureMemory, GetTextureMemorySize(*out));
    return hr;
}

HRESULT CResourceManager::D3DXCreateTextureFromFileExA(LPCSTR path, D3DXIMAGE_INFO* info, IDirect3DTexture9** out)
{
    if (!m_pDevice) return D3DERR_INVALIDCALL;
    std::vector<unsigned char> bytes;
    // A missing file and a refused one give the same error code, so callers cannot tell them apart
    // by the result.
    if (!ReadImageFile(path, bytes)) return D3DXERR_INVALIDDATA;
    // This calls the method above, which also counts the memory; counting here would do it twice.
    // The default sizes round up to powers of two, so a 300 by 200 image becomes a 512 by 256
    // texture, with one level.
    return D3DXCreateTextureFromFileInMemoryEx(bytes.data(), UINT(bytes.size()), D3DX_DEFAULT, D3DX_DEFAULT, 1,
            D3DFMT_UNKNOWN, D3DX_DEFAULT, D3DX_DEFAULT, info, out);
}

HRESULT CResourceManager::D3DXCreateTextureFromFileA(LPCSTR path, IDirect3DTexture9** out)
{
    if (!m_pDevice) return D3DERR_INVALIDCALL;
    std::vector<unsigned char> bytes;
    if (!ReadImageFile(path, bytes)) return D3DXERR_INVALIDDATA;
    return D3DXCreateTextureFromFileInMemory(bytes.data(), UINT(bytes.size()), out);
}

HRESULT CResourceManager::D3DXCreateTextureFromResourceExA(
        LPCSTR resource, D3DXIMAGE_INFO* info, IDirect3DTexture9** out)
{
    if (!m_pDevice) return D3DERR_INVALIDCALL;
    // A null module means the program's own executable; the next method lets the caller name
    // another module.
    const HRESULT hr = ::D3DXCreateTextureFromResourceExA(m_pDevice, nullptr, resource, D3DX_DEFAULT, D3DX_DEFAULT, 1,
            0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, info, nullptr, out);
    if (SUCCEEDED(hr)) AddMemory(m_loadedTextureMemory, GetTextureMemorySize(*out));
    return hr;
}

HRESULT CResourceManager::D3DXCreateTextureFromResourceA(HMODULE module, LPCSTR resource, IDirect3DTexture9** out)
{
    if (!m_pDevice) return D3DERR_INVALIDCALL;
    const HRESULT hr = ::D3DXCreateTextureFromResourceA(m_pDevice, module, resource, out);
    if (SUCCEEDED(hr)) AddMemory(m_loadedTextureMemory, GetTextureMemorySize(*out));
    return hr;
}

HRESULT CResourceManager::CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, IDirect3DSurface9** out)
{
    if (!m_pDevice) return D3DERR_INVALIDCALL;
    // The surface has no multisampling, so it fits only targets without it. TRUE lets the device
    // discard the depth contents when another depth surface is set.
    const HRESULT hr
            = m_pDevice->CreateDepthStencilSurface(width, height, format, D3DMULTISAMPLE_NONE, 0, TRUE, out, nullptr);
    if (SUCCEEDED(hr)) AddMemory(m_createdTextureMemory, GetSurfaceMemorySize(*out));
    return hr;
}

// Counts a texture that the wrappers did not create; one that came from them would be counted
// twice. Other types, such as volume textures, are logged and left out.
void CResourceManager::RegisterTexture(IDirect3DBaseTexture9* texture)
{
    if (!texture) return;
    const D3DRESOURCETYPE type = texture->GetType();
    if (type != D3DRTYPE_TEXTURE && type != D3DRTYPE_CUBETEXTURE) {
        LogPrintf(&MainLog, "CResourceManager: unknown texture type: %u\n", unsigned(type));
        return;
    }
    AddMemory(m_loadedTextureMemory, GetTextureMemorySize(texture));
}

void CResourceManager::OnVertexBufferReleased(UINT length)
{
    // The length must be the one given at creation. It is widened before the minus sign, because
    // negating an unsigned 4096 would give 4294963200.
    AddMemory(m_vertexBufferMemory, -int64_t(length));
}

void CResourceManager::OnIndexBufferReleased(UINT length)
{
    AddMemory(m_indexBufferMemory, -int64_t(length));
}

void CResourceManager::OnLoadedTextureReleased(IDirect3DBaseTexture9* texture)
{
    // The size is asked of the texture itself, so call this before its last Release. Use it for
    // loaded or registered textures and the next method for created ones, or the two counters
    // drift apart.
    AddMemory(m_loadedTextureMemory, -GetTextureMemorySize(texture));
}

void CResourceManager::OnCreatedTextureReleased(IDirect3DBaseTexture9* texture)
{
    AddMemory(m_createdTextureMemory, -GetTextureMemorySize(texture));
}

void CResourceManager::OnDepthStencilSurfaceReleased(IDirect3DSurface9* surface)
{
    AddMemory(m_createdTextureMemory, -GetSurfaceMemorySize(surface));
}

int64_t CResourceManager::GetTextureMemorySize(IDirect3DBaseTexture9* texture)
{
    if (!texture) return 0;
    int64_t bytes = 0;
    D3DSURFACE_DESC desc;
    const DWORD levels = texture->GetLevelCount();
    switch (texture->GetType()) {
    case D3DRTYPE_TEXTURE: {
        IDirect3DTexture9* texture2d = static_cast<IDirect3DTexture9*>(texture);
        // Levels are added one by one: 256, 128 and 64 pixels wide for three levels of a 256
        // texture. A level whose description fails adds nothing.
        for (DWORD level = 0; level < levels; ++level)
            if (SUCCEEDED(texture2d->GetLevelDesc(level, &desc)))
                bytes += GetSurfaceBytes(desc.Width, desc.Height, desc.Format);
        break;
    }
    case D3DRTYPE_CUBETEXTURE: {
        IDirect3DCubeTexture9* cube = static_cast<IDirect3DCubeTexture9*>(texture);
        for (DWORD level = 0; level < levels; ++level)
            if (SUCCEEDED(cube->GetLevelDesc(level, &desc)))
                bytes += GetSurfaceBytes(desc.Width, desc.Height, desc.Format);
        // A level description covers one face, and the six faces are alike.
        bytes *= 6;
        break;
    }
    default: break;
    }
    return bytes;
}

int64_t CResourceManager::GetSurfaceMemorySize(IDirect3DSurface9* surface)
{
    if (!surface) return 0;
    D3DSURFACE_DESC desc;
    if (FAILED(surface->GetDesc(&desc))) return 0;
    return GetSurfaceBytes(desc.Width, desc.Height, desc.Format);
}
