// Paths: position queries by kind, the builders and debug drawing.
#include "Units/Path.h"

#include "DrawingUtils/DebugInfo.h"
#include "Scene/Object.h"
#include "Units/SceneModelAccess.h"
#include "Units/UnitManager.h"
#include "Units/UnitVectors.h"
#include "Utils/Log.h"
#include "Utils/VectorMath.h"

#include <algorithm>
#include <cmath>

namespace {

// Answers where a unit stands and which way it heads after a given distance along one of four
// route shapes. A builder picks the shape by setting m_nKind and fills the data that shape reads;
// GetLength and GetPosition then switch on it, and the sampling queries, blending, resampling and
// drawing go through those two. Successful position queries also store their result in m_Position,
// and GetDirection returns whatever heading was stored last, so it belongs right after the query
// it describes. Builders that succeed leave looping off, except Resample, which takes the setting
// of its source.
const D3DXCOLOR Blue(0.0f, 0.0f, 1.0f, 1.0f);
const D3DXCOLOR Red(1.0f, 0.0f, 0.0f, 1.0f);
const D3DXCOLOR Green(0.0f, 1.0f, 0.0f, 1.0f);

} // namespace

// Until a query or SetLine stores something, the position and heading hold the largest float, not
// zero.
CPath::CPath() : m_LineEnd(UnsetVector), m_LineStart(UnsetVector), m_Position(UnsetVector), m_Direction(UnsetVector), m_RoundCentre(UnsetVector) { }

D3DXVECTOR3 CPath::QuerySeed() const
{
    // A round path writes only x and y: the rest comes from its start.
    return m_nKind == KindRound ? m_LineStart : m_Position;
}

bool CPath::CorrectBySurface(D3DXVECTOR3& position)
{
    // With surface use off or no surface set, the point passes unchanged and counts as valid.
    if (!m_bUseSurface || m_pSurface == nullptr) return true;
    // x and y go in by value, so the surface can rewrite position through the reference without
    // disturbing its own inputs.
    return SurfaceIsValidPosition(m_pSurface, position.x, position.y, position);
}

float CPath::GetLength()
{
    // Polyline points carry running distances, so the last one holds the total. A round path is
    // arc length, angle in radians times radius: 1.5 at radius 10.1 gives 15.15.
    switch (m_nKind) {
    case KindSmooth: return m_SmoothCurve.GetLength();
    case KindPolyline: return m_Polyline.empty() ? 0.0f : m_Polyline.back().distance;
    case KindStraight: return Distance(m_LineEnd, m_LineStart);
    case KindRound: return m_fRoundAngle * m_fRoundRadius;
    default: return 0.0f;
    }
}

bool CPath::GetSmoothPosition(float distance, D3DXVECTOR3& position)
{
    // A distance past the end is clamped, so position and heading are still written for the end
    // point while the result is false. A distance exactly equal to the length counts as inside
    // here, whereas the other kinds treat it as the end.
    const float length = m_SmoothCurve.GetLength();
    const bool inside = distance <= length;
    // A spline that cannot answer (fewer than two samples, or a negative
    // distance) is a failure, not a position.
    if (!m_SmoothCurve.GetPosition(inside ? distance : length, m_Position)) return false;
    position = m_Position;
    m_Direction = m_SmoothCurve.GetDirection();
    return inside;
}

