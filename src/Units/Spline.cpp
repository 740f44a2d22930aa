// Catmull-Rom splines parametrised by arc length, and Hermite pieces.
#include "Units/Spline.h"

#include "DrawingUtils/DebugInfo.h"
#include "Graphics/ResourceManager.h"
#include "Utils/Log.h"
#include "Utils/VectorMath.h"

#include <algorithm>
#include <cmath>

namespace {

// Passes through p1 at s = 0 and p2 at s = 1; p0 and p3 only bend the curve. D3DX evaluates the
// cubic for any s, so callers may sample slightly outside 0..1.
D3DXVECTOR3 CatmullRom(
        const D3DXVECTOR3& p0, const D3DXVECTOR3& p1, const D3DXVECTOR3& p2, const D3DXVECTOR3& p3, float s)
{
    D3DXVECTOR3 out;
    D3DXVec3CatmullRom(&out, &p0, &p1, &p2, &p3, s);
    return out;
}

// Runs from p0 at s = 0 to p1 at s = 1. The tangents are derivatives by s, so their lengths shape
// the curve as well as their directions.
D3DXVECTOR3 Hermite(const D3DXVECTOR3& p0, const D3DXVECTOR3& t0, const D3DXVECTOR3& p1, const D3DXVECTOR3& t1, float s)
{
    D3DXVECTOR3 out;
    D3DXVec3Hermite(&out, &p0, &t0, &p1, &t1, s);
    return out;
}

} // namespace

// --- Catmull-Rom piece ------------------------------------------------------------

CSpline::TCatmullRomCurve::TCatmullRomCurve()
{
    // The default constructor of D3DXVECTOR3 leaves its floats uninitialised, and the points can
    // be read before SetControlPoints runs.
    for (D3DXVECTOR3& p : m_P) p = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
}

void CSpline::TCatmullRomCurve::SetControlPoints(
        const D3DXVECTOR3& p0, const D3DXVECTOR3& p1, const D3DXVECTOR3& p2, const D3DXVECTOR3& p3)
{
    m_P[0] = p0;
    m_P[1] = p1;
    m_P[2] = p2;
    m_P[3] = p3;
    // Must come after the four assignments, because At reads the stored points.
    ComputeLength();
}

D3DXVECTOR3 CSpline::TCatmullRomCurve::At(float s) const
{
    return CatmullRom(m_P[0], m_P[1], m_P[2], m_P[3], s);
}

void CSpline::TCatmullRomCurve::ComputeLength()
{
    // The length pass and the table pass sample differently; only the table's
    // last entry is forced to 1.
    D3DXVECTOR3 prev = m_P[1];
    float length = 0.0f;
    // Takes 19 samples, 0.1, 0.15 and so on up to 1; the first chord spans 0 to 0.1. The bound
    // lies a little above 1 so that rounding in the accumulated s can't drop the last sample.
    for (float s = 0.1f; s < 1.000001f; s += 0.05f) {
        const D3DXVECTOR3 p = At(s);
        length += Distance(p, prev);
        prev = p;
    }
    m_fLength = length;

    // Entry k holds the fraction of the length reached at parameter k / 10, so ten intervals need
    // eleven entries.
    m_Table.assign(m_nResolution + 1, 0.0f);
    prev = m_P[1];
    float acc = 0.0f;
    for (int k = 0; k <= m_nResolution; ++k) {
        const D3DXVECTOR3 p = At(static_cast<float>(k) / m_nResolution);
        acc += Distance(p, prev);
        prev = p;
        // A piece of no length (two equal points) maps arc length linearly,
        // so that its table holds no NaN.
        m_Table[k] = length > 0.0f ? acc / length : static_cast<float>(k) / m_nResolution;
    }
    // The table's coarser chords add up to no more than the measured length, apart from rounding.
    // With sums of 9.9 and 10 the last entry would be 0.99, and a query for 0.995 would find no
    // interval.
    m_Table[m_nResolution] = 1.0f;
}

