#pragma once

#include <cstdint>

// The smallest whole number not below x.
float CeilFloat(float x);

// The bits needed to tell nCount values apart: log2 of the count rounded up, at least 1.
uint32_t BitsNeeded(uint32_t nCount);

// log2 of the count rounded down; 0 for 0 and 1.
uint32_t Log2Floor(uint32_t nCount);
