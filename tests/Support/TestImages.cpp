// Test image files written by hand or saved by D3DX.
#include "TestImages.h"

#include <algorithm>
#include <cstring>

namespace TexMapTest {
namespace {
// Overwrites four bytes already in the string, lowest byte first, and never grows it, so at + 3
// must lie inside. A value of 256 is stored as 00 01 00 00.
void Put32(std::string& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

// Grows the string by two bytes, low byte first, as the colour words of a DXT block are stored.
void Append16(std::string& bytes, uint16_t value)
{
    bytes.push_back(static_cast<char>(value & 0xFF));
    bytes.push_back(static_cast<char>(value >> 8));
}

// Keeps the top five bits of red, six of green and five of blue, and drops the alpha. 0xFFFF8000
// gives 31 << 11 | 32 << 5 | 0 = 0xFC00, so a colour with low bits set does not read back exactly.
uint16_t To565(D3DCOLOR c)
{
    return static_cast<uint16_t>(((c >> 19) & 0x1F) << 11 | ((c >> 10) & 0x3F) << 5 | ((c >> 3) & 0x1F));
}

// One 4x4 block of a solid colour (index 0 everywhere picks colour 0).
std::string Block(const char* fourCC, D3DCOLOR c)
{
    std::string block;
    const uint8_t alpha = static_cast<uint8_t>(c >> 24);
    if (strcmp(fourCC, "DXT3") == 0) {
        // DXT3 holds four bits of alpha per texel, two texels to a byte. Alpha 0x80 becomes nibble
        // 8 and the byte 0x88, which decodes to 0x88 rather than 0x80; a test comparing alpha has
        // to allow for it.
        const uint8_t nibble = alpha >> 4;
        block.append(8, static_cast<char>(nibble << 4 | nibble));
    } else if (strcmp(fourCC, "DXT5") == 0) {
        // Both DXT5 alpha end points are equal and the six bytes of indices are zero, so each
        // texel takes the first end point and the alpha keeps its full eight bits.
        block.push_back(static_cast<char>(alpha));
        block.push_back(static_cast<char>(alpha));
        block.append(6, '\0');
    }
    Append16(block, To565(c));
    // The second colour is never picked, as the index bytes that follow are zero. For black in
    // DXT1 both colours are equal, which selects the three-colour mode, but index 0 still means
    // colour 0 there.
    Append16(block, 0);
    block.append(4, '\0');
    return block;
}
} // namespace

std::string DdsFileBytes(const char* fourCC, uint32_t width, uint32_t height, const std::vector<D3DCOLOR>& levelColours)
{
    // Four bytes of magic and a 124-byte header; fields not set below stay zero. Since four
    // characters of fourCC are copied and Block knows alpha for DXT3 and DXT5 only, the name has
    // to be DXT1, DXT3 or DXT5 for the block sizes to agree.
    std::string bytes(128, '\0');
    memcpy(&bytes[0], "DDS ", 4);
    Put32(bytes, 4, 124);
    // Marks the fields filled in here as valid: caps, height, width, pixel format, mip level count
    // and linear size.
    Put32(bytes, 8, 0x1 | 0x2 | 0x4 | 0x1000 | 0x20000 | 0x80000);
    Put32(bytes, 12, height);
    Put32(bytes, 16, width);
    const uint32_t blockBytes = strcmp(fourCC, "DXT1") == 0 ? 8 : 16;
    Put32(bytes, 20, std::max(1u, width / 4) * std::max(1u, height / 4) * blockBytes);
    Put32(bytes, 28, static_cast<uint32_t>(levelColours.size()));
    Put32(bytes, 76, 32);
    Put32(bytes, 80, 0x4);
    memcpy(&bytes[84], fourCC, 4);
    // A texture in every case; the complex and mipmap bits are added only when there is more than
    // one level.
    Put32(bytes, 108, 0x1000 | (levelColours.size() > 1 ? 0x8 | 0x400000 : 0));
    uint32_t w = width, h = height;
    for (D3DCOLOR colour : levelColours) {
        const std::string block = Block(fourCC, colour);
        // A level smaller than 4x4 still takes one whole block, hence the rounding up. An 8x8
        // image with four levels writes 4, 1, 1 and 1 blocks for 8x8, 4x4, 2x2 and 1x1.
        const uint32_t blocks = std::max(1u, (w + 3) / 4) * std::max(1u, (h + 3) / 4);
        for (uint32_t i = 0; i < blocks; ++i) bytes += block;
        w = std::max(1u, w / 2);
        h = std::max(1u, h / 2);
    }
    return bytes;
}

std::string TgaImage(uint32_t width, uint32_t height, D3DCOLOR top, D3DCOLOR bottom)
{
    // The zeroed header already says no image id, no colour map and an origin of 0, so the pixels
    // start right at byte 18. Width and height are 16-bit fields and must not exceed 65535.
    std::string bytes(18, '\0');
    bytes[2] = 2; // uncompressed true colour
    bytes[12] = static_cast<char>(width & 0xFF);
    bytes[13] = static_cast<char>(width >> 8);
    bytes[14] = static_cast<char>(height & 0xFF);
    bytes[15] = static_cast<char>(height >> 8);
    bytes[16] = 32;
    bytes[17] = 0x28; // 8 alpha bits, first row at the top
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            // With an odd height the middle row belongs to the bottom half: of 5 rows, 0 and 1 are
            // top and 2 to 4 bottom.
            const D3DCOLOR c = y < height / 2 ? top : bottom;
            for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>(c >> (8 * i))); // B, G, R, A
        }
    return bytes;
}