// Finds the first entry not below u and interpolates linearly inside that interval. With entries
// 0.28 at k = 3 and 0.40 at k = 4, u = 0.34 lies halfway, so t = (0.5 + 3) / 10 = 0.35.
void CSpline::TCatmullRomCurve::Evaluate(float u, D3DXVECTOR3& position)
{
    for (int k = 1; k <= m_nResolution && k < static_cast<int>(m_Table.size()); ++k) {
        if (m_Table[k] >= u) {
            const float span = m_Table[k] - m_Table[k - 1];
            // The span can be 0 only in the first interval, when u is 0 or less; later intervals
            // are reached only with u above their lower entry.
            const float within = span > 0.0f ? (u - m_Table[k - 1]) / span : 0.0f;
            const float t = (within + static_cast<float>(k - 1)) / m_nResolution;
            position = At(t);
            // A backward difference, so at the start of the piece it samples the cubic just before
            // P1. The direction is left for GetDirection to return.
            m_Direction = Normalized(position - At(t - 0.01f));
            return;
        }
    }
    // Reached when u is above 1 or not a number, or when no table has been built. The direction
    // keeps the value of the last successful query.
    LogPrintf(&MainLog, "Error! %f\n", static_cast<double>(u));
    position = m_P[2];
}

// A negative index gives P0 too.
const D3DXVECTOR3& CSpline::TCatmullRomCurve::GetControlPoint(int index) const
{
    return index >= 0 && index <= 3 ? m_P[index] : m_P[0];
}

// Splits the piece evenly in the parameter, not in arc length, so the lines differ in length where
// the curve's speed varies.
void CSpline::TCatmullRomCurve::DrawDebug(const D3DXCOLOR& color, int count) const
{
    if (count <= 0) return;
    CDebugInfo* overlay = CDebugInfo::Instance();
    for (int i = 0; i < count; ++i) {
        overlay->AddLine(At(static_cast<float>(i) / count), At(static_cast<float>(i + 1) / count), color);
    }
}

// --- Hermite piece -----------------------------------------------------------------

CSpline::THermiteCurve::THermiteCurve(
        const D3DXVECTOR3& p0, const D3DXVECTOR3& t0, const D3DXVECTOR3& p1, const D3DXVECTOR3& t1, float step)
    : m_P0(p0), m_T0(t0), m_P1(p1), m_T1(t1), m_fStep(step)
{
    m_fLength = HermiteChordLength(p0, t0, p1, t1);
    // A length of 12.7 with a step of 1 gives 12 intervals, since the cast drops the fraction. A
    // count of a million or more, or one that is not a number, falls back to a single interval.
    const float count = m_fStep > 0.0f ? m_fLength / m_fStep : 0.0f;
    // At least one interval: a piece shorter than a step (or a step of 0)
    // would otherwise divide by a count of 0.
    m_nCount = count >= 1.0f && count < 1.0e6f ? static_cast<unsigned>(count) : 1u;
    m_Table.assign(m_nCount + 1, 0.0f);
    D3DXVECTOR3 prev = At(0.0f);
    float acc = 0.0f;
    for (unsigned k = 0; k <= m_nCount; ++k) {
        const D3DXVECTOR3 p = At(static_cast<float>(k) / m_nCount);
        acc += Distance(p, prev);
        prev = p;
        m_Table[k] = m_fLength > 0.0f ? acc / m_fLength : static_cast<float>(k) / m_nCount;
    }
}

D3DXVECTOR3 CSpline::THermiteCurve::At(float s) const
{
    return Hermite(m_P0, m_T0, m_P1, m_T1, s);
}

// Searches from the interval that answered last time and wraps round, so queries that advance in
// small steps match almost at once. With 4 intervals and a cached index of 2 the order is 2, 3, 0,
// 1.
void CSpline::THermiteCurve::Evaluate(float u, D3DXVECTOR3& position)
{
    // The last entry is not forced to 1 here, so a u beyond it is pulled back to the end of the
    // table.
    if (u > m_Table.back()) u = m_Table.back();
    const int count = static_cast<int>(m_nCount);
    const int first = std::min(std::max(m_nCachedIndex, 0), count - 1);
    int k = first;
    do {
        // Both ends are inclusive: a u equal to a shared entry gives the same point from either
        // neighbour.
        if (m_Table[k] <= u && u <= m_Table[k + 1]) {
            const float span = m_Table[k + 1] - m_Table[k];
            const float within = span > 0.0f ? (u - m_Table[k]) / span : 0.0f;
            const float t = (within + static_cast<float>(k)) / count;
            position = At(t);
            m_nCachedIndex = k;
            // A forward difference left at its raw length; GetDirection normalises it when it is
            // read.
            m_Direction = At(t + 0.001f) - position;
            return;
        }
        k = k + 1 >= count ? 0 : k + 1;
    } while (k != first);
    // Only a negative u or one that is not a number gets here. Direction and cached index stay as
    // they were.
    position = m_P0;
}

