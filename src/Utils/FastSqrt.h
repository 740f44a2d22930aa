#pragma once

#include <cstdint>

// Square-root mantissas indexed by the lowest exponent bit and the top 15
// fraction bits of the argument; built once at start-up.
class CFastSqrtTable {
public:
    static constexpr unsigned EntryCount = 65536;

    CFastSqrtTable();
    uint32_t operator[](unsigned nIndex) const { return m_Entries[nIndex]; }

private:
    uint32_t m_Entries[EntryCount];
};

// An approximate square root of a positive finite x (or +0) from the table: the
// exponent is halved about the bias and the fraction is looked up, so the result
// depends only on the exponent and the top 15 fraction bits of x.
float FastSqrt(float x);
