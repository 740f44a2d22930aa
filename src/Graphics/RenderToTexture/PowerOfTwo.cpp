// Power-of-two sizes for render targets, in integer arithmetic: a float
// logarithm puts log2(8192) just below 13 and rounds it down.
#include "Graphics/RenderToTexture/RenderToTexture.h"

#include <cstdint>

UINT FloorPow2(UINT x)
{
    if (x == 0) return 0;
    UINT p = 1;
    while (x >>= 1) p <<= 1;
    return p;
}

UINT NearestPow2(UINT x)
{
    const UINT low = FloorPow2(x);
    if (low == 0 || low == x) return low;
    // Lower one while log2(x) - floor < 0.5, that is x^2 < 2 low^2.
    const uint64_t square = uint64_t(x) * x;
    if (square < 2 * uint64_t(low) * low) return low;
    return low == 0x80000000u ? low : low << 1;
}

bool IsPow2(UINT x)
{
    return x != 0 && (x & (x - 1)) == 0;
}