const D3DXVECTOR3& CSpline::THermiteCurve::GetDirection()
{
    D3DXVec3Normalize(&m_Direction, &m_Direction);
    return m_Direction;
}

// --- Spline ---------------------------------------------------------------------------

void CSpline::AddPoint(const D3DXVECTOR3& position)
{
    // The distance is a placeholder until the rebuild writes it. Adding only sets the flag, so
    // many points cost one rebuild at the next query.
    m_Points.push_back({0.0f, position});
    m_bDirty = true;
}

void CSpline::RemovePoint(size_t index)
{
    if (index >= m_Points.size()) return;
    m_Points.erase(m_Points.begin() + static_cast<std::ptrdiff_t>(index));
    m_bDirty = true;
}

// After clearing a built spline, GetPosition answers false and GetLength 0 without a rebuild; the
// next AddPoint sets the flag again.
void CSpline::Clear()
{
    m_Points.clear();
    m_Segments.clear();
}

void CSpline::Rebuild()
{
    m_Segments.clear();
    const size_t n = m_Points.size();
    if (n < 2) {
        // The flag stays set on this path, so each query logs again until a second point is added.
        LogPrintf(&MainLog, "Error: spline must have more than one point!");
        return;
    }
    m_Segments.reserve(n - 1);
    m_bDirty = false;
    for (size_t i = 0; i + 1 < n; ++i) {
        // The end points stand in for their missing neighbours. Four points give the pieces
        // (0,0,1,2), (0,1,2,3) and (1,2,3,3).
        AddSegment(i == 0 ? 0 : i - 1, i, i + 1, std::min(i + 2, n - 1));
    }
}

void CSpline::AddSegment(size_t a, size_t b, size_t c, size_t d)
{
    auto segment = std::make_shared<TSplineSegment>();
    // Each piece starts exactly where the previous one ends, so pieces must be added in order.
    // Lengths of 3 and 5 give the ranges 0..3 and 3..8, without a gap for a query to fall into.
    segment->start = m_Segments.empty() ? 0.0f : m_Segments.back()->end;
    segment->curve.SetControlPoints(
            m_Points[a].position, m_Points[b].position, m_Points[c].position, m_Points[d].position);
    segment->end = segment->start + segment->curve.GetLength();
    m_Points[c].distance = segment->end;
    m_Segments.push_back(std::move(segment));
}

bool CSpline::GetPosition(float distance, D3DXVECTOR3& position)
{
    if (m_bDirty) Rebuild();
    for (const std::shared_ptr<TSplineSegment>& segment : m_Segments) {
        // A distance on a shared border goes to the earlier piece, at its end.
        if (segment->start <= distance && distance <= segment->end) {
            const float span = segment->end - segment->start;
            // In a piece covering 3..8, a distance of 5 gives u = 0.4.
            const float u = span > 0.0f ? (distance - segment->start) / span : 0.0f;
            segment->curve.Evaluate(u, position);
            // Read after Evaluate, which sets it. A failed query leaves the spline's direction
            // unchanged.
            m_Direction = segment->curve.GetDirection();
            return true;
        }
    }
    return false;
}

float CSpline::GetLength()
{
    if (m_bDirty) Rebuild();
    return m_Points.empty() ? 0.0f : m_Points.back().distance;
}

