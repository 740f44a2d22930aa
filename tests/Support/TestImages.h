#pragma once

// Image files made by the tests: DDS (DXT1/3/5, one solid colour per mip
// level) and TGA written by hand, the others saved by D3DX.

#include <windows.h>
#include <d3d9.h>
#include <d3dx9.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Graphics/TexMap/TextureSources.h"

namespace TexMapTest {

// A DXT-compressed DDS file; level i is one colour, levelColours[i] (ARGB).
std::string DdsFileBytes(const char* fourCC, uint32_t width, uint32_t height, const std::vector<D3DCOLOR>& levelColours);
// A 32-bit uncompressed TGA, top half one colour and bottom half another.
std::string TgaImage(uint32_t width, uint32_t height, D3DCOLOR top, D3DCOLOR bottom);
// An image saved by D3DX from an A8R8G8B8 surface, top half and bottom half.
std::string SavedImage(IDirect3DDevice9* device, D3DXIMAGE_FILEFORMAT format, uint32_t width, uint32_t height,
        D3DCOLOR top, D3DCOLOR bottom);

inline ImageBlob Blob(const std::string& bytes)
{
    return ImageBlob {bytes.data(), static_cast<uint32_t>(bytes.size())};
}

// The ARGB texel at (x, y) of a texture level or cube face, read through a lock.
D3DCOLOR TexelAt(IDirect3DTexture9* texture, UINT level, UINT x, UINT y);
D3DCOLOR FaceTexelAt(IDirect3DCubeTexture9* cube, D3DCUBEMAP_FACES face, UINT x, UINT y);

} // namespace TexMapTest
