// Triangle against the unit cube centred at the origin: outcodes against the
// faces, edge bevels and corner bevels reject most triangles cheaply; edges
// crossing a face and the cube diagonals piercing the triangle catch the rest.
#include "Scene/GeometryUtils.h"

#include <algorithm>
#include <cmath>

namespace {

// Each vertex collects an outcode with one bit per plane it lies beyond: faces in bits 0-5, edge
// bevels in 8-19, corner bevels in 24-31. A bit common to all three vertices puts the whole
// triangle outside that plane and ends the search, so the dearer groups are added only while the
// answer is open. The edge test then uses the face bits to pick the planes an edge crosses, and
// the diagonals are left for a triangle whose interior cuts the cube. The cube spans -0.5 to 0.5,
// so triangles must be brought into that space first.
constexpr double TriangleEpsilon = 1e-4;

unsigned FacePlane(const D3DXVECTOR3& p)
{
    // The comparisons are strict, so a point exactly on a face, such as x = 0.5, sets no bit and
    // counts as inside.
    unsigned outcode = 0;
    if (p.x > 0.5f) outcode |= 0x01;
    if (p.x < -0.5f) outcode |= 0x02;
    if (p.y > 0.5f) outcode |= 0x04;
    if (p.y < -0.5f) outcode |= 0x08;
    if (p.z > 0.5f) outcode |= 0x10;
    if (p.z < -0.5f) outcode |= 0x20;
    return outcode;
}

unsigned EdgeBevels(const D3DXVECTOR3& p)
{
    // Each plane leans at 45 degrees and touches the cube along one edge: x + y = 1 runs through
    // (0.5, 0.5). The point (0.8, 0.4, 0) has the sum 1.2 and sets 0x001.
    unsigned outcode = 0;
    if (p.x + p.y > 1.0f) outcode |= 0x001;
    if (p.x - p.y > 1.0f) outcode |= 0x002;
    if (-p.x + p.y > 1.0f) outcode |= 0x004;
    if (-p.x - p.y > 1.0f) outcode |= 0x008;
    if (p.x + p.z > 1.0f) outcode |= 0x010;
    if (p.x - p.z > 1.0f) outcode |= 0x020;
    if (-p.x + p.z > 1.0f) outcode |= 0x040;
    if (-p.x - p.z > 1.0f) outcode |= 0x080;
    if (p.y + p.z > 1.0f) outcode |= 0x100;
    if (p.y - p.z > 1.0f) outcode |= 0x200;
    if (-p.y + p.z > 1.0f) outcode |= 0x400;
    if (-p.y - p.z > 1.0f) outcode |= 0x800;
    return outcode;
}

unsigned CornerBevels(const D3DXVECTOR3& p)
{
    // Each plane touches the cube at a single corner, as x + y + z = 1.5 does at (0.5, 0.5, 0.5).
    unsigned outcode = 0;
    if (p.x + p.y + p.z > 1.5f) outcode |= 0x01;
    if (p.x + p.y - p.z > 1.5f) outcode |= 0x02;
    if (p.x - p.y + p.z > 1.5f) outcode |= 0x04;
    if (p.x - p.y - p.z > 1.5f) outcode |= 0x08;
    if (-p.x + p.y + p.z > 1.5f) outcode |= 0x10;
    if (-p.x + p.y - p.z > 1.5f) outcode |= 0x20;
    if (-p.x - p.y + p.z > 1.5f) outcode |= 0x40;
    if (-p.x - p.y - p.z > 1.5f) outcode |= 0x80;
    return outcode;
}

// Where the edge p1 -> p2 crosses a face plane, is it within the other faces?
bool EdgePointInside(const D3DXVECTOR3& p1, const D3DXVECTOR3& p2, float alpha, unsigned mask)
{
    // The mask leaves out the face whose plane the point was computed on, because rounding could
    // put the point a hair beyond it.
    const D3DXVECTOR3 point = p1 + alpha * (p2 - p1);
    return (FacePlane(point) & mask) == 0;
}

bool EdgeTouchesCube(const D3DXVECTOR3& p1, const D3DXVECTOR3& p2, unsigned outcodes)
{
    // Takes the union of both ends' codes and expects that they share no bit. A set face bit then
    // belongs to just one end, so the ends differ on that axis and the divisor is not 0. From (1,
    // 0, 0) to (-1, 0, 0) alpha is -0.5 / -2 = 0.25, which gives the point (0.5, 0, 0), inside the
    // other faces.
    const D3DXVECTOR3 d = p2 - p1;
    if ((outcodes & 0x01) && EdgePointInside(p1, p2, (0.5f - p1.x) / d.x, 0x3E)) return true;
    if ((outcodes & 0x02) && EdgePointInside(p1, p2, (-0.5f - p1.x) / d.x, 0x3D)) return true;
    if ((outcodes & 0x04) && EdgePointInside(p1, p2, (0.5f - p1.y) / d.y, 0x3B)) return true;
    if ((outcodes & 0x08) && EdgePointInside(p1, p2, (-0.5f - p1.y) / d.y, 0x37)) return true;
    if ((outcodes & 0x10) && EdgePointInside(p1, p2, (0.5f - p1.z) / d.z, 0x2F)) return true;
    if ((outcodes & 0x20) && EdgePointInside(p1, p2, (-0.5f - p1.z) / d.z, 0x1F)) return true;
    return false;
}

// Bits 4/32, 2/16, 1/8: the x, y, z component below +eps / above -eps.
unsigned SignBits(double x, double y, double z)
{
    unsigned bits = 0;
    if (x < TriangleEpsilon) bits |= 4;
    if (x > -TriangleEpsilon) bits |= 32;
    if (y < TriangleEpsilon) bits |= 2;
    if (y > -TriangleEpsilon) bits |= 16;
    if (z < TriangleEpsilon) bits |= 1;
    if (z > -TriangleEpsilon) bits |= 8;
    return bits;
}

unsigned CrossSign(const D3DXVECTOR3& a, const D3DXVECTOR3& b, const D3DXVECTOR3& p)
{
    // The coordinates are widened before subtracting, so the differences and products keep more
    // digits than float would.
    const double ex = double(a.x) - b.x, ey = double(a.y) - b.y, ez = double(a.z) - b.z;
    const double hx = double(a.x) - p.x, hy = double(a.y) - p.y, hz = double(a.z) - p.z;
    return SignBits(ey * hz - ez * hy, ez * hx - ex * hz, ex * hy - ey * hx);
}

bool PointInTriangle(const D3DXVECTOR3& p, const D3DXVECTOR3& v1, const D3DXVECTOR3& v2, const D3DXVECTOR3& v3)
{
    // Expects a point already on the triangle's plane. The box test drops points beyond the
    // corners' range before the cross products are worked out.
    if (p.x > std::max({v1.x, v2.x, v3.x}) || p.x < std::min({v1.x, v2.x, v3.x})) return false;
    if (p.y > std::max({v1.y, v2.y, v3.y}) || p.y < std::min({v1.y, v2.y, v3.y})) return false;
    if (p.z > std::max({v1.z, v2.z, v3.z}) || p.z < std::min({v1.z, v2.z, v3.z})) return false;
    return (CrossSign(v1, v2, p) & CrossSign(v2, v3, p) & CrossSign(v3, v1, p)) != 0;
}

} // namespace

