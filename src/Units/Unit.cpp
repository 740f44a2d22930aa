// The unit's life cycle, placement of its dummy, smooth heading and speed profiles.
#include "Units/Unit.h"

#include "Scene/GeomObject.h"
#include "Scene/Object.h"
#include "Units/SceneModelAccess.h"
#include "Units/ScriptLimits.h"
#include "Units/UnitManager.h"
#include "Units/UnitVectors.h"
#include "Utils/Log.h"
#include "Utils/NumericUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// A plain int without locking, so units must be created and deleted on one thread.
int LiveUnitCount = 0;

} // namespace

CUnit::CUnit(lua_State* L) : m_Timer(1.0f, 0.0f, GetGlobalTimer()), m_pState(L)
{
    const float r1 = RandomFraction();
    const float r2 = RandomFraction();
    // A random horizontal direction gives a new unit some heading. Should both numbers be 0,
    // ApplyTransform copes with a direction that has no horizontal length.
    const D3DXVECTOR3 direction(r2, r1, 0.0f);
    D3DXVec3Normalize(&m_Direction, &direction);
    m_Timer.SetTime(0.0f);
    ++LiveUnitCount;
}

int CUnit::GetLiveCount()
{
    return LiveUnitCount;
}

// Hides the objects, cuts the links from script and manager, then gives back what the Lua state
// holds. The state is still used here, so a unit must be deleted before its state is closed.
CUnit::~CUnit()
{
    --LiveUnitCount;
    // The scene keeps the objects; a deleted unit leaves them hidden.
    if (m_pDummy != nullptr) {
        // The type is checked before the cast, as neither the dummy nor its children need be
        // geometry.
        if (m_pDummy->GetType() == Object::GeomObjectType) static_cast<GeomObject*>(m_pDummy)->SetVisible(false, false);
        for (Object* child : m_pDummy->GetChildren()) {
            if (child->GetType() == Object::GeomObjectType) static_cast<GeomObject*>(child)->SetVisible(false, true);
        }
    }
    // A script object that outlives the unit must not reach it, nor delete it again.
    LuaClass<CUnit>::Forget(this);
    if (m_pManager != nullptr) m_pManager->RemoveUnit(this);
    if (m_pState != nullptr) {
        // The caps are counted per state, so whatever this unit used must be returned or later
        // units would run out early.
        ReleaseForUnitsScript(m_pState, ScriptHeld::Coroutine, m_nHeldCoroutines);
        ReleaseForUnitsScript(m_pState, ScriptHeld::Variable, m_nHeldVariables);
        if (m_bHeldForScript) ReleaseForUnitsScript(m_pState, ScriptHeld::Unit, 1);
        // Drops the registry references, without which the coroutines could never be collected
        // while the state lives.
        for (const Coroutine& coroutine : m_Coroutines) luaL_unref(m_pState, LUA_REGISTRYINDEX, coroutine.ref);
        if (m_nScriptRef != -1) luaL_unref(m_pState, LUA_REGISTRYINDEX, m_nScriptRef);
    }
    if (m_bDebugOutput) LogPrintf(&MainLog, "\tUnit \"%s\" deleted.\n", m_Name.c_str());
}

void CUnit::SetDummy(Object* dummy)
{
    m_pDummy = dummy;
    // Only the position is taken over, not the object's rotation. A null dummy leaves the unit
    // where it was.
    if (dummy != nullptr) m_Position = AsPosition(dummy->GetPosition());
}

void CUnit::SetGeometry(GeomObject* geometry)
{
    m_pGeometry = geometry;
    // Detaching the geometry keeps the last radius and culling box.
    if (geometry == nullptr) return;
    D3DXVECTOR3 low, high;
    geometry->GetWorldBoundsMin(&low, false);
    geometry->GetWorldBoundsMax(&high, false);
    // A body without meshes has no extent: no radius rather than an infinite one.
    const bool empty
            = !(low.x <= high.x && low.y <= high.y) || !std::isfinite(high.x - low.x) || !std::isfinite(high.y - low.y);
    // Half the larger horizontal extent; height plays no part. A body 4 wide in x and 6 in y gets
    // radius 3.
    m_fRadius = empty ? 0.0f : std::max((high.x - low.x) * 0.5f, (high.y - low.y) * 0.5f);
    UpdateBoundingBox();
}

void CUnit::SetSurface(Surface* surface)
{
    m_pSurface = surface;
    m_Path.SetSurface(surface);
    // Replaces any height rate set before, so a rate of the caller's own must be set after the
    // surface.
    m_fZChangeSpeed = SurfaceMeanCellSize(surface);
}

void CUnit::SetUserAngles(float x, float y, float z)
{
    m_fUserAngleX = x;
    m_fUserAngleY = y;
    m_fUserAngleZ = z;
}

