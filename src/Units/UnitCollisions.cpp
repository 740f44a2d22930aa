// Units as circles on the ground: overlap detection, pushing lower-priority
// units aside, arcs around a collider, head-on avoidance, and the view tests
// (field of view, frustum with the culling box).
#include "Scene/Camera.h"
#include "Scene/GeomObject.h"
#include "Units/SceneModelAccess.h"
#include "Units/Unit.h"
#include "Units/UnitManager.h"
#include "Units/UnitVectors.h"
#include "Utils/NumericUtils.h"

#include <algorithm>
#include <cmath>

// Finds units that overlap this one and steers or pushes them apart. DetectCollisions fills
// m_Colliders, and ResolveCollision and GetResolvePartner work with its first entry, so detection
// has to run before them. ResolveCollision tries an arc through BuildAvoidPath and notes a failure
// in m_bBlocked; finding a way or having no overlap left ends the block and raises m_bBlockEnded.
// For the view tests, UpdateBoundingBox stores local corners that IsInViewFrustum moves into the
// world.
bool CUnit::DetectCollisions()
{
    m_Colliders.clear();
    const int count = m_pManager != nullptr ? m_pManager->GetUnitCount() : 0;
    for (int i = 0; i < count; ++i) {
        CUnit* other = m_pManager->GetUnitAt(i);
        if (other == this) continue;
        // Circles that just touch do not collide: with radii 1 and 1.5, a distance of 2.4 counts
        // and 2.5 does not.
        if (PlanarDistance(m_Position, other->m_Position) < other->m_fRadius + m_fRadius) m_Colliders.push_back(other);
    }
    if (!m_Colliders.empty()) {
        m_bCollisionDetected = true;
        return true;
    }
    // m_bBlockEnded is raised just on the change from blocked to free, not on every frame without
    // a collision.
    if (m_bBlocked) {
        m_bBlocked = false;
        m_bBlockEnded = true;
    }
    m_bCollisionDetected = false;
    return false;
}

bool CUnit::TryPushAside(CUnit* other)
{
    // The higher id has priority, so a unit cannot push one whose id is above its own.
    if (!m_bPushLowerPriority || other == nullptr || m_nId < other->m_nId) return false;
    const D3DXVECTOR3 v = Flattened(other->m_Position - m_Position);
    const float dist = D3DXVec3Length(&v);
    const D3DXVECTOR3 vHat = SafeNormalize(v);
    const D3DXVECTOR3 dHat = SafeNormalize(Flattened(m_Direction));
    const float theta = AngleBetween(dHat, vHat);
    // Toward the other unit's side; a unit exactly here goes to the right.
    D3DXVECTOR3 n(dHat.y, -dHat.x, 0.0f);
    // n starts as the right-hand side of the direction; an angle above a quarter turn means the
    // other unit is on the left.
    if (AngleBetween(n, vHat) > kHalfPi) n = -n;
    const float along = std::cos(theta) * dist;
    // The extra one percent keeps the new place just outside the overlap distance, or MoveAside
    // would refuse it because of this very unit.
    const float h = (other->m_fRadius + m_fRadius) * 1.01f;
    // Pythagoras gives the sideways distance that puts the other unit h away. With radii 1 and 1,
    // h is 2.02; for along = 1 the result is about 1.75. The lower limit of 0 keeps the root real
    // when along exceeds h.
    const float across = std::sqrt(std::max(0.0f, h * h - along * along));
    return other->MoveAside(m_Position + dHat * along + n * across);
}

bool CUnit::MoveAside(const D3DXVECTOR3& point)
{
    D3DXVECTOR3 p = point;
    if (m_bPositionFromSurface) SurfaceIsValidPosition(m_pSurface, p.x, p.y, p);
    // The test comes before any change, so a refused move leaves the unit as it was.
    if (m_pManager != nullptr && m_pManager->IsPositionOccupied(p, this)) return false;
    m_Position = p;
    m_nState = StateMoving;
    // The old target and path progress no longer fit the new place, so they are dropped and the
    // unit waits half a second.
    m_Target = D3DXVECTOR3(UnsetValue, UnsetValue, UnsetValue);
    m_fWaitUntil = Now() + 0.5f;
    m_fPathDistance = 0.0f;
    m_fResolveTime = 0.0f;
    ApplyTransform(p.z);
    return true;
}

