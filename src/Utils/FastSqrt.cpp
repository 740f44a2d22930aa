/*
 * Builds a square root by joining a halved exponent to a fraction looked up by FastSqrt in the
 * table of g_StartupGlobals, which must be constructed before the first call.
 */
#include "Utils/FastSqrt.h"

#include "Utils/StartupGlobals.h"

#include <cmath>
#include <cstring>

namespace {
uint32_t FloatBits(float x)
{
    uint32_t nBits;
    std::memcpy(&nBits, &x, sizeof(nBits));
    return nBits;
}

float BitsToFloat(uint32_t nBits)
{
    float x;
    std::memcpy(&x, &nBits, sizeof(x));
    return x;
}

constexpr uint32_t FractionMask = 0x007FFFFF;
constexpr uint32_t ExponentMask = 0x7F800000;
constexpr uint32_t OneBits = 0x3F800000;
} // namespace

CFastSqrtTable::CFastSqrtTable()
{
    // First half: arguments in [2, 4) (odd exponent field 128); second half: [1, 2).
    for (unsigned i = 0; i < 32768; ++i) {
        const float fFraction = 1.0f + static_cast<float>(i) / 32768.0f;
        m_Entries[i] = FloatBits(std::sqrt(2.0f * fFraction)) & FractionMask;
        m_Entries[32768 + i] = FloatBits(std::sqrt(fFraction)) & FractionMask;
    }
}

float FastSqrt(float x)
{
    const uint32_t nBits = FloatBits(x);
    if (nBits == 0) return 0.0f;
    // For 4.0 (0x40800000) this gives 0x40000000, and table entry 0x8000 adds a zero fraction:
    // 2.0. Below 1 the subtraction wraps, and the mask drops the stray sign bit.
    const uint32_t nExponent = (((nBits - OneBits) >> 1) + OneBits) & ExponentMask;
    return BitsToFloat(nExponent | g_StartupGlobals.FastSqrtTable[(nBits >> 8) & 0xFFFF]);
}