// Walks along the curve in steps of 5 percent of the radius until the straight distance from c
// crosses the radius, then cuts the last step's chord with the sphere around c.
void CSpline::GetPositionAtChord(float distance, float radius, D3DXVECTOR3& position)
{
    D3DXVECTOR3 c(0.0f, 0.0f, 0.0f), a3(0.0f, 0.0f, 0.0f);
    GetPosition(distance, c);
    const float h = 0.05f * radius;
    // A chord is never longer than its arc, so the walk can begin one step short of the radius
    // without passing the first crossing.
    float f = distance + radius - h;
    GetPosition(f, a3);
    float a = Distance(a3, c);
    // A step of 0 would never leave the loop.
    if (!(h > 0.0f)) {
        position = m_Points.empty() ? c : m_Points.back().position;
        return;
    }
    for (;;) {
        f += h;
        D3DXVECTOR3 b3;
        if (!GetPosition(f, b3)) break;
        const float b = Distance(b3, c);
        // Only a crossing from inside to outside counts.
        if (a <= radius && radius <= b) {
            const D3DXVECTOR3 w = Normalized(a3 - b3);
            const D3DXVECTOR3 u = Normalized(c - a3);
            const D3DXVECTOR3 v = Normalized(c - b3);
            // For unit vectors the cross product's length is the sine of the angle at b3; times b
            // it is the distance of c from the line through a3 and b3.
            const float lineDistance = CrossLength(w, v) * b;
            float along;
            if (a < 1.1920929e-7f) {
                along = radius;
            } else {
                // The clamps keep rounding from pushing a sine above 1, where asin gives NaN.
                const float sinR = std::min(1.0f, lineDistance / radius);
                const float sinA = std::min(1.0f, CrossLength(w, u));
                // Half the sphere's chord less the distance of a3 from the foot of the
                // perpendicular. With c at the origin, radius 10 and a3 = (7.8, 6), the line is 6
                // away, so 8 - 7.8 = 0.2 leads to (8, 6).
                along = radius * std::cos(std::asin(sinR)) - a * std::cos(std::asin(sinA));
            }
            position = a3 + Normalized(b3 - a3) * along;
            return;
        }
        a3 = b3;
        a = b;
    }
    if (!m_Points.empty()) position = m_Points.back().position;
}

void CSpline::DrawDebug(const D3DXCOLOR& color)
{
    // Asked first because it rebuilds a dirty spline, which the check below relies on.
    const float length = GetLength();
    if (m_Points.empty() || m_Segments.empty()) return;
    CDebugInfo* overlay = CDebugInfo::Instance();
    D3DXVECTOR3 prev = m_Points.front().position;
    for (int i = 0; i < 1000; ++i) {
        D3DXVECTOR3 p;
        // A failed sample keeps prev, so the next arrow bridges the gap. The queries also
        // overwrite the spline's stored direction.
        if (!GetPosition(static_cast<float>(i) * 0.001f * length, p)) continue;
        overlay->DrawArrow(prev, p, 0.05f, 0.02f, color);
        prev = p;
    }
}

void CSpline::DrawDirection(float distance, float length, const D3DXCOLOR& color)
{
    D3DXVECTOR3 p;
    if (!GetPosition(distance, p)) return;
    CDebugInfo::Instance()->AddLine(p, p + m_Direction * length, color);
}

// --- Free functions -----------------------------------------------------------------

float HermiteChordLength(const D3DXVECTOR3& p0, const D3DXVECTOR3& t0, const D3DXVECTOR3& p1, const D3DXVECTOR3& t1)
{
    D3DXVECTOR3 prev = Hermite(p0, t0, p1, t1, 0.0f);
    float length = 0.0f;
    for (float s = 0.01f; s <= 1.0f; s += 0.01f) {
        const D3DXVECTOR3 p = Hermite(p0, t0, p1, t1, s);
        length += Distance(p, prev);
        prev = p;
    }
    return length;
}

float CatmullRomChordLength(const D3DXVECTOR3& p0, const D3DXVECTOR3& p1, const D3DXVECTOR3& p2, const D3DXVECTOR3& p3)
{
    D3DXVECTOR3 prev = p1;
    float length = 0.0f;
    // Repeats the sampling of TCatmullRomCurve::ComputeLength; change both together or their
    // lengths will disagree.
    for (float s = 0.1f; s < 1.000001f; s += 0.05f) {
        const D3DXVECTOR3 p = CatmullRom(p0, p1, p2, p3, s);
        length += Distance(p, prev);
        prev = p;
    }
    return length;
}

// The product is formed in a local first, so cross may point at a or b.
float CrossLength(const D3DXVECTOR3& a, const D3DXVECTOR3& b, D3DXVECTOR3* cross)
{
    D3DXVECTOR3 c;
    D3DXVec3Cross(&c, &a, &b);
    if (cross != nullptr) *cross = c;
    return D3DXVec3Length(&c);
}

void DrawLine(IDirect3DDevice9* device, const D3DXVECTOR3& from, const D3DXVECTOR3& to)
{
    if (device == nullptr) return;
    const D3DXVECTOR3 line[2] = {from, to};
    CResourceManager::Instance()->SetFVF(D3DFVF_XYZ);
    CResourceManager::Instance()->SetVertexShader(nullptr);
    // The stride of three floats matches the position-only format set above. Format and shader
    // stay set afterwards.
    CResourceManager::Instance()->DrawPrimitiveUP(D3DPT_LINELIST, 1, line, sizeof(D3DXVECTOR3));
}
