// The smooth curve of the unit paths: a Bézier chain resampled into a spline.
#include "Units/BezierPath.h"
#include "Units/UnitVectors.h"

#include <algorithm>

// Turns a growing list of control points into a curve that is asked for a position by distance.
// From the fourth point on, AddPoint appends a cubic segment and gives it a range of distances
// measured by MeasureSegment. Build walks that chain in equal steps through GetBezierPosition and
// hands the samples to the spline. GetPosition, GetLength and DrawDebug answer from the spline and
// rebuild it first when AddPoint or Clear has reset m_bBuilt.
D3DXVECTOR3 CubicBezierPoint(
        const D3DXVECTOR3& p0, const D3DXVECTOR3& p1, const D3DXVECTOR3& p2, const D3DXVECTOR3& p3, float t)
{
    const double s = t;
    const double r = 1.0 - s;
    // The four weights sum to 1, and a t slightly above 1 simply carries the curve on past p3.
    const double w0 = r * r * r, w1 = 3.0 * s * r * r, w2 = 3.0 * s * s * r, w3 = s * s * s;
    return D3DXVECTOR3(static_cast<float>(w0 * p0.x + w1 * p1.x + w2 * p2.x + w3 * p3.x),
            static_cast<float>(w0 * p0.y + w1 * p1.y + w2 * p2.y + w3 * p3.y),
            static_cast<float>(w0 * p0.z + w1 * p1.z + w2 * p2.z + w3 * p3.z));
}

float CBezierPath::MeasureSegment(const TBezierSegment& segment) const
{
    const float step = 1.0f / static_cast<float>(m_nSamplesPerSegment);
    D3DXVECTOR3 prev = segment.P0;
    float length = 0.0f;
    for (float t = step; t < 1.0f; t += step) {
        const D3DXVECTOR3 p = CubicBezierPoint(segment.P0, segment.P1, segment.P2, segment.P3, t);
        length += Distance(p, prev);
        prev = p;
    }
    // Stepping t collects rounding errors, so the last chord runs to P3 itself instead of a sample
    // at t = 1.
    return length + Distance(segment.P3, prev);
}

void CBezierPath::AddPoint(const D3DXVECTOR3& position)
{
    m_bBuilt = false;
    m_ControlPoints.push_back(position);
    const size_t n = m_ControlPoints.size();
    if (n < 4) return;
    if (n == 4) {
        TBezierSegment segment {
                0.0f, 0.0f, m_ControlPoints[0], m_ControlPoints[1], m_ControlPoints[2], m_ControlPoints[3]};
        segment.end = MeasureSegment(segment);
        m_fBezierLength = segment.end;
        m_Segments.push_back(segment);
        return;
    }
    // Split the newest segment at its parameter midpoint (de Casteljau); the new
    // segment starts there, tangent to it, and wins for every later distance.
    const TBezierSegment& last = m_Segments.back();
    // last, A and B refer into m_Segments, which push_back may reallocate, so they must be read
    // before the new segment is stored.
    const D3DXVECTOR3& A = last.P0;
    const D3DXVECTOR3& B = last.P1;
    const D3DXVECTOR3& C = m_ControlPoints[n - 3];
    const D3DXVECTOR3& D = m_ControlPoints[n - 2];
    const D3DXVECTOR3 AB = A + (B - A) * 0.5f;
    const D3DXVECTOR3 BC = B + (C - B) * 0.5f;
    const D3DXVECTOR3 CD = C + (D - C) * 0.5f;
    const D3DXVECTOR3 ABC = AB + (BC - AB) * 0.5f;
    const D3DXVECTOR3 BCD = BC + (CD - BC) * 0.5f;
    const D3DXVECTOR3 M = ABC + (BCD - ABC) * 0.5f;
    TBezierSegment segment {0.0f, 0.0f, M, BCD, D, position};
    // Half the length stands in for the parameter midpoint, matching the linear step from distance
    // to t in GetBezierPosition. If the last segment covers 0 to 10, the new one starts at 5;
    // measured at 12, it ends at 17, the new chain length.
    segment.start = last.end - (last.end - last.start) * 0.5f;
    segment.end = segment.start + MeasureSegment(segment);
    m_fBezierLength = segment.end;
    m_Segments.push_back(segment);
}

void CBezierPath::Clear()
{
    m_ControlPoints.clear();
    m_Segments.clear();
    m_Spline.Clear();
    m_bBuilt = false;
}

bool CBezierPath::GetBezierPosition(float distance, D3DXVECTOR3& position)
{
    if (m_ControlPoints.size() <= 3 || distance > m_fBezierLength || distance < 0.0f) return false;
    for (auto segment = m_Segments.rbegin(); segment != m_Segments.rend(); ++segment) {
        if (segment->start <= distance && distance <= segment->end) {
            const float span = segment->end - segment->start;
            const float t = span > 0.0f ? (distance - segment->start) / span : 0.0f;
            position = CubicBezierPoint(segment->P0, segment->P1, segment->P2, segment->P3, t);
            // Near a segment's end this t passes 1, where the cubic still has a value to aim at.
            const D3DXVECTOR3 ahead = CubicBezierPoint(segment->P0, segment->P1, segment->P2, segment->P3, t + 0.01f);
            const D3DXVECTOR3 d = ahead - position;
            D3DXVec3Normalize(&m_Direction, &d);
            return true;
        }
    }
    return false;
}

void CBezierPath::Build()
{
    m_Spline.Clear();
    if (!m_Segments.empty()) {
        // Two segments with a chain length of 60 and 3 points each give a step of 10: the loop
        // samples 0, 10, 20, 30 and 40, and the last control point closes the spline. A count
        // below 1 is taken as 1, which keeps the divisor above zero.
        const float step = m_fBezierLength
                / static_cast<float>(m_Segments.size() * static_cast<size_t>(std::max(m_nSplinePointsPerSegment, 1)));
        if (step > 0.0f && step < m_fBezierLength) {
            float d = 0.0f;
            do {
                D3DXVECTOR3 p(0.0f, 0.0f, 0.0f);
                GetBezierPosition(d, p);
                m_Spline.AddPoint(p);
                d += step;
            } while (m_fBezierLength - d > step);
        }
    }
    if (!m_ControlPoints.empty()) m_Spline.AddPoint(m_ControlPoints.back());
    m_bBuilt = true;
}

void CBezierPath::SetSplinePointsPerSegment(int count)
{
    m_nSplinePointsPerSegment = count;
    Build();
}

bool CBezierPath::GetPosition(float distance, D3DXVECTOR3& position)
{
    if (!m_bBuilt) Build();
    if (!m_Spline.GetPosition(distance, position)) return false;
    // A rebuild leaves the chain's tangent in m_Direction through GetBezierPosition, so the
    // spline's direction is stored after it.
    m_Direction = m_Spline.GetDirection();
    return true;
}

float CBezierPath::GetLength()
{
    if (!m_bBuilt) Build();
    return m_Spline.GetLength();
}

void CBezierPath::DrawDebug(const D3DXCOLOR& color)
{
    if (!m_bBuilt) Build();
    m_Spline.DrawDebug(color);
}