bool CPath::GetPosition(float& distance, D3DXVECTOR3& position)
{
    if (m_nKind != KindNone && m_bLoop) {
        const float length = GetLength();
        // Wrapping is strict: with length 10, a distance of 23 becomes 3 but 10 stays 10. The
        // length test keeps fmod from dividing by zero, which would turn the caller's distance
        // into NaN.
        if (length > 0.0f && length < distance) distance = std::fmod(distance, length);
    }
    const float d = distance;
    switch (m_nKind) {
    case KindSmooth: return GetSmoothPosition(d, position);

    case KindPolyline: {
        if (m_Polyline.empty()) return false;
        const size_t last = m_Polyline.size() - 1;
        // A single point has no leg, so the position is written, the heading keeps its old value
        // and the result says the end is reached.
        if (last == 0) {
            position = m_Position = m_Polyline[0].position;
            return false;
        }
        if (d < m_Polyline[last].distance) {
            // Finds the first point lying beyond d, starting at 1 so that k - 1 exists. With
            // distances 0, 4 and 10 and d = 6, k becomes 2 and the point lies on the leg from 4 to
            // 10.
            size_t k = 1;
            while (k < last && !(m_Polyline[k].distance > d)) ++k;
            const TPolylinePoint& p0 = m_Polyline[k - 1];
            const TPolylinePoint& p1 = m_Polyline[k];
            const float span = p1.distance - p0.distance;
            // The weights are the shares of the leg on the opposite side: for d = 6 between 4 and
            // 10, a = 4/6 and b = 2/6. From d = 0 upwards span is positive; a negative d before
            // two coinciding first points gives zero, and the else branch avoids that division.
            if (span > 0.0f) {
                const float a = (p1.distance - d) / span;
                const float b = (d - p0.distance) / span;
                m_Position = p0.position * a + p1.position * b;
            } else {
                m_Position = p1.position;
            }
            // The heading is constant along a leg and jumps at each corner; nothing is blended.
            m_Direction = Normalized(p1.position - p0.position);
            position = m_Position;
            return true;
        }
        // At or past the end the caller still receives the last point and the heading of the last
        // leg, with false as the signal.
        m_Position = m_Polyline[last].position;
        m_Direction = Normalized(m_Polyline[last].position - m_Polyline[last - 1].position);
        position = m_Position;
        return false;
    }

    case KindStraight: {
        bool inside = false;
        // Coinciding ends give no direction to normalise, so the point is written and inside stays
        // false for every distance. This kind never writes m_Direction; the heading comes from
        // SetLine.
        if (m_LineStart == m_LineEnd) {
            m_Position = m_LineStart;
        } else {
            const float length = Distance(m_LineEnd, m_LineStart);
            const D3DXVECTOR3 u = Normalized(m_LineEnd - m_LineStart);
            inside = d < length;
            m_Position = m_LineStart + u * (inside ? d : length);
        }
        // The surface may adjust the point, but its verdict does not change the result here, while
        // a round path fails on it.
        CorrectBySurface(m_Position);
        position = m_Position;
        return inside;
    }

    case KindRound: {
        // Turns travelled arc length back into an angle: 5.05 along a radius of 10.1 is 0.5
        // radians.
        const float a = d / m_fRoundRadius;
        // Written as a negated "less than" so that NaN, which 0 / 0 gives for a zero radius, also
        // fails. The caller's position is untouched in that case.
        if (!(a < m_fRoundAngle)) return false;
        const float theta = m_nRoundSense == SenseIncreasing ? m_fRoundStartAngle + a : m_fRoundStartAngle - a;
        position.x = m_RoundCentre.x + m_fRoundRadius * std::cos(theta);
        position.y = m_RoundCentre.y + m_fRoundRadius * std::sin(theta);
        // A refused point has already overwritten the caller's x and y, but m_Position and
        // m_Direction still describe the last successful query.
        if (m_bUseSurface && m_pSurface != nullptr && !CorrectBySurface(position)) return false;
        m_Position = position;
        // The heading is the radius turned a quarter circle in the travel direction: r = (1, 0)
        // gives (0, 1) when increasing and (0, -1) when decreasing. Its z is zero, so it stays
        // horizontal even where the surface changes the height.
        const D3DXVECTOR3 r = m_Position - m_RoundCentre;
        const D3DXVECTOR3 tangent
                = m_nRoundSense == SenseIncreasing ? D3DXVECTOR3(-r.y, r.x, 0.0f) : D3DXVECTOR3(r.y, -r.x, 0.0f);
        m_Direction = Normalized(tangent);
        return true;
    }

    default: return false;
    }
}

