// Turning a unit: toward a point, along its path or at once, with the
// turning-speed profile that ramps up at the start of a turn and down at its end.
#include "Scene/Object.h"
#include "Units/SceneModelAccess.h"
#include "Units/Unit.h"
#include "Units/UnitVectors.h"

#include <algorithm>
#include <cmath>

namespace {

// The heading of a flat direction: its yaw plus π/2, in [0, 2π).
float HeadingOf(const D3DXVECTOR3& direction)
{
    float yaw = 0.0f, pitch = 0.0f;
    DirectionToYawPitch(direction, yaw, pitch);
    float heading = yaw + kHalfPi;
    // A yaw of -3 gives -1.43 and becomes 4.85.
    if (heading < 0.0f) heading += kTwoPi;
    return heading;
}

// x of a ramp of length; a ramp without length is already at its end.
float RampFraction(float x, float length)
{
    return length > 0.0f ? x / length : 1.0f;
}

float WrapPositive(float angle)
{
    // fmod keeps the sign, so a negative rest needs one more turn: -7 leaves -0.72 and ends at
    // 5.57.
    angle = std::fmod(angle, kTwoPi);
    return angle < 0.0f ? angle + kTwoPi : angle;
}

} // namespace

// Brings an angle into [-pi, pi] by whole turns; 4 becomes -2.28.
float CUnit::WrapAngle(float angle)
{
    while (angle < -kPi) angle += kTwoPi;
    while (angle > kPi) angle -= kTwoPi;
    return angle;
}

void CUnit::RotateDirection(float angle)
{
    D3DXMATRIX rotation;
    D3DXMatrixRotationZ(&rotation, angle);
    D3DXVECTOR3 turned;
    D3DXVec3TransformNormal(&turned, &m_Direction, &rotation);
    // Normalised again so that rounding does not build up over many small turns.
    m_Direction = SafeNormalize(turned);
}

void CUnit::TurnLeft()
{
    RotateDirection(static_cast<float>(m_Timer.GetFrameTime()) * m_fRotationSpeed);
}

void CUnit::TurnRight()
{
    RotateDirection(-static_cast<float>(m_Timer.GetFrameTime()) * m_fRotationSpeed);
}

void CUnit::SetUseRotAcceleration(bool use)
{
    // Going from ramped to constant turning takes the maximum as the constant speed.
    if (m_bUseRotAcceleration && !use) m_fRotationSpeed = m_fMaxRotSpeed;
    m_bUseRotAcceleration = use;
}

// Moves m_fHeading one frame toward h, at a speed set by where the heading lies on the arc between
// the turn's start and h. Arrival is reported by returning exactly h, which TurnToward tests with
// ==.
float CUnit::RotateTowardsAccelerated(float h)
{
    if (!m_bUseRotAcceleration) return RotateTowards(h);
    if (!std::isfinite(h)) return m_fHeading;
    // Without a usable heading yet, the unit takes the goal at once.
    if (m_fHeading == UnsetValue || !std::isfinite(m_fHeading)) m_fHeading = h;
    if (m_fHeading > kTwoPi) m_fHeading -= kTwoPi;
    if (m_fHeading < 0.0f) m_fHeading += kTwoPi;
    if (h > kTwoPi) h -= kTwoPi;
    if (h < 0.0f) h += kTwoPi;

    const float frameTime = static_cast<float>(m_Timer.GetFrameTime());
    if (std::fabs(h - m_fHeading) <= frameTime * m_fRotationSpeed) {
        m_fHeading = h;
        return m_fHeading;
    }
    // The heading the turn started from; without one the turn starts here.
    float t = m_fHeading;
    const float flat
            = IsUnset(m_TurnStart) ? 0.0f : std::sqrt(m_TurnStart.x * m_TurnStart.x + m_TurnStart.y * m_TurnStart.y);
    if (flat > 0.0f) {
        // asin covers only directions with x >= 0, so a start with x < 0 is mirrored. (-1, 0)
        // gives pi, then 3 pi / 2 after the quarter turn that HeadingOf also adds.
        t = std::asin(std::max(-1.0f, std::min(1.0f, m_TurnStart.y / flat)));
        if (m_TurnStart.x < 0.0f) t = kPi - t;
        t += t < -kHalfPi ? 7.853982f : kHalfPi;
    }
    // u is the shorter arc between t and h; v is how far along it the heading lies, counted in the
    // direction of growing angles. For t 6, h 1 and heading 0.5 the arc passes 2 pi: u is 1.28 and
    // v 0.78.
    float u = 0.0f, v = 0.0f;
    if (h < t) {
        if (t - h < kPi) {
            u = t - h;
            v = m_fHeading - h;
        } else {
            u = kTwoPi - (t - h);
            v = WrapPositive(m_fHeading - t);
        }
    } else if (h - t < kPi) {
        u = h - t;
        v = m_fHeading - t;
    } else {
        u = kTwoPi - (h - t);
        v = WrapPositive(m_fHeading - h);
    }
    const float A = m_fRotAccelerationDist, B = m_fRotDecelerationDist;
    float C = A, D = B;
    // Ramps too long for the arc shrink in proportion: A 1, B 0.5 and u 0.6 give C 0.4 and D 0.2.
    // Both then meet at fraction 0.4, so full speed is not reached.
    if (!(u > A + B)) {
        C = A + B > 0.0f ? A * u / (A + B) : 0.0f;
        D = u - C;
    }
    float speed = m_fMaxRotSpeed;
    if (v < C) {
        const float k = RampFraction(v, A);
        speed = (1.0f - k) * m_fMinRotSpeed + k * m_fMaxRotSpeed;
    }
    if (D > u - v) {
        const float k = RampFraction(u - v, B);
        speed = (1.0f - k) * m_fMinRotSpeed + k * m_fMaxRotSpeed;
    }
    m_fHeading = StepHeadingToward(m_fHeading, h, frameTime * std::fabs(speed));
    return m_fHeading;
}

