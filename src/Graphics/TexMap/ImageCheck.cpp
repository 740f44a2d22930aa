// Image header checks, in 64-bit arithmetic: every number of a header is outside input.
#include "Graphics/TexMap/ImageCheck.h"

#include "Utils/ByteOrder.h"
#include "Utils/FormatString.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

const size_t kDdsHeaderBytes = 128; // "DDS " and the 124-byte header
const uint32_t kDepthFlag = 0x800000;
const uint32_t kCubeMap = 0x200;
const uint32_t kAllFaces = 0xFC00;
const uint32_t kVolume = 0x200000;
const uint32_t kFourCCFlag = 0x4;
const uint32_t kPlainFlags = 0x40 | 0x2 | 0x20000 | 0x80000; // RGB, alpha only, luminance, bump (du/dv)

struct PixelLayout {
    uint32_t blockBytes = 0; // bytes of a 4x4 block, or 0 for a plain format
    uint32_t pixelBytes = 0;
};

bool ReadPixelLayout(const unsigned char* header, PixelLayout& layout)
{
    const uint32_t flags = ReadLittleEndian32(header + 80);
    if (flags & kFourCCFlag) {
        const unsigned char* code = header + 84;
        if (std::memcmp(code, "DXT", 3) == 0 && code[3] >= '1' && code[3] <= '5') {
            layout.blockBytes = code[3] == '1' ? 8 : 16;
            return true;
        }
        // The float formats travel as their Direct3D format numbers.
        switch (ReadLittleEndian32(code)) {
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
    const uint32_t bits = ReadLittleEndian32(header + 88);
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
    layout.pixelBytes = bits / 8;
    return true;
}

uint64_t LevelBytes(uint64_t width, uint64_t height, const PixelLayout& layout)
{
    if (layout.blockBytes)
        return std::max<uint64_t>(1, (width + 3) / 4) * std::max<uint64_t>(1, (height + 3) / 4) * layout.blockBytes;
    return width * height * layout.pixelBytes;
}

std::string EdgeFault(unsigned width, unsigned height)
{
    if (width == 0 || height == 0) return FormatString("an image of %u x %u pixels", width, height);
    if (width > kMaxImageEdge || height > kMaxImageEdge)
        return FormatString("an image of %u x %u pixels, more than %u on a side", width, height, kMaxImageEdge);
    return std::string();
}

std::string DdsFault(const unsigned char* data, size_t size, ImageFacts& facts)
{
    if (size < kDdsHeaderBytes) return FormatString("%u bytes, shorter than a DDS header", unsigned(size));
    if (ReadLittleEndian32(data + 4) != 124) return "no DDS header";
    facts.height = ReadLittleEndian32(data + 12);
    facts.width = ReadLittleEndian32(data + 16);
    const uint32_t caps2 = ReadLittleEndian32(data + 112);
    facts.cube = (caps2 & kCubeMap) != 0;
    const bool volume = (caps2 & kVolume) && (ReadLittleEndian32(data + 8) & kDepthFlag);
    const uint32_t depth = volume ? ReadLittleEndian32(data + 24) : 1;
    std::string fault = EdgeFault(facts.width, facts.height);
    if (!fault.empty()) return fault;
    if (depth == 0 || depth > kMaxImageEdge) return FormatString("a volume of depth %u", unsigned(depth));
    uint32_t faces = 1;
    if (facts.cube) {
        faces = 0;
        for (uint32_t bit = kAllFaces & caps2; bit; bit &= bit - 1) ++faces;
        if (faces == 0) return "a cube map of no face";
    }
    PixelLayout layout;
    if (!ReadPixelLayout(data, layout)) return "a pixel format that is not read";
    uint32_t levels = std::max<uint32_t>(1, ReadLittleEndian32(data + 28));
    uint32_t mostLevels = 1;
    for (uint32_t side = std::max(std::max(facts.width, facts.height), depth); side > 1; side >>= 1) ++mostLevels;
    if (levels > mostLevels)
        return FormatString("%u mip levels, more than an image of %u x %u pixels has", unsigned(levels),
                facts.width, facts.height);
    uint64_t needed = 0;
    uint64_t width = facts.width, height = facts.height, layers = depth;
    for (; levels > 0; --levels) {
        needed += LevelBytes(width, height, layout) * layers;
        width = std::max<uint64_t>(1, width / 2);
        height = std::max<uint64_t>(1, height / 2);
        layers = std::max<uint64_t>(1, layers / 2);
    }
    needed *= faces;
    if (needed > size - kDdsHeaderBytes)
        return FormatString("its header announces %llu bytes of pixels, the file holds %llu",
                (unsigned long long)needed, (unsigned long long)(size - kDdsHeaderBytes));
    return std::string();
}

std::string PngFault(const unsigned char* data, size_t size, ImageFacts& facts)
{
    // The signature, then the header chunk: its length, "IHDR", width, height and five more bytes, and its CRC.
    if (size < 33 || ReadBigEndian32(data + 8) != 13 || std::memcmp(data + 12, "IHDR", 4) != 0)
        return "a PNG without its header chunk";
    facts.width = ReadBigEndian32(data + 16);
    facts.height = ReadBigEndian32(data + 20);
    return EdgeFault(facts.width, facts.height);
}

std::string JpegFault(const unsigned char* data, size_t size, ImageFacts& facts)
{
    // Markers after the start of image, each with its length, up to the frame header that gives the size.
    size_t at = 2;
    while (at + 4 <= size) {
        if (data[at] != 0xFF) return "a JPEG whose markers are damaged";
        const unsigned char marker = data[at + 1];
        if (marker == 0xFF) {
            ++at; // fill byte
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) break; // end of image, or the scan, before any frame header
        const size_t length = size_t(data[at + 2]) << 8 | data[at + 3];
        if (length < 2) return "a JPEG whose markers are damaged";
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (length < 8 || at + 9 > size) return "a JPEG whose frame header is cut";
            facts.height = unsigned(data[at + 5]) << 8 | data[at + 6];
            facts.width = unsigned(data[at + 7]) << 8 | data[at + 8];
            return EdgeFault(facts.width, facts.height);
        }
        at += 2 + length;
    }
    return "a JPEG without a frame header";
}

} // namespace

