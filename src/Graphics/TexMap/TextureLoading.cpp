// The shared creation step of the 2-D maps and the loading settings.
#include "Graphics/TexMap/TextureLoading.h"

#include <d3dx9.h>

#include <cstring>

#include "Graphics/ResourceManager.h"
#include "Graphics/TexMap/DdsMipSkip.h"
#include "Utils/DXErrorName.h"
#include "Utils/Log.h"

// Turns image bytes into Direct3D textures and holds the settings that loading uses.
// LoadTextureFromMemory first drops leading mip levels if asked, then creates the texture through
// CreateTextureFromMemory, which calls a replaceable function that goes to the resource manager by
// default. The settings and that function are process-wide, so a change affects later loads and
// not textures already made. Textures should be given back through ReleaseLoadedTexture, which
// also informs the resource manager.
DWORD TextureLoadFilter = D3DX_FILTER_TRIANGLE;
UINT DiffuseMapMipLevels = 1;
UINT DiffuseAlphaMapMipLevels = 1;
UINT AlphaMapMipLevels = 1;
UINT LightMapMipLevels = 1;

namespace {
HRESULT CreateThroughResourceManager(const void* data, UINT size, UINT width, UINT height, UINT mipLevels,
        D3DFORMAT format, DWORD filter, IDirect3DTexture9** out)
{
    return CResourceManager::Instance()->D3DXCreateTextureFromFileInMemoryEx(
            data, size, width, height, mipLevels, format, filter, D3DX_DEFAULT, nullptr, out);
}

TextureFromMemoryFunction CreateFunction = CreateThroughResourceManager;
} // namespace

void SetMapMipLevels(UINT levels)
{
    DiffuseMapMipLevels = levels;
    DiffuseAlphaMapMipLevels = levels;
    AlphaMapMipLevels = levels;
    LightMapMipLevels = levels;
}

// Passing the returned function back in restores the earlier state.
TextureFromMemoryFunction SetTextureFromMemoryFunction(TextureFromMemoryFunction function)
{
    const TextureFromMemoryFunction previous = CreateFunction;
    CreateFunction = function ? function : CreateThroughResourceManager;
    return previous;
}

HRESULT CreateTextureFromMemory(const void* data, UINT size, UINT width, UINT height, UINT mipLevels, D3DFORMAT format,
        DWORD filter, IDirect3DTexture9** out)
{
    *out = nullptr;
    if (!data || size == 0) return D3DXERR_INVALIDDATA;
    const HRESULT hr = CreateFunction(data, size, width, height, mipLevels, format, filter, out);
    // Whatever the creating function left in out is dropped on failure, so callers can rely on the
    // pointer alone.
    if (FAILED(hr)) *out = nullptr;
    return hr;
}

IDirect3DBaseTexture9* LoadTextureFromMemory(
        const ImageBlob& image, const TextureLoadInfo& info, UINT mipLevels, D3DFORMAT format)
{
    DdsImage bytes = {static_cast<const unsigned char*>(image.data), image.size};
    // Declared outside the branch so that it outlives both creation attempts, since bytes may
    // point into it.
    std::vector<unsigned char> skippedCopy;
    if (info.skipLevels != 0) bytes = SkipDdsMipLevels(bytes, info.skipLevels, skippedCopy);

    IDirect3DTexture9* texture = nullptr;
    HRESULT hr = CreateTextureFromMemory(
            bytes.data, bytes.size, info.width, info.height, mipLevels, format, TextureLoadFilter, &texture);
    if (FAILED(hr)) {
        LogPrintf(&MainLog, "Error loading texture %s: %s\n", info.name.c_str(), GetDXErrorName(hr));
        // Tests the requested size, not the image's own, so a request of 0 x 0 is not retried.
        // Both sides are halved: 4096 x 1024 becomes 2048 x 512.
        if (info.width >= 2048 || info.height >= 2048) {
            hr = CreateTextureFromMemory(bytes.data, bytes.size, info.width >> 1, info.height >> 1, mipLevels, format,
                    TextureLoadFilter, &texture);
            LogPrintf(&MainLog, "Trying to load half sized texture: %s\n", FAILED(hr) ? "FAILED" : "SUCCEEDED");
            if (FAILED(hr)) LogPrintf(&MainLog, "Error: %s\n", GetDXErrorName(hr));
        }
    }
    return texture;
}

void ReleaseLoadedTexture(IDirect3DBaseTexture9* texture)
{
    if (!texture) return;
    // The manager is told before the release, while the pointer is still valid. Without an
    // existing manager only the reference is released.
    if (CResourceManager* manager = CResourceManager::Existing()) manager->OnLoadedTextureReleased(texture);
    texture->Release();
}

bool HasExtension(const std::string& name, const char* extension)
{
    const size_t length = strlen(extension);
    // The length test comes first, as the subtraction would wrap for a shorter name. For "a.DDS"
    // and ".dds" the comparison starts at index 1.
    return name.size() >= length && _stricmp(name.c_str() + name.size() - length, extension) == 0;
}

bool IsPlainFileName(const std::string& name)
{
    // The test for ".." matches anywhere, so a name such as "a..b.png" is refused too.
    return !name.empty() && name.find_first_of("\\/:") == std::string::npos && name.find("..") == std::string::npos;
}
