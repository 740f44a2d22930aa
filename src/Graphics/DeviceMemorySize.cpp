/*
 * Turns a surface's size and format into a byte count: block-compressed formats are worked out
 * directly, the rest go through the per-pixel table.
 */
#include "Graphics/DeviceMemorySize.h"

int GetFormatBytesPerPixel(D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_D24S8:
    case D3DFMT_D24X8: return 4;
    case D3DFMT_R5G6B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4: return 2;
    default: return 0;
    }
}

int GetSurfaceBytes(UINT width, UINT height, D3DFORMAT format)
{
    switch (format) {
    // 64x64 gives 4096 / 16 = 256 blocks, 2048 bytes.
    case D3DFMT_DXT1: return int(width * height / 16 * 8);
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
    case D3DFMT_DXT4:
    case D3DFMT_DXT5: return int(width * height);
    default: return int(width * height) * GetFormatBytesPerPixel(format);
    }
}
