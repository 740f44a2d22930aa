#include "Utils/NumericUtils.h"

#include <cmath>

float RandomInRange(float lo, float hi)
{
    return lo + (hi - lo) * float(std::rand()) / 32767.0f;
}

float RandomNormal()
{
    const float u1 = RandomInRange(0.0001f, 0.9999f);
    const float u2 = RandomInRange(0.0f, 1.0f);
    return std::sqrt(-2.0f * std::log(u1)) * std::cos(2.0f * 3.14159265f * u2);
}

float CeilFloat(float x)
{
    return std::ceil(x);
}

uint32_t Log2Floor(uint32_t nCount)
{
    uint32_t nLog = 0;
    while (nCount > 1) {
        nCount >>= 1;
        ++nLog;
    }
    return nLog;
}

uint32_t BitsNeeded(uint32_t nCount)
{
    if (nCount <= 2) return 1;
    // Rounded up: one more than the floor unless the count is a power of two.
    const uint32_t nFloor = Log2Floor(nCount);
    return (nCount & (nCount - 1)) == 0 ? nFloor : nFloor + 1;
}