std::string ImageFault(const unsigned char* data, size_t size, ImageFacts* facts)
{
    ImageFacts read;
    std::string fault;
    static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (!data || size == 0) {
        fault = "no bytes";
    } else if (size >= 4 && std::memcmp(data, "DDS ", 4) == 0) {
        read.kind = ImageKind::Dds;
        fault = DdsFault(data, size, read);
    } else if (size >= 8 && std::memcmp(data, kPng, 8) == 0) {
        read.kind = ImageKind::Png;
        fault = PngFault(data, size, read);
    } else if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) {
        read.kind = ImageKind::Jpeg;
        fault = JpegFault(data, size, read);
    }
    if (facts) *facts = read;
    return fault;
}

std::string DdsCubeMapFault(const unsigned char* data, size_t size)
{
    if (!data || size < kDdsHeaderBytes) return FormatString("%u bytes, shorter than a DDS header", unsigned(size));
    if (std::memcmp(data, "DDS ", 4) != 0) return "no DDS header";
    ImageFacts facts;
    std::string fault = ImageFault(data, size, &facts);
    if (!fault.empty()) return fault;
    if ((ReadLittleEndian32(data + 112) & (kCubeMap | kAllFaces)) != (kCubeMap | kAllFaces))
        return "not a cube map of six faces";
    if (facts.width != facts.height || facts.width > kMaxDdsCubeFace)
        return FormatString("faces of %u x %u pixels (square, at most %u)", facts.width, facts.height, kMaxDdsCubeFace);
    return std::string();
}