void CUnit::PlaceTurned(float heading)
{
    D3DXMATRIX scaling, rotation, translation, local;
    D3DXMatrixScaling(&scaling, m_fScale, m_fScale, m_fScale);
    D3DXMatrixRotationZ(&rotation, heading);
    D3DXMatrixTranslation(&translation, m_Position.x, m_Position.y, m_Position.z);
    // Scale and turn come before the translation; otherwise they would act about the parent's
    // origin and shift the unit.
    local = scaling * rotation * translation;
    if (m_pDummy != nullptr) m_pDummy->SetLocalMatrix(local);
}

bool CUnit::TurnToward(const D3DXVECTOR3& flatDirection)
{
    // Kept from the first frame, because m_Direction becomes the goal below while m_fHeading still
    // lags behind.
    if (IsUnset(m_TurnStart)) m_TurnStart = SafeNormalize(Flattened(m_Direction));
    const D3DXVECTOR3 direction = SafeNormalize(flatDirection);
    // A goal straight above or below has no heading: the unit already faces it.
    if (direction.x == 0.0f && direction.y == 0.0f) {
        m_TurnStart = UnsetVector;
        return true;
    }
    m_Direction = direction;
    const float h = HeadingOf(direction);
    const float g = RotateTowardsAccelerated(h);
    const bool finished = g == h;
    if (finished) m_TurnStart = UnsetVector;
    PlaceTurned(g);
    return finished;
}

bool CUnit::TurnTo(const D3DXVECTOR3& point)
{
    if (point == m_Position) return true;
    return TurnToward(D3DXVECTOR3(point.x - m_Position.x, point.y - m_Position.y, 0.0f));
}

bool CUnit::TurnToPathDirection(const D3DXVECTOR3& goal)
{
    // The path is rebuilt only for a new x or y; after a failed build the target is unset, so the
    // same goal is tried again on the next call.
    if (goal.x != m_Target.x || goal.y != m_Target.y) {
        m_Target = goal;
        m_bArrived = false;
        if (!m_Path.BuildPath(m_Position, m_Target)) {
            m_Target = UnsetVector;
            return true; // nothing to turn to
        }
        m_nState = StateMoving;
    }
    D3DXVECTOR3 direction = m_Direction;
    float one = 1.0f;
    D3DXVECTOR3 point = m_Position;
    if (m_Path.GetPosition(one, point)) direction = m_Path.GetDirection();
    return TurnToward(Flattened(direction));
}

void CUnit::TurnToPositionAtOnce(const D3DXVECTOR3& point)
{
    if (point == m_Position) return;
    const D3DXVECTOR3 direction = SafeNormalize(D3DXVECTOR3(point.x - m_Position.x, point.y - m_Position.y, 0.0f));
    if (direction.x == 0.0f && direction.y == 0.0f) return;
    m_Direction = direction;
    // The stored heading is set too, so a later gradual turn steps on from it.
    m_fHeading = HeadingOf(direction);
    PlaceTurned(m_fHeading);
}

void CUnit::SetRotationSpeedDegrees(float degrees)
{
    // Degrees to radians: 90 becomes 1.5708.
    m_fRotationSpeed = degrees * 0.017453294f;
}

void CUnit::SetUserAngleXDegrees(float degrees)
{
    // Kept in radians: 180 becomes pi.
    m_fUserAngleX = degrees * kPi * 0.0055555557f;
}

void CUnit::SetUserAngleYDegrees(float degrees)
{
    m_fUserAngleY = degrees * kPi * 0.0055555557f;
}

void CUnit::SetUserAngleZDegrees(float degrees)
{
    m_fUserAngleZ = degrees * kPi * 0.0055555557f;
}
