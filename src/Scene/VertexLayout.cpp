// Decoding fixed-function vertex formats into attribute offsets.
#include "Scene/VertexLayout.h"

#include <d3d9.h>

void DecodeFVF(VertexLayout* pLayout, uint32_t nFVF)
{
    const bool bNormal = (nFVF & D3DFVF_NORMAL) != 0;
    // Bits 8 to 11 hold the number of texture coordinate sets: 0x152 (position, normal, diffuse,
    // one set) gives 1.
    const uint8_t nSets = static_cast<uint8_t>((nFVF >> 8) & 0xF);
    pLayout->bHasNormal = bNormal ? 1 : 0;
    pLayout->nNormalOffset = 12;
    pLayout->bHasDiffuse = (nFVF & D3DFVF_DIFFUSE) && nSets ? 1 : 0;
    pLayout->nAfterNormalOffset = bNormal ? 24 : 12;
    pLayout->nTexCoordSets = nSets;
    // Position and normal take three floats each; the colours add 4 bytes apiece, so 0x152 ends at
    // 24 + 4 = 28.
    uint8_t nOffset = bNormal ? 24 : 12;
    if (nSets) {
        if (nFVF & D3DFVF_DIFFUSE) nOffset += 4;
        if (nFVF & D3DFVF_SPECULAR) nOffset += 4;
    }
    pLayout->nTexCoordOffset = nOffset;
}
