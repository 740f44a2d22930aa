#include "Utils/NumericUtils.h"

#include <cmath>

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
