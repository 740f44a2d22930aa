// Cutting a triangle list against six planes into caller-held output arrays:
// triangles wholly inside are copied by index, the others are clipped polygon
// by polygon and fanned, with new vertices interpolated between their edges'
// ends. Only the attributes the vertex layout holds are interpolated, and the
// output never grows past the room the caller gives it.
#pragma once

#include "Scene/VertexLayout.h"

#include <d3dx9math.h>

#include <cstdint>

struct ClipOutput {
    uint8_t* pVertices;    // room for nMaxVertices vertices of the stride
    uint32_t nMaxVertices; // the source vertices are copied first
    uint16_t* pIndices;
    uint32_t nMaxIndices;
};

struct ClipResult {
    uint32_t nVertices;
    uint32_t nIndices;
    // A triangle was dropped for want of room or for an index out of range.
    bool bTruncated;
};

ClipResult ClipTrianglesToFrustum(const D3DXPLANE planes[6], const VertexLayout& layout, uint32_t nStride,
        const uint8_t* pSourceVertices, uint32_t nSourceVertices, const uint16_t* pSourceIndices,
        uint32_t nSourceIndices, const ClipOutput& output);