bool CPath::FindNearestPosition(D3DXVECTOR3& nearest, float& distance, const D3DXVECTOR3& point)
{
    const float length = GetLength();
    // Tests 31 evenly spaced points and does not refine between them, so a path of length 60 is
    // resolved in steps of 2. Afterwards this path's stored position and heading belong to the
    // last sample, not to the nearest one.
    float best = UnsetValue;
    for (int i = 0; i <= 30; ++i) {
        float d = static_cast<float>(i) * length / 30.0f;
        D3DXVECTOR3 p = QuerySeed();
        if (!GetPosition(d, p)) {
            // Straight, polyline and round paths report their very end as the
            // end reached; take the sample just short of it instead.
            if (i < 30) return false;
            d = length * (1.0f - 1.0e-5f);
            if (!GetPosition(d, p)) return false;
        }
        const float gap = Distance(p, point);
        // A tie keeps the earlier sample, so the shorter distance wins.
        if (gap < best) {
            best = gap;
            nearest = p;
            distance = d;
        }
    }
    return true;
}

bool CPath::IsBlocked(const CUnit* unit, const UnitManager* manager, int count, float distance)
{
    if (distance < 0.0f) return true;
    // Samples run from the start of the path and leave out the start itself: distance 20 and count
    // 4 test 5, 10, 15 and 20. A count below 1 tests nothing and reports the path as free.
    const float reach = std::min(GetLength(), distance);
    for (int i = 1; i <= count; ++i) {
        float d = static_cast<float>(i) * reach / static_cast<float>(count);
        D3DXVECTOR3 p = QuerySeed();
        // A failed query counts as blocked, so a sample on the very end of a polyline, straight or
        // round path blocks too.
        if (!GetPosition(d, p)) return true;
        if (manager != nullptr && manager->IsPositionOccupied(p, unit)) return true;
    }
    return false;
}

bool CPath::ReachesEndWithin(float distance, int count)
{
    if (distance < 0.0f) return true;
    if (count < 1) return false;
    // Wrapping would put a distance past the end back onto the path, so looping is suspended. The
    // loop stops through its condition instead of returning, so that the caller's setting is
    // restored below.
    const bool loop = m_bLoop;
    m_bLoop = false;
    const float reach = std::min(GetLength(), distance);
    bool reaches = false;
    for (int i = 1; i <= count && !reaches; ++i) {
        float d = static_cast<float>(i) * reach / static_cast<float>(count);
        D3DXVECTOR3 p;
        reaches = !GetPosition(d, p);
    }
    m_bLoop = loop;
    return reaches;
}

bool CPath::Clear()
{
    // Only the kind and the node, polyline and curve data go. The surface, the flags, the line and
    // round values and the last position and heading stay.
    m_nKind = KindNone;
    m_NodePath.clear();
    m_Polyline.clear();
    m_SmoothCurve.Clear();
    return true;
}

void CPath::AddPolylinePoint(const D3DXVECTOR3& point)
{
    // Each point stores the distance travelled up to it, which GetPosition searches: points at x =
    // 0, 4 and 10 store 0, 4 and 10.
    const float distance
            = m_Polyline.empty() ? 0.0f : m_Polyline.back().distance + Distance(point, m_Polyline.back().position);
    m_Polyline.push_back({distance, point});
}

void CPath::SetPolyline(const std::vector<D3DXVECTOR3>& points)
{
    m_Polyline.clear();
    for (const D3DXVECTOR3& p : points) AddPolylinePoint(p);
}

bool CPath::BuildPathBetweenNodes(NetNode* from, NetNode* to)
{
    // The kind is reset before any check, so after a failure the queries answer false instead of
    // following the previous route.
    m_nKind = KindNone;
    m_bLoop = false;
    if (to == nullptr || !IsSurfaceInitialised(m_pSurface) || from == nullptr || from == to) return false;
    m_NodePath.clear();
    if (!SurfaceFindPath(m_pSurface, from, to, m_NodePath, m_bSmoothPath)) return false;
    // Five or more nodes make a curve, two to four a polyline, and a single node is no path. Only
    // the container of the chosen kind is refilled.
    if (m_NodePath.size() >= 5) {
        m_nKind = KindSmooth;
        m_SmoothCurve.Clear();
        for (NetNode* node : m_NodePath) m_SmoothCurve.AddPoint(GetNodePosition(node));
        return true;
    }
    if (m_NodePath.size() >= 2) {
        m_nKind = KindPolyline;
        m_Polyline.clear();
        for (NetNode* node : m_NodePath) AddPolylinePoint(GetNodePosition(node));
        return true;
    }
    return false;
}

