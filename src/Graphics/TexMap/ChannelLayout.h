// Bit fields of the uncompressed texture formats, and the steps that work on
// them: brightness into alpha for grey-scale masks, and a diffuse texture's
// colour into an alpha texture.
#pragma once

#include <windows.h>
#include <d3d9.h>

#include <cstdint>
#include <string>

// A channel's value in texel t is (t & mask) >> shift; its largest value is
// mask >> shift. bitsPerTexel 0: the format is not supported.
struct ChannelLayout {
    uint32_t bitsPerTexel;
    uint32_t alphaMask, alphaShift;
    uint32_t redMask, redShift;
    uint32_t greenMask, greenShift;
    uint32_t blueMask, blueShift;

    bool operator==(const ChannelLayout& other) const;
    bool operator!=(const ChannelLayout& other) const { return !(*this == other); }
};

ChannelLayout GetChannelLayout(D3DFORMAT format);

// Writes every texel's brightness into its alpha field, on every level,
// scaled to the field's range. With the threshold alpha is 0 for (nearly)
// black texels and full for every other. A null texture is ignored.
void LuminanceToAlpha(IDirect3DTexture9* texture, bool threshold);

// Gives every texel of the alpha texture the diffuse texture's colour and
// keeps its own alpha. The names are for the log.
void CombineDiffuseAndAlpha(const std::string& diffuseName, const std::string& alphaName,
        IDirect3DTexture9* alphaTexture, IDirect3DTexture9* diffuseTexture);