void CUnit::ResolveCollision(float stepLength)
{
    if (m_Colliders.empty()) return;
    CUnit* other = m_Colliders.front();
    // Both units pass the same way: a unit already resolving has chosen.
    const int side = other->m_nState == StateMoving ? ChooseAvoidSide(other) : other->m_nAvoidSide;
    bool ok = false;
    // The other unit has priority, so this one gets a path with step 0 and waits 0.3 seconds while
    // the other moves on.
    if (m_bAllowPriorityWhileResolving && other->m_nId > m_nId) {
        ok = BuildAvoidPath(0.0f, other, side);
        m_fWaitUntil = Now() + 0.3f;
    } else {
        ok = BuildAvoidPath(stepLength, other, side);
    }
    m_nState = StateResolve;
    // Reads m_bBlocked from the previous attempt, so it must stay above the line that overwrites
    // it.
    if (m_bBlocked && ok) m_bBlockEnded = true;
    m_bBlocked = !ok;
}

// Returns 1 when the other unit is to the right or straight ahead, and 2 when it is to the left.
// Facing (0, 1), a unit at offset (2, 5) gives 1 and one at (-2, 5) gives 2. The choice is stored
// so that the other unit can take it over.
int CUnit::ChooseAvoidSide(CUnit* other)
{
    const D3DXVECTOR3 n(m_Direction.y, -m_Direction.x, 0.0f);
    const D3DXVECTOR3 v = other->m_Position - m_Position;
    m_nAvoidSide = AngleBetween(n, v) <= kHalfPi ? 1 : 2;
    return m_nAvoidSide;
}

bool CUnit::BuildAvoidPath(float stepLength, CUnit* other, int side)
{
    m_fPathDistance = 0.0f;
    const float theta = AngleBetween(m_Direction, other->m_Position - m_Position);
    // The arc is longest for a collider straight ahead: theta 0 gives pi, a half circle, and a
    // quarter of pi gives half of that. From the side it would shrink to 0, so 0.5 is the minimum.
    // The random factor then varies it by up to a fifth.
    const float alpha = std::max(0.5f, kPi - 2.0f * theta) * RandomInRange(0.8f, 1.2f);
    // A collider exactly here leaves no circle to walk round.
    if (!m_Path.SetRound(m_Position, other->m_Position, side, alpha)) return false;
    // Half the time needed to walk the arc: radius 2, alpha 3 and speed 2 give 1.5 seconds. A
    // standing unit gets 0, which avoids the division.
    m_fResolveTime = m_fSpeed > 0.0f ? m_Path.GetRoundRadius() * alpha / m_fSpeed * 0.5f : 0.0f;

    const float previousDistance = m_fPathDistance;
    const D3DXVECTOR3 previousPosition = m_Position, previousDirection = m_Direction;
    m_fPathDistance = stepLength;
    // The step is tried on the real members because IsUnitOverlapping reads the unit's own
    // position. If the path gives no position or the new place overlaps a unit, the saved values
    // are put back below.
    if (m_Path.GetPosition(m_fPathDistance, m_Position)) {
        m_Direction = m_Path.GetDirection();
        if (m_pManager == nullptr || !m_pManager->IsUnitOverlapping(this)) return true;
    }
    m_fPathDistance = previousDistance;
    m_Position = previousPosition;
    m_Direction = previousDirection;
    return false;
}

// The directions must be opposite to within about 20 degrees, the other unit within about 10
// degrees of straight ahead, and no farther than ten of this unit's radii. As the radius is this
// unit's own, the answer can differ when asked from the other side.
bool CUnit::IsHeadOnApproach(const CUnit* other) const
{
    const D3DXVECTOR3 toOther = other->m_Position - m_Position;
    return std::fabs(AngleBetween(m_Direction, other->m_Direction) - kPi) <= 0.34906587f
            && AngleBetween(m_Direction, SafeNormalize(toOther)) <= 0.17453294f
            && D3DXVec3Length(&toOther) <= 10.0f * m_fRadius;
}

