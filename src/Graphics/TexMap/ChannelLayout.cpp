// Channel layouts, luminance alpha and the diffuse-into-alpha merge.
#include "Graphics/TexMap/ChannelLayout.h"

#include "Utils/Log.h"
#include "Utils/LogLines.h"

namespace {
// Describes uncompressed texel formats as masks and shifts, then uses them to rewrite texture bits
// in place on locked mip levels. GetChannelLayout supplies the layout; the two texture passes read
// a texel as a 16 or 32-bit integer, take its channels out with Channel and store the result
// through WriteTexelBits. A layout of zero bits ends either pass with a log line, and levels
// finished before that keep their changes. 8-bit layouts are left as they are, since they hold no
// colour.
const char SourcePath[] = "src/Graphics/TexMap";

uint32_t Channel(uint32_t texel, uint32_t mask, uint32_t shift)
{
    return (texel & mask) >> shift;
}

// A depth other than 32 is read as 16 bits, so callers must turn away 8-bit layouts first. x
// counts texels, not bytes.
uint32_t ReadTexelBits(const unsigned char* row, unsigned x, uint32_t bits)
{
    if (bits == 32) return reinterpret_cast<const uint32_t*>(row)[x];
    return reinterpret_cast<const uint16_t*>(row)[x];
}

void WriteTexelBits(unsigned char* row, unsigned x, uint32_t bits, uint32_t texel)
{
    if (bits == 32)
        reinterpret_cast<uint32_t*>(row)[x] = texel;
    else
        reinterpret_cast<uint16_t*>(row)[x] = static_cast<uint16_t>(texel);
}

// A channel's value scaled to 0-255, so formats of every depth share one
// brightness scale.
uint32_t To8Bit(uint32_t value, uint32_t mask, uint32_t shift)
{
    const uint32_t largest = mask >> shift;
    // A format without the channel has mask 0, and the test keeps the division off zero. In a
    // 5-bit field 16 becomes 16 * 255 / 31 = 131, and 31 becomes 255.
    return largest == 0 ? 0 : value * 255 / largest;
}
} // namespace

bool ChannelLayout::operator==(const ChannelLayout& other) const
{
    return bitsPerTexel == other.bitsPerTexel && alphaMask == other.alphaMask && redMask == other.redMask
            && greenMask == other.greenMask && blueMask == other.blueMask;
}

ChannelLayout GetChannelLayout(D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_A8R8G8B8:
    // Both formats share one layout, so the unused top byte of X8R8G8B8 is treated as alpha and
    // the two compare as equal in CombineDiffuseAndAlpha.
    case D3DFMT_X8R8G8B8: return {32, 0xFF000000u, 24, 0x00FF0000u, 16, 0x0000FF00u, 8, 0x000000FFu, 0};
    case D3DFMT_R5G6B5: return {16, 0, 0, 0xF800, 11, 0x07E0, 5, 0x001F, 0};
    case D3DFMT_X1R5G5B5: return {16, 0, 0, 0x7C00, 10, 0x03E0, 5, 0x001F, 0};
    case D3DFMT_A4R4G4B4: return {16, 0xF000, 12, 0x0F00, 8, 0x00F0, 4, 0x000F, 0};
    case D3DFMT_A8: return {8, 0x00FF, 0, 0, 0, 0, 0, 0, 0};
    case D3DFMT_A8R3G3B2: return {16, 0xFF00, 8, 0x00E0, 5, 0x001C, 2, 0x0003, 0};
    default: return {0, 0, 0, 0, 0, 0, 0, 0, 0};
    }
}

void LuminanceToAlpha(IDirect3DTexture9* texture, bool threshold)
{
    if (!texture) return;
    const DWORD levels = texture->GetLevelCount();
    for (DWORD level = 0; level < levels; ++level) {
        D3DSURFACE_DESC desc;
        if (FAILED(texture->GetLevelDesc(level, &desc))) continue;
        const ChannelLayout layout = GetChannelLayout(desc.Format);
        if (layout.bitsPerTexel == 0) {
            LogErrorLine(SourcePath, 482);
            // Returning here is fine for the lock count: this level is not locked yet and earlier
            // ones were unlocked at the end of their turn.
            return;
        }
        D3DLOCKED_RECT locked;
        if (FAILED(texture->LockRect(level, &locked, nullptr, 0))) {
            LogErrorLine(SourcePath, 540);
            continue;
        }
        const uint32_t alphaLargest = layout.alphaMask >> layout.alphaShift;
        // An A8 row would be overrun if read as 16-bit texels, and a format with alpha mask 0 has
        // nowhere to put the result. Both skip the loops but still reach the unlock below.
        if (layout.bitsPerTexel != 8 && alphaLargest != 0) {
            for (UINT y = 0; y < desc.Height; ++y) {
                // Rows are found by Pitch, which may be larger than the width times the texel
                // size.
                unsigned char* row = static_cast<unsigned char*>(locked.pBits) + size_t(y) * locked.Pitch;
                for (UINT x = 0; x < desc.Width; ++x) {
                    const uint32_t texel = ReadTexelBits(row, x, layout.bitsPerTexel);
                    // The plain average of the three channels on the 0-255 scale. The A4R4G4B4
                    // texel 0xF840 has red 8, green 4 and blue 0, which scale to 136, 68 and 0, so
                    // lum is 204 / 3 = 68.
                    const uint32_t lum
                            = (To8Bit(Channel(texel, layout.redMask, layout.redShift), layout.redMask, layout.redShift)
                                      + To8Bit(Channel(texel, layout.greenMask, layout.greenShift), layout.greenMask,
                                              layout.greenShift)
                                      + To8Bit(Channel(texel, layout.blueMask, layout.blueShift), layout.blueMask,
                                              layout.blueShift))
                            / 3;
                    // For lum 68 and a 4-bit field this gives 68 * 15 / 255 = 4, turning 0xF840
                    // into 0x4840; with the threshold it would be 15. One 4-bit channel at 1
                    // scales to 17, and 17 / 3 = 5 already counts as not black.
                    const uint32_t alpha = threshold ? (lum < 5 ? 0 : alphaLargest) : lum * alphaLargest / 255;
                    // The old alpha bits are cleared before the new ones go in; the colour bits
                    // stay untouched.
                    WriteTexelBits(row, x, layout.bitsPerTexel,
                            (texel & ~layout.alphaMask) | ((alpha << layout.alphaShift) & layout.alphaMask));
                }
            }
        }
        texture->UnlockRect(level);
    }
}