std::string SavedImage(IDirect3DDevice9* device, D3DXIMAGE_FILEFORMAT format, uint32_t width, uint32_t height,
        D3DCOLOR top, D3DCOLOR bottom)
{
    // Stays empty when the surface, the lock or the save fails, so a caller tells failure by an
    // empty string.
    std::string bytes;
    IDirect3DSurface9* surface = nullptr;
    if (FAILED(device->CreateOffscreenPlainSurface(
                width, height, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &surface, nullptr)))
        return bytes;
    D3DLOCKED_RECT locked;
    if (SUCCEEDED(surface->LockRect(&locked, nullptr, 0))) {
        for (uint32_t y = 0; y < height; ++y) {
            // Pitch counts bytes and may be larger than width * 4, so the row is found on a byte
            // pointer before the cast.
            D3DCOLOR* row = reinterpret_cast<D3DCOLOR*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch);
            for (uint32_t x = 0; x < width; ++x) row[x] = y < height / 2 ? top : bottom;
        }
        surface->UnlockRect();
        ID3DXBuffer* buffer = nullptr;
        if (SUCCEEDED(D3DXSaveSurfaceToFileInMemory(&buffer, format, surface, nullptr, nullptr))) {
            // Copied out while the D3DX buffer is still held; its memory goes with the Release
            // below.
            bytes.assign(static_cast<const char*>(buffer->GetBufferPointer()), buffer->GetBufferSize());
            buffer->Release();
        }
    }
    surface->Release();
    return bytes;
}

// Returns 0 when a step of the conversion fails, which looks the same as a transparent black
// texel. The coordinates are not checked against the level's size.
D3DCOLOR TexelAt(IDirect3DTexture9* texture, UINT level, UINT x, UINT y)
{
    D3DSURFACE_DESC desc;
    texture->GetLevelDesc(level, &desc);
    IDirect3DSurface9* surface = nullptr;
    texture->GetSurfaceLevel(level, &surface);
    // Read through a conversion to A8R8G8B8 so every format reads alike.
    IDirect3DDevice9* device = nullptr;
    // GetDevice and GetSurfaceLevel each add a reference, which the releases at the end give back;
    // a missed one would keep the device or texture alive after the test.
    texture->GetDevice(&device);
    IDirect3DSurface9* plain = nullptr;
    D3DCOLOR texel = 0;
    if (device
            && SUCCEEDED(device->CreateOffscreenPlainSurface(
                    desc.Width, desc.Height, D3DFMT_A8R8G8B8, D3DPOOL_SCRATCH, &plain, nullptr))
            && SUCCEEDED(D3DXLoadSurfaceFromSurface(
                    plain, nullptr, nullptr, surface, nullptr, nullptr, D3DX_FILTER_POINT, 0))) {
        D3DLOCKED_RECT locked;
        if (SUCCEEDED(plain->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
            texel = reinterpret_cast<const D3DCOLOR*>(static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch)[x];
            plain->UnlockRect();
        }
    }
    if (plain) plain->Release();
    if (device) device->Release();
    surface->Release();
    return texel;
}

// Unlike TexelAt, locks the face's top level directly without converting. A format other than
// X8R8G8B8, or a face that cannot be locked, gives 0. The top byte of an X8 texel carries no
// alpha, so compare only the colour bits.
D3DCOLOR FaceTexelAt(IDirect3DCubeTexture9* cube, D3DCUBEMAP_FACES face, UINT x, UINT y)
{
    IDirect3DSurface9* surface = nullptr;
    D3DCOLOR texel = 0;
    if (FAILED(cube->GetCubeMapSurface(face, 0, &surface))) return texel;
    D3DLOCKED_RECT locked;
    D3DSURFACE_DESC desc;
    surface->GetDesc(&desc);
    if (desc.Format == D3DFMT_X8R8G8B8 && SUCCEEDED(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
        texel = reinterpret_cast<const D3DCOLOR*>(static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch)[x];
        surface->UnlockRect();
    }
    surface->Release();
    return texel;
}

} // namespace TexMapTest
