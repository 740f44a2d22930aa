// Creating textures from image bytes: the process-wide loading settings, the
// shared creation step of the 2-D maps (with the half-size retry) and the
// release that takes a loaded texture off the device-memory counters.
#pragma once

#include <windows.h>
#include <d3d9.h>

#include <cstdint>
#include <string>

#include "Graphics/TexMap/TextureSources.h"

// D3DX filter of every image load (D3DX_FILTER_TRIANGLE at start); set
// through Map::SetTextureLoadFilter.
extern DWORD TextureLoadFilter;
// Mip levels per map kind; the player sets all four from its settings.
extern UINT DiffuseMapMipLevels;
extern UINT DiffuseAlphaMapMipLevels;
extern UINT AlphaMapMipLevels;
extern UINT LightMapMipLevels;

// Sets the mip levels of every 2-D map kind.
void SetMapMipLevels(UINT levels);

// Creates a managed texture from image file bytes; any bytes are safe to pass
// (a fuzzing entry point). A failed request of 2048 texels or more is tried
// once more at half size. Null, with a log line naming info.name, on failure.
IDirect3DBaseTexture9* LoadTextureFromMemory(
        const ImageBlob& image, const TextureLoadInfo& info, UINT mipLevels, D3DFORMAT format);

// Takes a texture that loading counted off the loaded-texture counter and
// releases the caller's reference.
void ReleaseLoadedTexture(IDirect3DBaseTexture9* texture);

// How a texture is made from image bytes (D3DX through the render-state
// cache's device, counted as loaded). Tests replace it to make D3DX refuse a
// request; null puts the real one back. Returns the previous function.
typedef HRESULT (*TextureFromMemoryFunction)(const void* data, UINT size, UINT width, UINT height, UINT mipLevels,
        D3DFORMAT format, DWORD filter, IDirect3DTexture9** out);
TextureFromMemoryFunction SetTextureFromMemoryFunction(TextureFromMemoryFunction function);
HRESULT CreateTextureFromMemory(const void* data, UINT size, UINT width, UINT height, UINT mipLevels, D3DFORMAT format,
        DWORD filter, IDirect3DTexture9** out);

// The file name ends in the extension (".dds", ".png" ...), case ignored.
bool HasExtension(const std::string& name, const char* extension);
// A name from a scene file is opened inside mounted folders: it must be a
// plain file name, with no folder separator, drive or "..".
bool IsPlainFileName(const std::string& name);