void CombineDiffuseAndAlpha(const std::string& diffuseName, const std::string& alphaName,
        IDirect3DTexture9* alphaTexture, IDirect3DTexture9* diffuseTexture)
{
    if (!alphaTexture || !diffuseTexture) return;
    // The diffuse texture sets the number of levels. An alpha texture with fewer fails
    // GetLevelDesc at the first one it lacks, which ends the merge with the size message; extra
    // alpha levels are not touched.
    const DWORD levels = diffuseTexture->GetLevelCount();
    for (DWORD level = 0; level < levels; ++level) {
        D3DSURFACE_DESC diffuseDesc, alphaDesc;
        if (FAILED(diffuseTexture->GetLevelDesc(level, &diffuseDesc))
                || FAILED(alphaTexture->GetLevelDesc(level, &alphaDesc)) || diffuseDesc.Width != alphaDesc.Width
                || diffuseDesc.Height != alphaDesc.Height) {
            LogPrintf(&MainLog, "Error: Diffuse and alpha surfaces has not equal size!\n");
            LogPrintf(&MainLog, "\tAlpha: %s\n", alphaName.c_str());
            LogPrintf(&MainLog, "\tDiffuse: %s\n", diffuseName.c_str());
            return;
        }
        const ChannelLayout ld = GetChannelLayout(diffuseDesc.Format);
        if (ld.bitsPerTexel == 0) {
            LogErrorLine(SourcePath, 573);
            return;
        }
        const ChannelLayout la = GetChannelLayout(alphaDesc.Format);
        if (la.bitsPerTexel == 0) {
            LogErrorLine(SourcePath, 580);
            return;
        }
        // The 8-bit A8 layout has no colour to take or give.
        if (ld.bitsPerTexel == 8 || la.bitsPerTexel == 8) return;

        D3DLOCKED_RECT d, a;
        if (FAILED(diffuseTexture->LockRect(level, &d, nullptr, 0))) {
            LogErrorLine(SourcePath, 694);
            continue;
        }
        if (FAILED(alphaTexture->LockRect(level, &a, nullptr, 0))) {
            // The diffuse level is already locked at this point and must be released before moving
            // on to the next.
            diffuseTexture->UnlockRect(level);
            continue;
        }
        // Equal layouts let the merge copy whole bit fields, with no unpacking or rounding.
        const bool same = ld == la;
        // Each factor maps the diffuse field's largest value to the alpha texture's. From 5 to 8
        // bits it is 255 / 31, so 16 becomes 131 after truncation. The divisors are not zero,
        // because the layouts that get here have all three colour fields.
        const float toRed = 1.0f / float(ld.redMask >> ld.redShift) * float(la.redMask >> la.redShift);
        const float toGreen = 1.0f / float(ld.greenMask >> ld.greenShift) * float(la.greenMask >> la.greenShift);
        const float toBlue = 1.0f / float(ld.blueMask >> ld.blueShift) * float(la.blueMask >> la.blueShift);
        for (UINT y = 0; y < alphaDesc.Height; ++y) {
            const unsigned char* dRow = static_cast<const unsigned char*>(d.pBits) + size_t(y) * d.Pitch;
            unsigned char* aRow = static_cast<unsigned char*>(a.pBits) + size_t(y) * a.Pitch;
            for (UINT x = 0; x < alphaDesc.Width; ++x) {
                const uint32_t dt = ReadTexelBits(dRow, x, ld.bitsPerTexel);
                const uint32_t at = ReadTexelBits(aRow, x, la.bitsPerTexel);
                uint32_t merged;
                if (same) {
                    // Where the shared layout has no alpha field, the mask is 0 and the diffuse
                    // texel is taken whole.
                    merged = (at & la.alphaMask) | (dt & ~la.alphaMask);
                } else {
                    const uint32_t r = uint32_t(float(Channel(dt, ld.redMask, ld.redShift)) * toRed);
                    const uint32_t g = uint32_t(float(Channel(dt, ld.greenMask, ld.greenShift)) * toGreen);
                    const uint32_t b = uint32_t(float(Channel(dt, ld.blueMask, ld.blueShift)) * toBlue);
                    // Masking after the shift keeps a channel from spilling into its neighbour.
                    // Bits that belong to no field, such as the top bit of X1R5G5B5, come out as
                    // zero.
                    merged = ((r << la.redShift) & la.redMask) | ((g << la.greenShift) & la.greenMask)
                            | ((b << la.blueShift) & la.blueMask) | (at & la.alphaMask);
                }
                WriteTexelBits(aRow, x, la.bitsPerTexel, merged);
            }
        }
        alphaTexture->UnlockRect(level);
        diffuseTexture->UnlockRect(level);
    }
}