bool CPath::BuildPathFromPosition(const D3DXVECTOR3& start, NetNode* target)
{
    m_nKind = KindNone;
    m_bLoop = false;
    if (target == nullptr || !IsSurfaceInitialised(m_pSurface)) return false;
    m_NodePath.clear();
    if (!SurfaceFindPathFromPosition(m_pSurface, start, target, m_NodePath, m_bSmoothPath) || m_NodePath.empty()) {
        return false;
    }
    if (m_NodePath.size() >= 6) {
        m_nKind = KindSmooth;
        m_SmoothCurve.Clear();
        m_SmoothCurve.AddPoint(start);
        // The start stands in for the first node and the last node is left out, so six nodes give
        // five curve points. BuildPath closes the curve with the exact target.
        for (size_t i = 1; i + 1 < m_NodePath.size(); ++i) m_SmoothCurve.AddPoint(GetNodePosition(m_NodePath[i]));
        return true;
    }
    // Here every node is kept after the start, so even a one-node result gives two points.
    m_nKind = KindPolyline;
    m_Polyline.clear();
    AddPolylinePoint(start);
    for (NetNode* node : m_NodePath) AddPolylinePoint(GetNodePosition(node));
    return true;
}

bool CPath::BuildPath(const D3DXVECTOR3& start, const D3DXVECTOR3& target)
{
    m_bLoop = false;
    NetNode* node = SurfaceGetNodeAt(m_pSurface, target.x, target.y);
    // Leaves the previous kind and its data in place, with looping already off.
    if (node == nullptr) return false;
    if (!BuildPathFromPosition(start, node)) return false;
    const D3DXVECTOR3 nodePosition = GetNodePosition(node);
    const D3DXVECTOR3 end(target.x, target.y, nodePosition.z);
    if (m_nKind == KindPolyline) {
        // The last leg adds only its horizontal length.
        const float dx = end.x - nodePosition.x, dy = end.y - nodePosition.y;
        m_Polyline.push_back({m_Polyline.back().distance + std::sqrt(dx * dx + dy * dy), end});
    } else if (m_nKind == KindSmooth) {
        // The target takes the place of the last node, which BuildPathFromPosition left out.
        m_SmoothCurve.AddPoint(end);
    }
    return true;
}

bool CPath::SetLine(const D3DXVECTOR3& start, const D3DXVECTOR3& end)
{
    m_bLoop = false;
    m_LineStart = start;
    m_LineEnd = end;
    m_nKind = KindStraight;
    // GetPosition does not set a heading for straight paths, so it is stored here; equal ends keep
    // the earlier heading.
    if (start != end) m_Direction = Normalized(end - start);
    return true;
}

bool CPath::SetRound(const D3DXVECTOR3& start, const D3DXVECTOR3& centre, int sense, float angle)
{
    m_bLoop = false;
    m_nKind = KindRound;
    m_RoundCentre = centre;
    m_LineStart = start;
    // Any sense but "increasing" travels the decreasing way.
    m_nRoundSense = sense == SenseIncreasing ? SenseIncreasing : SenseDecreasing;
    m_fRoundAngle = angle;
    float pitch = 0.0f;
    // The vector points from the centre outwards, so its yaw is the angle at which the circle
    // passes the start. The pitch is not used.
    DirectionToYawPitch(start - centre, m_fRoundStartAngle, pitch);
    // The circle is one percent wider than the real gap: a start 10 from the centre travels at
    // radius 10.1, so distance 0 already lies 0.1 outside the start.
    m_fRoundRadius = Distance(start, centre) * 1.01f;
    return m_fRoundRadius > 0.0f;
}

