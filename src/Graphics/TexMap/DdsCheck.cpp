// DDS cube-map checks, in 64-bit arithmetic: every number of the header is outside input.
#include "Graphics/TexMap/DdsCheck.h"

#include "Utils/FormatString.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// Judges a DDS cube map by its header and byte count, and returns the reason for refusal as text
// or an empty string. DdsCubeMapFault first makes sure the 128 header bytes are present, because
// the helpers read fixed offsets without checks of their own. Faces, pixel layout and mip count
// are settled next, so that the final sum of level sizes runs on bounded numbers.
const size_t kHeaderBytes = 128; // "DDS " and the 124-byte header
const uint32_t kCubeMap = 0x200;
const uint32_t kAllFaces = 0xFC00;
const uint32_t kFourCCFlag = 0x4;
const uint32_t kPlainFlags = 0x40 | 0x2 | 0x20000; // RGB, alpha only, luminance

// Puts the value together from single bytes, lowest first, so neither alignment nor the host's
// byte order matters.
uint32_t ReadWord(const unsigned char* at)
{
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

struct CubePixelLayout {
    uint32_t blockBytes = 0; // bytes of a 4x4 block, or 0 for a plain format
    uint32_t pixelBytes = 0;
};

// On true one of the two sizes is set and the other stays 0, which is how CubeLevelBytes tells the
// cases apart. A four-character code takes precedence: the bit count is not looked at when that
// flag is set.
bool ReadCubePixelLayout(const unsigned char* header, CubePixelLayout& layout)
{
    const uint32_t flags = ReadWord(header + 80);
    if (flags & kFourCCFlag) {
        const unsigned char* code = header + 84;
        if (std::memcmp(code, "DXT", 3) == 0 && code[3] >= '1' && code[3] <= '5') {
            layout.blockBytes = code[3] == '1' ? 8 : 16;
            return true;
        }
        // The float formats travel as their Direct3D format numbers.
        switch (ReadWord(code)) {
        case 111: layout.pixelBytes = 2; return true; // R16F
        case 112:
        case 114: layout.pixelBytes = 4; return true; // G16R16F, R32F
        case 36:
        case 113:
        case 115: layout.pixelBytes = 8; return true;  // A16B16G16R16 (and F), G32R32F
        case 116: layout.pixelBytes = 16; return true; // A32B32G32R32F
        default: return false;
        }
    }
    if (!(flags & kPlainFlags)) return false;
    const uint32_t bits = ReadWord(header + 88);
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
    layout.pixelBytes = bits / 8;
    return true;
}

// Block formats round a side up to whole blocks: with 8-byte blocks, side 5 gives (5 + 3) / 4 = 2,
// so 2 * 2 * 8 = 32 bytes, and side 1 still takes a full 8.
uint64_t CubeLevelBytes(uint64_t side, const CubePixelLayout& layout)
{
    if (layout.blockBytes) {
        const uint64_t blocks = std::max<uint64_t>(1, (side + 3) / 4);
        return blocks * blocks * layout.blockBytes;
    }
    return side * side * layout.pixelBytes;
}

} // namespace

std::string DdsCubeMapFault(const unsigned char* data, size_t size)
{
    if (!data || size < kHeaderBytes) return FormatString("%u bytes, shorter than a DDS header", unsigned(size));
    if (std::memcmp(data, "DDS ", 4) != 0 || ReadWord(data + 4) != 124) return "no DDS header";
    const uint32_t height = ReadWord(data + 12);
    const uint32_t width = ReadWord(data + 16);
    // The cube bit and the six face bits must be set together, so a cube with some faces left out
    // is refused.
    if ((ReadWord(data + 112) & (kCubeMap | kAllFaces)) != (kCubeMap | kAllFaces)) return "not a cube map of six faces";
    if (width != height || width == 0 || width > kMaxDdsCubeFace)
        return FormatString(
                "faces of %u x %u pixels (square, at most %u)", unsigned(width), unsigned(height), kMaxDdsCubeFace);
    CubePixelLayout layout;
    if (!ReadCubePixelLayout(data, layout)) return "a pixel format that is not read";
    // A count of 0 is taken as a single level.
    uint32_t levels = std::max<uint32_t>(1, ReadWord(data + 28));
    uint32_t mostLevels = 1;
    // Counts the halvings down to 1: a face of 256 pixels has 9 levels at most.
    for (uint32_t side = width; side > 1; side >>= 1) ++mostLevels;
    if (levels > mostLevels)
        return FormatString("%u mip levels, more than faces of %u pixels have", unsigned(levels), unsigned(width));
    uint64_t needed = 0;
    // Width is at most 4096 here and the levels at most 13, so the sum stays far inside 64 bits.
    for (uint64_t side = width; levels > 0; --levels, side = std::max<uint64_t>(1, side / 2))
        needed += CubeLevelBytes(side, layout);
    needed *= 6;
    // The size was checked against the header length at the top, so the subtraction cannot wrap.
    // Surplus bytes after the faces are accepted.
    if (needed > size - kHeaderBytes)
        return FormatString("its header announces %llu bytes of faces, the file holds %llu", (unsigned long long)needed,
                (unsigned long long)(size - kHeaderBytes));
    return std::string();
}
