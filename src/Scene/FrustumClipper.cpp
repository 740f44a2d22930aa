// Sutherland-Hodgman clipping of a triangle list against the view frustum.
#include "Scene/FrustumClipper.h"

#include "Scene/FrustumMath.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// The position must be the first 12 bytes of a vertex. It is copied out because a byte buffer
// promises no float alignment, and the offset is widened to size_t before the product can overflow
// 32 bits.
D3DXVECTOR3 PositionOf(const uint8_t* pVertices, uint32_t nStride, uint32_t nIndex)
{
    D3DXVECTOR3 p;
    std::memcpy(&p, pVertices + size_t(nIndex) * nStride, sizeof(p));
    return p;
}

// Interpolates the floats of the attributes the layout holds; the colour and
// anything else not interpolated is taken from p.
void Interpolate(
        uint8_t* pOut, const uint8_t* pP, const uint8_t* pQ, float t, const VertexLayout& layout, uint32_t nStride)
{
    std::memcpy(pOut, pP, nStride);
    auto lerp = [&](uint32_t nOffset, uint32_t nFloats) {
        // An attribute that would run past the vertex is left as copied from p: two floats at
        // offset 20 need 28 bytes, so a stride of 24 skips them.
        if (nOffset + 4 * nFloats > nStride) return;
        for (uint32_t i = 0; i < nFloats; ++i) {
            float a, b;
            std::memcpy(&a, pP + nOffset + 4 * i, 4);
            std::memcpy(&b, pQ + nOffset + 4 * i, 4);
            const float v = a + t * (b - a);
            std::memcpy(pOut + nOffset + 4 * i, &v, 4);
        }
    };
    lerp(0, 3);
    if (layout.bHasNormal) lerp(layout.nNormalOffset, 3);
    // Up to three two-float sets, as many as the layout has.
    const uint32_t nSets = layout.nTexCoordSets < 3 ? layout.nTexCoordSets : 3;
    for (uint32_t set = 0; set < nSets; ++set) lerp(layout.nTexCoordOffset + 8 * set, 2);
}

} // namespace

ClipResult ClipTrianglesToFrustum(const D3DXPLANE planes[6], const VertexLayout& layout, uint32_t nStride,
        const uint8_t* pSourceVertices, uint32_t nSourceVertices, const uint16_t* pSourceIndices,
        uint32_t nSourceIndices, const ClipOutput& output)
{
    ClipResult result = {0, 0, false};
    // A vertex must at least hold a position, and all source vertices must fit since they are
    // copied before any cutting. Otherwise the result is empty, marked truncated if there was
    // anything to draw.
    if (!pSourceVertices || !pSourceIndices || nStride < 12 || nSourceVertices > output.nMaxVertices) {
        result.bTruncated = nSourceIndices != 0;
        return result;
    }
    // The source vertices keep their numbers at the front of the output, so untouched triangles
    // can reuse their indices and new vertices are appended behind them.
    std::memcpy(output.pVertices, pSourceVertices, size_t(nSourceVertices) * nStride);
    result.nVertices = nSourceVertices;

    auto inside = [&](const D3DXVECTOR3& p) {
        // A point exactly on a plane counts as inside here, while the cutting below keeps only
        // points strictly in front.
        for (int i = 0; i < 6; ++i)
            if (PlaneDotCoord(planes[i], p) < 0.0f) return false;
        return true;
    };

    std::vector<uint32_t> polygon, next;
    // One or two indices left over at the end are ignored: 7 indices make two triangles.
    for (uint32_t tri = 0; tri + 2 < nSourceIndices; tri += 3) {
        const uint32_t a = pSourceIndices[tri], b = pSourceIndices[tri + 1], c = pSourceIndices[tri + 2];
        if (a >= nSourceVertices || b >= nSourceVertices || c >= nSourceVertices) {
            result.bTruncated = true;
            continue;
        }
        if (inside(PositionOf(pSourceVertices, nStride, a)) && inside(PositionOf(pSourceVertices, nStride, b))
                && inside(PositionOf(pSourceVertices, nStride, c))) {
            if (result.nIndices + 3 > output.nMaxIndices) {
                result.bTruncated = true;
                continue;
            }
            output.pIndices[result.nIndices++] = uint16_t(a);
            output.pIndices[result.nIndices++] = uint16_t(b);
            output.pIndices[result.nIndices++] = uint16_t(c);
            continue;
        }

        // The polygon holds indices into the output vertices, so original and newly made corners
        // are handled alike.
        polygon = {a, b, c};
        const uint32_t nVerticesBefore = result.nVertices;
        bool bRoom = true;
        // Each plane cuts what the one before left; fewer than three corners means that nothing
        // remains to draw.
        for (int plane = 0; plane < 6 && polygon.size() >= 3 && bRoom; ++plane) {
            next.clear();
            for (size_t i = 0; i < polygon.size(); ++i) {
                const uint32_t p = polygon[i], q = polygon[(i + 1) % polygon.size()];
                const float dp = PlaneDotCoord(planes[plane], PositionOf(output.pVertices, nStride, p));
                const float dq = PlaneDotCoord(planes[plane], PositionOf(output.pVertices, nStride, q));
                if (dp > 0.0f) next.push_back(p);
                // The edge p to q crosses the plane when just one end is strictly in front. A p
                // lying on the plane with q in front is not kept itself, but t becomes 0 and a
                // copy of it is made.
                if ((dp > 0.0f) != (dq > 0.0f)) {
                    // New vertices must stay addressable by 16-bit indices and within the room given.
                    if (result.nVertices >= output.nMaxVertices || result.nVertices > 0xFFFF) {
                        // The polygon is incomplete from here on; the flag ends the plane loop and
                        // has the triangle dropped below.
                        bRoom = false;
                        break;
                    }
                    // The share of the way from p to q: distances 1 and -3 give 0.25. One end is
                    // strictly in front, so the divisor is never zero.
                    const float t = std::fabs(dp) / (std::fabs(dp) + std::fabs(dq));
                    uint8_t* pNew = output.pVertices + size_t(result.nVertices) * nStride;
                    Interpolate(pNew, output.pVertices + size_t(p) * nStride, output.pVertices + size_t(q) * nStride, t,
                            layout, nStride);
                    next.push_back(result.nVertices++);
                }
            }
            polygon.swap(next);
        }
        // A convex polygon of n corners fans into n - 2 triangles: 5 corners need 9 indices. The
        // room is checked for all of them first, so no partial fan is written.
        const uint32_t nFanIndices = polygon.size() >= 3 ? 3 * uint32_t(polygon.size() - 2) : 0;
        if (!bRoom || result.nIndices + nFanIndices > output.nMaxIndices) {
            // Drop the whole triangle and the vertices it made.
            result.nVertices = nVerticesBefore;
            result.bTruncated = true;
            continue;
        }
        // Corners 0 to 4 give 0-1-2, 0-2-3 and 0-3-4, which keeps the source's winding. A polygon
        // cut away to nothing writes no index.
        for (size_t i = 1; i + 1 < polygon.size(); ++i) {
            output.pIndices[result.nIndices++] = uint16_t(polygon[0]);
            output.pIndices[result.nIndices++] = uint16_t(polygon[i]);
            output.pIndices[result.nIndices++] = uint16_t(polygon[i + 1]);
        }
    }
    return result;
}