bool CPath::BuildArc(const D3DXVECTOR3& start, const D3DXVECTOR3& centre, const D3DXVECTOR3& end)
{
    m_bLoop = false;
    m_nKind = KindSmooth;
    m_SmoothCurve.Clear();
    // Splits both ends into a unit direction and a length, so that the angle and the radius can be
    // interpolated separately.
    D3DXVECTOR3 u = start - centre, v = end - centre;
    const float lu = D3DXVec3Length(&u), lv = D3DXVec3Length(&v);
    u = Normalized(u);
    v = Normalized(v);
    const float theta = std::atan2(CrossLength(u, v), D3DXVec3Dot(&u, &v));
    D3DXVECTOR3 n;
    const D3DXVECTOR3 up(0.0f, 0.0f, 1.0f);
    // n is the end direction turned a quarter circle clockwise. If u lies within 90 degrees of n,
    // a positive turn leads to the end, otherwise a negative one. For u = (1, 0, 0) and v = (0, 1,
    // 0), n equals u and the sign is +1.
    D3DXVec3Cross(&n, &v, &up);
    const float sign = std::atan2(CrossLength(u, n), D3DXVec3Dot(&u, &n)) < 1.5707964f ? 1.0f : -1.0f;
    m_SmoothCurve.AddPoint(start);
    for (int i = 1; i <= 9; ++i) {
        const float f = static_cast<float>(i) / 10.0f;
        D3DXMATRIX rotation;
        D3DXMatrixRotationZ(&rotation, sign * theta * f);
        D3DXVECTOR3 r;
        D3DXVec3TransformNormal(&r, &u, &rotation);
        // The radius moves linearly from lu to lv: with 10 and 20, the middle sample (i = 5) lies
        // 15 from the centre at half the angle.
        m_SmoothCurve.AddPoint(centre + r * ((1.0f - f) * lu + f * lv));
    }
    m_SmoothCurve.AddPoint(end);
    return true;
}

bool CPath::BuildArcAroundObject(const D3DXVECTOR3& start, Object* centre, Object* end)
{
    if (centre == nullptr || end == nullptr || centre == end) return false;
    // The objects' positions are read once; the arc does not follow them if they move later.
    return BuildArc(start, AsPosition(centre->GetPosition()), AsPosition(end->GetPosition()));
}

bool CPath::BuildCustomPath(const std::vector<D3DXVECTOR3>& points)
{
    m_bLoop = false;
    Clear();
    if (points.size() < 2) {
        LogPrintf(&MainLog, "Error at function CPath::BuildCustomPath not enough points, must be at least 2.\n");
        return false;
    }
    // Two or three points become a polyline, four or more a curve.
    if (points.size() <= 3) {
        m_nKind = KindPolyline;
        SetPolyline(points);
    } else {
        m_nKind = KindSmooth;
        for (const D3DXVECTOR3& p : points) m_SmoothCurve.AddPoint(p);
    }
    return true;
}

bool CPath::BuildCustomPathPolyline(const std::vector<D3DXVECTOR3>& points)
{
    m_bLoop = false;
    Clear();
    if (points.size() < 2) {
        LogPrintf(
                &MainLog, "Error at function CPath::BuildCustomPathPolyline not enough points, must be at least 2.\n");
        return false;
    }
    m_nKind = KindPolyline;
    SetPolyline(points);
    return true;
}

