// The two ways the woodland turns float colour channels into a D3DCOLOR byte: truncated (times 255, cut toward zero,
// low 8 bits kept, so 2.0 gives 0xFE and negative values wrap) for the background, ambient and fog colours, and
// clamped and rounded for the ambient colour of listed objects.
#pragma once

#include "Graphics/TextColor.h"

#include <d3d9.h>

#include <cstdint>

inline DWORD TruncatedChannel(float value)
{
    const float scaled = value * 255.0f;
    // Far outside any colour (or not a number): nothing sensible to keep, and the conversion would be undefined.
    if (!(scaled > -2147483520.0f && scaled < 2147483520.0f)) return 0;
    return static_cast<DWORD>(static_cast<int32_t>(scaled)) & 0xFFu;
}

inline D3DCOLOR TruncatedColor(float r, float g, float b)
{
    return 0xFF000000u | (TruncatedChannel(r) << 16) | (TruncatedChannel(g) << 8) | TruncatedChannel(b);
}

inline D3DCOLOR RoundedColor(float r, float g, float b)
{
    return PackColor(r, g, b, 1.0f);
}
