#pragma once

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>

// The smallest whole number not below x.
float CeilFloat(float x);

// The bits needed to tell nCount values apart: log2 of the count rounded up, at least 1.
uint32_t BitsNeeded(uint32_t nCount);

// log2 of the count rounded down; 0 for 0 and 1.
uint32_t Log2Floor(uint32_t nCount);

// A whole number from a float that may come from outside (a values file, the console): truncated toward zero and
// held to lowest..highest; not a number gives lowest. A plain conversion of a value out of int's range is undefined.
inline int ClampedCount(float value, int lowest, int highest)
{
    if (!(value >= static_cast<float>(lowest))) return lowest;
    if (value >= static_cast<float>(highest)) return highest;
    return static_cast<int>(value);
}

// A float as a whole number, truncated toward zero; values beyond int's range hold at its ends and not a number gives
// 0 (a plain conversion of either is undefined).
inline int TruncatedInt(float value)
{
    if (std::isnan(value)) return 0;
    if (value <= float(INT_MIN)) return INT_MIN;
    if (value >= float(INT_MAX)) return INT_MAX;
    return int(value);
}

// A draw of the C library's generator as a fraction of 32767, its largest value under Windows: 0 to 1, both
// included; seeding with srand repeats the sequence.
inline float RandomFraction()
{
    return float(std::rand()) / 32767.0f;
}

// lo + (hi - lo) × rand() / 32767: rand's whole range on [lo, hi], one draw.
float RandomInRange(float lo, float hi);
// A standard normal sample (Box-Muller) from two draws, u1 then u2; u1 stays inside [0.0001, 0.9999] so the
// logarithm is finite. The random blur's sample table depends on this order.
float RandomNormal();
