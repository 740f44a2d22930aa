// Where the attributes of a fixed-function vertex format sit in one vertex:
// the decoder the mesh buffers and the frustum clipper share.
#pragma once

#include <cstdint>

struct VertexLayout {
    uint8_t bHasNormal;
    uint8_t nNormalOffset;
    uint8_t bHasDiffuse; // only counted with texture coordinates
    uint8_t nAfterNormalOffset;
    uint8_t nTexCoordSets;
    uint8_t nTexCoordOffset;
};

void DecodeFVF(VertexLayout* pLayout, uint32_t nFVF);