bool TriangleCubeIntersection(const D3DXVECTOR3& v1, const D3DXVECTOR3& v2, const D3DXVECTOR3& v3)
{
    unsigned code1 = FacePlane(v1), code2 = FacePlane(v2), code3 = FacePlane(v3);
    // A vertex with no face bit is inside the cube or on its surface, which settles the matter.
    if (code1 == 0 || code2 == 0 || code3 == 0) return true;
    if (code1 & code2 & code3) return false;

    // Shifted past the face bits so that the groups share one word and a single AND tests them
    // all.
    code1 |= EdgeBevels(v1) << 8;
    code2 |= EdgeBevels(v2) << 8;
    code3 |= EdgeBevels(v3) << 8;
    if (code1 & code2 & code3) return false;

    code1 |= CornerBevels(v1) << 24;
    code2 |= CornerBevels(v2) << 24;
    code3 |= CornerBevels(v3) << 24;
    if (code1 & code2 & code3) return false;

    // An edge whose ends share a bit lies wholly beyond that plane and can't touch the cube.
    // Skipping it also keeps the divisions in EdgeTouchesCube off zero.
    if ((code1 & code2) == 0 && EdgeTouchesCube(v1, v2, code1 | code2)) return true;
    if ((code1 & code3) == 0 && EdgeTouchesCube(v1, v3, code1 | code3)) return true;
    if ((code2 & code3) == 0 && EdgeTouchesCube(v2, v3, code2 | code3)) return true;

    // The four cube diagonals against the triangle's plane.
    D3DXVECTOR3 normal;
    // The normal is left unscaled because its length appears in both d and denom and cancels in t.
    const D3DXVECTOR3 e1 = v1 - v2, e2 = v1 - v3;
    D3DXVec3Cross(&normal, &e1, &e2);
    const float d = D3DXVec3Dot(&normal, &v1);
    // One direction for each pair of opposite corners, so four cover all eight.
    const float signs[4][3] = {{1, 1, 1}, {1, 1, -1}, {1, -1, 1}, {1, -1, -1}};
    for (const auto& s : signs) {
        const float denom = s[0] * normal.x + s[1] * normal.y + s[2] * normal.z;
        // A diagonal nearly parallel to the plane has no usable crossing, and the division would
        // blow up.
        if (std::fabs(denom) <= TriangleEpsilon) continue;
        const float t = d / denom;
        // Points on a diagonal are the signs times t, with the corners at t = -0.5 and 0.5, so a
        // larger t lies outside the cube. For the plane z = 0.2 the first diagonal gives t = 0.2
        // and the point (0.2, 0.2, 0.2).
        if (std::fabs(t) > 0.5f) continue;
        if (PointInTriangle(D3DXVECTOR3(s[0] * t, s[1] * t, s[2] * t), v1, v2, v3)) return true;
    }
    return false;
}