// Takes over running state such as heading, state and waiting times along with the tuning.
// Position, direction, path, scene objects, acceleration type, destination speed, smooth-rotation
// flag and user angles stay the unit's own.
void CUnit::CopySettings(const CUnit& source)
{
    m_fSpeed = source.m_fSpeed;
    m_fResolveTime = source.m_fResolveTime;
    m_fWaitUntil = source.m_fWaitUntil;
    m_fHeading = source.m_fHeading;
    m_fRotationSpeed = source.m_fRotationSpeed;
    m_fZChangeSpeed = source.m_fZChangeSpeed;
    m_nState = source.m_nState;
    m_nAvoidSide = source.m_nAvoidSide;
    m_bPositionFromSurface = source.m_bPositionFromSurface;
    m_bAllowPriorityWhileResolving = source.m_bAllowPriorityWhileResolving;
    m_bDebugOutput = source.m_bDebugOutput;
    m_bAvoidCollisions = source.m_bAvoidCollisions;
    m_fAvoidUntil = source.m_fAvoidUntil;
    m_bUseAcceleration = source.m_bUseAcceleration;
    m_fMaxSpeed = source.m_fMaxSpeed;
    m_fMinSpeed = source.m_fMinSpeed;
    m_fAccelerationDist = source.m_fAccelerationDist;
    m_fDecelerationDist = source.m_fDecelerationDist;
    m_bUseRotAcceleration = source.m_bUseRotAcceleration;
    m_fMaxRotSpeed = source.m_fMaxRotSpeed;
    m_fMinRotSpeed = source.m_fMinRotSpeed;
    m_fRotAccelerationDist = source.m_fRotAccelerationDist;
    m_fRotDecelerationDist = source.m_fRotDecelerationDist;
    m_bPushLowerPriority = source.m_bPushLowerPriority;
    m_bUseFrustumCulling = source.m_bUseFrustumCulling;
    m_fBoundingBoxScale = source.m_fBoundingBoxScale;
    m_fScale = source.m_fScale;
}

// Turns the heading first, then limits the height and composes the matrix. previousHeight is the
// height the limited climb or descent starts from.
void CUnit::ApplyTransform(float previousHeight)
{
    if (m_bPositionFromSurface) SurfaceIsValidPosition(m_pSurface, m_Position.x, m_Position.y, m_Position);

    // A direction without a horizontal part (or not a number) has no heading:
    // the unit keeps the one it has instead of turning to NaN.
    const float horizontal = std::sqrt(m_Direction.x * m_Direction.x + m_Direction.y * m_Direction.y);
    float heading = m_fHeading == UnsetValue ? 0.0f : m_fHeading;
    if (horizontal > 0.0f && std::isfinite(horizontal)) {
        D3DXVec3Normalize(&m_Direction, &m_Direction);
        // Normalising included z, so the horizontal part may be shorter than 1: (3, 0, 4) becomes
        // (0.6, 0, 0.8) and is divided by 0.6 here.
        const float flat = std::sqrt(m_Direction.x * m_Direction.x + m_Direction.y * m_Direction.y);
        float wanted = std::asin(std::max(-1.0f, std::min(1.0f, m_Direction.y / flat)));
        // asin covers only the half circle with x at or above 0; the other half is mirrored. With
        // the quarter turn added, direction -y is heading 0, +x is a quarter turn, +y a half and
        // -x three quarters.
        if (m_Direction.x < 0.0f) wanted = kPi - wanted;
        wanted += kHalfPi;
        if (wanted < 0.0f) wanted += kTwoPi;
        heading = RotateTowards(wanted);
    }
    // Matters when there was no usable direction: an unset heading becomes 0 before the matrices
    // use it.
    m_fHeading = heading;

    D3DXMATRIX userRotation, headingRotation, rotation, scaling, translation, world;
    D3DXMatrixRotationYawPitchRoll(&userRotation, m_fUserAngleY, m_fUserAngleX, m_fUserAngleZ);
    D3DXMatrixRotationZ(&headingRotation, m_fHeading);
    // D3DX multiplies row vectors, so the left factor acts first: the user angles tilt the model
    // in its own frame, then the heading turns it about z.
    rotation = userRotation * headingRotation;

    if (m_bPositionFromSurface) {
        float z = m_Position.z;
        // From height 2 toward 5 at rate 10, a frame of 0.1 s allows a step of 1, so z becomes 3.
        // A gap smaller than the step is closed at once, and a rate of 0 holds the height.
        const float step = static_cast<float>(m_Timer.GetFrameTime()) * m_fZChangeSpeed;
        if (z > previousHeight && step < z - previousHeight) z = previousHeight + step;
        if (z < previousHeight && step < previousHeight - z) z = previousHeight - step;
        // Stored back so that GetPosition agrees with where the dummy is drawn.
        m_Position.z = z;
    }

    D3DXMatrixScaling(&scaling, m_fScale, m_fScale, m_fScale);
    D3DXMatrixTranslation(&translation, m_Position.x, m_Position.y, m_Position.z);
    world = scaling * rotation * translation;
    if (m_pDummy != nullptr) m_pDummy->SetLocalMatrix(world);
}