bool CPath::BuildIntermediatePath(float distance, CPath* newPath, float& newDistance, float blendLength)
{
    if (newPath == nullptr) {
        LogPrintf(&MainLog, "Error at function CPath::BuildIntermediatePath, new path is null.\n");
        return false;
    }
    D3DXVECTOR3 p;
    if (!GetPosition(distance, p)) {
        LogPrintf(&MainLog,
                "Error at function CPath::BuildIntermediatePath, failed to get initial position on this path.\n");
        return false;
    }
    // Position and heading are taken from the old route here, before this path is rebuilt in
    // place.
    const D3DXVECTOR3 heading = m_Direction;
    D3DXVECTOR3 q;
    float dn = 0.0f;
    if (!newPath->FindNearestPosition(q, dn, p)) {
        LogPrintf(&MainLog,
                "Error at function CPath::BuildIntermediatePath, failed to get nearest position on new path.\n");
        return false;
    }
    // Without a blend length the join is a straight line to the nearest sampled point of the new
    // path.
    if (blendLength == 0.0f) {
        SetLine(p, q);
        newDistance = dn;
        return true;
    }
    m_bLoop = false;
    Clear();
    m_nKind = KindSmooth;
    m_SmoothCurve.AddPoint(p);
    // The inner points lie a third of the blend along each heading, which lines the curve up with
    // both routes. With blend 9 and nearest distance 20, they sit 3 past p and 3 before the point
    // at 29.
    m_SmoothCurve.AddPoint(p + heading * (blendLength / 3.0f));
    float d2 = dn + blendLength;
    D3DXVECTOR3 q2;
    // This also wraps d2 on a looped new path, so newDistance is the wrapped value. By now the old
    // route is cleared, so a failure leaves this path without a kind, while the earlier failures
    // keep it.
    if (!newPath->GetPosition(d2, q2)) {
        LogPrintf(&MainLog,
                "Error at function CPath::BuildIntermediatePath, failed to get additional position on new path.\n");
        Clear();
        return false;
    }
    const D3DXVECTOR3 heading2 = newPath->GetDirection();
    m_SmoothCurve.AddPoint(q2 - heading2 * (blendLength / 3.0f));
    m_SmoothCurve.AddPoint(q2);
    newDistance = d2;
    return true;
}

bool CPath::Resample(CPath& source, int count)
{
    if (count <= 2) return false;
    // Spreads count points over the full length, both ends included: length 100 and count 5 give a
    // step of 25.
    const float step = source.GetLength() / static_cast<float>(count - 1);
    std::vector<D3DXVECTOR3> points;
    for (int i = 0; i < count; ++i) {
        float d = static_cast<float>(i) * step;
        D3DXVECTOR3 p = source.QuerySeed();
        // The result is not checked because polyline and straight paths return false at their end
        // and still write the end point.
        source.GetPosition(d, p);
        points.push_back(p);
    }
    // Repeating the first point closes the ring, so a looped source yields count + 1 points.
    if (source.GetLoop() && !points.empty()) points.push_back(points.front());
    const bool built = BuildCustomPath(points);
    // Must follow BuildCustomPath, which switches looping off.
    m_bLoop = source.GetLoop();
    return built;
}

void CPath::DrawDebug(CDebugInfo* overlay)
{
    if (overlay == nullptr) return;
    // Looping is suspended while drawing and restored at the end. The queries made here overwrite
    // the stored position and heading.
    const bool loop = m_bLoop;
    m_bLoop = false;
    switch (m_nKind) {
    case KindSmooth:
        if (m_SmoothCurve.GetPointCount() > 0) {
            m_SmoothCurve.DrawDebug(Blue);
            D3DXVECTOR3 p;
            float d = 0.0f;
            if (GetPosition(d, p)) overlay->DrawCube(1.0f, p, Red);
            d = GetLength() - 0.01f;
            if (GetPosition(d, p)) overlay->DrawCube(1.0f, p, Red);
        }
        break;
    case KindPolyline:
        if (m_Polyline.size() >= 2) {
            overlay->DrawCube(1.0f, m_Polyline.front().position, Red);
            for (size_t i = 1; i < m_Polyline.size(); ++i) {
                overlay->AddLine(m_Polyline[i - 1].position, m_Polyline[i].position, i % 2 == 1 ? Blue : Red);
            }
            overlay->DrawCube(1.0f, m_Polyline.back().position, Red);
        }
        break;
    case KindStraight: overlay->AddLine(m_LineStart, m_LineEnd, Blue); break;
    case KindRound: {
        // Draws nine of ten equal steps; the tenth would query the arc's very end, which
        // GetPosition refuses.
        const float s = m_fRoundAngle * m_fRoundRadius / 10.0f;
        for (int i = 1; i <= 9; ++i) {
            D3DXVECTOR3 a = QuerySeed(), b = QuerySeed();
            float da = static_cast<float>(i - 1) * s, db = static_cast<float>(i) * s;
            if (GetPosition(da, a) && GetPosition(db, b)) overlay->AddLine(a, b, Green);
        }
        break;
    }
    default: break;
    }
    m_bLoop = loop;
}