CUnit* CUnit::FindUnitAhead()
{
    if (!m_bAvoidCollisions || m_pManager == nullptr) return nullptr;
    CUnit* nearest = nullptr;
    float best = 0.0f;
    for (int i = 0; i < m_pManager->GetUnitCount(); ++i) {
        CUnit* other = m_pManager->GetUnitAt(i);
        // Both units must have avoidance switched on; one that has it off is passed over here.
        if (other == this || !other->m_bAvoidCollisions || !IsHeadOnApproach(other)) continue;
        const float distance = Distance(other->m_Position, m_Position);
        if (nearest == nullptr || distance < best) {
            nearest = other;
            best = distance;
        }
    }
    return nearest;
}

CUnit* CUnit::GetResolvePartner() const
{
    return m_nState == StateResolve && !m_Colliders.empty() ? m_Colliders.front() : nullptr;
}

bool CUnit::IsInFOV(const CUnit* other) const
{
    if (other == nullptr || other == this) return false;
    // m_fFov is the full opening angle in radians, so half of it lies on either side of the
    // direction.
    return AngleBetween(m_Direction, SafeNormalize(other->m_Position - m_Position)) <= m_fFov * 0.5f;
}

void CUnit::UpdateBoundingBox()
{
    if (m_pGeometry == nullptr) return;
    D3DXVECTOR3 low, high;
    GetGeomObjectMeshes().GetLocalBounds(m_pGeometry, low, high);
    // Written as a negated comparison so that NaN bounds fail too; the finite checks catch
    // infinite extents.
    if (!(low.x <= high.x && low.y <= high.y && low.z <= high.z) || !std::isfinite(high.x - low.x)
            || !std::isfinite(high.y - low.y) || !std::isfinite(high.z - low.z)) {
        low = high = D3DXVECTOR3(0.0f, 0.0f, 0.0f); // no meshes, no box
    }
    // Scales about the centre of the box: a width of 4 at scale 1.5 grows by 1 on each side to 6.
    const D3DXVECTOR3 grow = (high - low) * ((m_fBoundingBoxScale - 1.0f) * 0.5f);
    low -= grow;
    high += grow;
    const D3DXVECTOR3 corners[8] = {D3DXVECTOR3(low.x, low.y, low.z), D3DXVECTOR3(high.x, low.y, low.z),
            D3DXVECTOR3(high.x, high.y, low.z), D3DXVECTOR3(low.x, high.y, low.z), D3DXVECTOR3(low.x, low.y, high.z),
            D3DXVECTOR3(high.x, low.y, high.z), D3DXVECTOR3(high.x, high.y, high.z),
            D3DXVECTOR3(low.x, high.y, high.z)};
    std::copy(corners, corners + 8, m_BoxCorners);
}

void CUnit::SetBoundingBoxScale(float scale)
{
    m_fBoundingBoxScale = scale;
    UpdateBoundingBox();
}

bool CUnit::IsInViewFrustum() const
{
    if (m_pDummy == nullptr) return true;
    D3DXVECTOR3 corners[8];
    for (int i = 0; i < 8; ++i) D3DXVec3TransformCoord(&corners[i], &m_BoxCorners[i], &m_pDummy->GetWorldMatrix());
    const D3DXPLANE* planes = Camera::GetActiveFrustumPlanes();
    for (int p = 0; p < 6; ++p) {
        const D3DXPLANE& plane = planes[p];
        // The box is rejected when all eight corners lie behind one plane. A large box near an
        // edge of the frustum can pass although no part of it is visible, which costs drawing but
        // hides nothing wrongly.
        const bool inside = std::any_of(corners, corners + 8, [&plane](const D3DXVECTOR3& c) {
            return plane.a * c.x + plane.b * c.y + plane.c * c.z + plane.d > 0.0f;
        });
        if (!inside) return false;
    }
    return true;
}

void CUnit::SetUsageFrustumCulling(bool use)
{
    m_bUseFrustumCulling = use;
    // Switching culling off has to undo what it may have left hidden, so the geometry, its direct
    // geometry children and the skinning are turned on again.
    if (use) return;
    if (m_pGeometry != nullptr) {
        m_pGeometry->SetVisible(true, false);
        for (Object* child : m_pGeometry->GetChildren()) {
            if (child->GetType() == Object::GeomObjectType) static_cast<GeomObject*>(child)->SetVisible(true, true);
        }
    }
    m_Animations.SetSkinningEnabled(true);
}
