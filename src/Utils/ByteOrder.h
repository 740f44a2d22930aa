// Numbers that files store as bytes, read alike on every machine whatever its own byte order.
#pragma once

#include <cstdint>

// Four bytes, the least significant first (DDS, our packs and fonts).
inline uint32_t ReadLittleEndian32(const unsigned char* at)
{
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

// Four bytes, the most significant first (PNG).
inline uint32_t ReadBigEndian32(const unsigned char* at)
{
    return uint32_t(at[0]) << 24 | uint32_t(at[1]) << 16 | uint32_t(at[2]) << 8 | uint32_t(at[3]);
}