float CUnit::RotateTowards(float wanted)
{
    // Keeps a bad angle out of the stored heading, where it would spread to every later frame.
    if (!std::isfinite(wanted)) return m_fHeading;
    if (!m_bSmoothRotation) {
        m_fHeading = wanted;
        return m_fHeading;
    }
    float speed = m_fRotationSpeed;
    if (m_bUseAcceleration && m_bUseRotAcceleration) {
        // Equal profile speeds leave no range to interpolate in: turn at the top speed.
        const float range = m_fMaxSpeed - m_fMinSpeed;
        if (range != 0.0f) {
            // Places the present speed between the profile's ends. Halfway, at 5.5 between 1 and
            // 10, k = 0.5 gives the mean of the two turning speeds. k is not clamped, so a speed
            // outside the range extrapolates.
            const float k = (m_fSpeed - m_fMinSpeed) / range;
            speed = (1.0f - k) * m_fMinRotSpeed + k * m_fMaxRotSpeed;
        } else {
            speed = m_fMaxRotSpeed;
        }
    }
    // The first turn has nothing to start from and takes the wanted heading at once.
    if (m_fHeading == UnsetValue || !std::isfinite(m_fHeading)) m_fHeading = wanted;
    // Brings both angles into one turn before they are compared. A single turn is added or taken
    // off, enough for angles less than one turn outside the range.
    if (m_fHeading > kTwoPi) m_fHeading -= kTwoPi;
    if (m_fHeading < 0.0f) m_fHeading += kTwoPi;
    if (wanted > kTwoPi) wanted -= kTwoPi;
    if (wanted < 0.0f) wanted += kTwoPi;

    // The step is the largest angle this frame allows, in radians.
    m_fHeading = StepHeadingToward(m_fHeading, wanted, static_cast<float>(m_Timer.GetFrameTime()) * speed);
    return m_fHeading;
}

void CUnit::UpdateSpeed()
{
    // Cleared before the early return, so the flag tells only of the present step, with or without
    // acceleration.
    m_bCollisionDetected = false;
    if (!m_bUseAcceleration) return;
    if (m_nAccelerationType == AccelerationAutomatic) {
        const float L = m_Path.GetLength();
        const float s = m_fPathDistance;
        const float a = m_fAccelerationDist;
        const float b = m_fDecelerationDist;
        const bool shortPath = L <= a + b;
        // A path too short for both ramps is shared in proportion. With L = 12 and both distances
        // 10, e = 6; for speeds 1 to 10 both ramps give 6.4 there, so the speed doesn't jump
        // between them.
        const float e = a * L / (a + b);
        float v = m_fMaxSpeed;
        // Speed rises linearly with distance travelled, not time, from the minimum at the start of
        // the path.
        if (shortPath ? s < e : s < a) v = (1.0f - s / a) * m_fMinSpeed + (s / a) * m_fMaxSpeed;
        const float r = L - s;
        // Checked second, so braking wins over acceleration where both conditions hold.
        if (shortPath ? r < L - e : r < b) v = (1.0f - r / b) * m_fMinSpeed + (r / b) * m_fMaxSpeed;
        m_fSpeed = v;
    } else if (m_nAccelerationType == AccelerationManual && m_fSpeed != m_fDestSpeed) {
        const float range = m_fMaxSpeed - m_fMinSpeed;
        const float frameTime = static_cast<float>(m_Timer.GetFrameTime());
        if (m_fSpeed < m_fDestSpeed) {
            // A constant rate of range² / (2 × distance): with range 9 and distance 10 that is
            // 4.05 per second, or 0.405 in a frame of 0.1 s.
            m_fSpeed += std::fabs(frameTime * range * range / (2.0f * m_fAccelerationDist));
            // Stops exactly on the target after an overshoot; otherwise the speed would swing
            // around it.
            if (!(m_fSpeed < m_fDestSpeed)) m_fSpeed = m_fDestSpeed;
        } else {
            m_fSpeed -= std::fabs(frameTime * range * range / (2.0f * m_fDecelerationDist));
            if (!(m_fSpeed > m_fDestSpeed)) m_fSpeed = m_fDestSpeed;
        }
    }
}

void CUnit::SetAccelerationDist(float distance)
{
    // UpdateSpeed divides by this distance, so it is kept above 0.
    m_fAccelerationDist = std::max(distance, 0.1f);
}

void CUnit::SetDecelerationDist(float distance)
{
    // The same floor, as the braking ramp divides by this one.
    m_fDecelerationDist = std::max(distance, 0.1f);
}

void CUnit::SetUseAcceleration(bool use)
{
    // A profile may have left the unit slow, so switching it off restores full speed. When it was
    // already off, a speed set by SetSpeed is kept.
    if (m_bUseAcceleration && !use) m_fSpeed = m_fMaxSpeed;
    m_bUseAcceleration = use;
}

bool CUnit::SetAccelerationType(const std::string& type)
{
    if (type == "Automatic") {
        m_nAccelerationType = AccelerationAutomatic;
    } else if (type == "Manual") {
        m_nAccelerationType = AccelerationManual;
    } else {
        LogPrintf(&MainLog,
                "Error at function CUnit::SetAccelerationType, bad acceleration type, only valid values are "
                "(Automatic, Manual).\n");
        // The previous type stays in force.
        return false;
    }
    return true;
}
