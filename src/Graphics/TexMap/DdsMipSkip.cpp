// DDS mip skipping. The header is outside input: every number it gives is
// checked against the bytes there really are, in 64-bit arithmetic.
#include "Graphics/TexMap/DdsMipSkip.h"

#include "Utils/ByteOrder.h"

#include <algorithm>
#include <cstring>

namespace {
const uint32_t HeaderBytes = 128; // "DDS " and the 124-byte header
const uint32_t HeightOffset = 12;
const uint32_t WidthOffset = 16;
const uint32_t MipCountOffset = 28;
const uint32_t FourCCOffset = 84;

void WriteU32(unsigned char* at, uint32_t value)
{
    for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}

// Bytes of one level: 4x4 blocks of 8 bytes (DXT1) or 16 bytes (DXT2-5).
uint64_t LevelBytes(uint32_t width, uint32_t height, bool dxt1)
{
    const uint64_t blocks = uint64_t(std::max(1u, (width + 3) / 4)) * std::max(1u, (height + 3) / 4);
    return blocks * (dxt1 ? 8 : 16);
}
} // namespace

DdsImage SkipDdsMipLevels(DdsImage image, int levels, std::vector<unsigned char>& copy)
{
    if (!image.data || image.size <= HeaderBytes || levels <= 0) return image;
    const unsigned char* header = image.data;
    if (memcmp(header, "DDS ", 4) != 0 || memcmp(header + FourCCOffset, "DXT", 3) != 0) return image;
    const bool dxt1 = header[FourCCOffset + 3] == '1';

    uint32_t height = ReadLittleEndian32(header + HeightOffset);
    uint32_t width = ReadLittleEndian32(header + WidthOffset);
    uint32_t mipCount = ReadLittleEndian32(header + MipCountOffset);
    uint64_t skipped = 0;
    for (int dropped = 0; dropped < levels && mipCount > 1; ++dropped) {
        skipped += LevelBytes(width, height, dxt1);
        height = std::max(1u, height >> 1);
        width = std::max(1u, width >> 1);
        --mipCount;
        // A lying header would make the sum run past the file: stop early.
        if (skipped >= image.size) return image;
    }
    if (skipped == 0 || uint64_t(image.size) - skipped <= HeaderBytes) return image;

    const uint32_t newSize = static_cast<uint32_t>(image.size - skipped);
    copy.assign(image.data, image.data + HeaderBytes);
    copy.insert(copy.end(), image.data + HeaderBytes + skipped, image.data + image.size);
    WriteU32(copy.data() + HeightOffset, height);
    WriteU32(copy.data() + WidthOffset, width);
    WriteU32(copy.data() + MipCountOffset, mipCount);
    return DdsImage {copy.data(), newSize};
}
