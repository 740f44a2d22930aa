// Goal-directed movement, one frame a call: following a surface path, walking
// a straight line or an arc about a centre, with the "Resolve" and "Avoid"
// steps that take over after a collision or a head-on meeting.
#include "DrawingUtils/DebugInfo.h"
#include "Units/SceneModelAccess.h"
#include "Units/Unit.h"
#include "Units/UnitManager.h"
#include "Units/UnitVectors.h"

namespace {

// Moves a unit toward a goal one frame per call and keeps its place on a path as a distance from
// the path's start. FollowPath, MoveTo and FollowRoundPath each run MovementPrologue first. A
// changed goal then only builds the path, and later calls with the same goal advance it through
// the step for m_nState. The remembered goal doubles as the rebuild signal: setting it to
// UnsetVector makes the next call build again. BuildPath prepares a surface path in advance, so
// that FollowPath with the same goal starts walking at once.
bool SameXY(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    return a.x == b.x && a.y == b.y;
}

} // namespace

float CUnit::Now()
{
    return static_cast<float>(m_Timer.GetTime());
}

const char* CUnit::GetStateName() const
{
    // A state outside the three gives an empty string, not null, so the result can be printed
    // directly.
    switch (m_nState) {
    case StateMoving: return "Moving";
    case StateResolve: return "Resolve";
    case StateAvoid: return "Avoid";
    default: return "";
    }
}

// Returns false while a wait is running, and the callers then leave without moving or applying a
// transform. Speed is updated even during the wait.
bool CUnit::MovementPrologue(GoalKind kind)
{
    UpdateSpeed();
    // Only FollowPath has an avoid step. A unit switched from it to a line or an arc in
    // mid-avoidance must drop that state here.
    if (kind != GoalPath && m_nState == StateAvoid) m_nState = StateMoving;
    // Zero means that no wait is set, so the deadline is cleared once it has passed.
    if (m_fWaitUntil != 0.0f) {
        if (Now() < m_fWaitUntil) return false;
        m_fWaitUntil = 0.0f;
    }
    return true;
}

// Builds from where the unit stands now, not from where the old path began. The caller must
// therefore set m_fPathDistance back to 0.
bool CUnit::RebuildGoalPath(GoalKind kind)
{
    switch (kind) {
    case GoalPath: return m_Path.BuildPath(m_Position, m_Target);
    case GoalLine: return m_Path.SetLine(m_Position, m_Target);
    case GoalRound: return m_Path.BuildArc(m_Position, m_RoundCentre, m_RoundTarget);
    }
    return false;
}

// Returns true only if the step was taken back. The caller passes the values saved before its
// move, since the test is made at the new position.
bool CUnit::CollisionStep(float stepLength, float previousDistance, const D3DXVECTOR3& previousPosition,
        const D3DXVECTOR3& previousDirection)
{
    // Only the first collider is tried for pushing aside; if that works, the step stands. The list
    // must not be empty when DetectCollisions returns true.
    if (!DetectCollisions() || TryPushAside(m_Colliders.front())) return false;
    m_fPathDistance = previousDistance;
    m_Position = previousPosition;
    m_Direction = previousDirection;
    // Runs after the restore, so the way out is worked out from the place before the collision.
    ResolveCollision(stepLength);
    return true;
}

void CUnit::MovingStep(GoalKind kind, const D3DXVECTOR3& endPoint)
{
    const float previousDistance = m_fPathDistance;
    const D3DXVECTOR3 previousPosition = m_Position, previousDirection = m_Direction;
    // Frame time times speed: 0.02 s at speed 5 advances the unit by 0.1.
    const float step = static_cast<float>(m_Timer.GetFrameTime()) * m_fSpeed;
    m_fPathDistance += step;
    const bool ok = m_Path.GetPosition(m_fPathDistance, m_Position);
    m_Direction = m_Path.GetDirection();
    if (!ok) {
        // Past the end of the path the unit is put exactly on the end point, which lets the exact
        // comparison at the top of MoveTo succeed.
        m_Position = endPoint;
        m_bArrived = true;
        m_fPathDistance = 0.0f;
    }
    CollisionStep(step, previousDistance, previousPosition, previousDirection);
    if (kind != GoalPath) return;
    CUnit* ahead = FindUnitAhead();
    if (ahead == nullptr) return;
    // A unit ahead takes precedence over whatever state the collision step has just left.
    m_nState = StateAvoid;
    // The higher id decides the side for both.
    if (ahead->m_nId < m_nId) {
        ChooseAvoidSide(ahead);
        ahead->m_nAvoidSide = m_nAvoidSide;
    }
    m_fAvoidUntil = Now() + 3.0f;
}

// Walks the detour until m_fResolveTime runs out or the detour path ends, then returns to the
// goal.
void CUnit::ResolveStep(GoalKind kind)
{
    const float previousDistance = m_fPathDistance;
    const D3DXVECTOR3 previousPosition = m_Position, previousDirection = m_Direction;
    const float frameTime = static_cast<float>(m_Timer.GetFrameTime());
    const float step = frameTime * m_fSpeed;
    m_fPathDistance += step;
    const bool ok = m_Path.GetPosition(m_fPathDistance, m_Position);
    m_Direction = m_Path.GetDirection();
    if (!ok) {
        // The arc is used up: back toward the goal.
        if (!RebuildGoalPath(kind)) {
            m_nState = StateMoving;
            m_bArrived = false;
            if (kind == GoalRound) m_RoundCentre = m_RoundTarget = UnsetVector;
        }
        m_fPathDistance = 0.0f;
        // With no time left, the countdown below normally ends the state in this same call.
        m_fResolveTime = 0.0f;
    }
    CollisionStep(step, previousDistance, previousPosition, previousDirection);
    m_fResolveTime -= frameTime;
    if (m_fResolveTime <= 0.0f) {
        const bool rebuilt = RebuildGoalPath(kind);
        m_nState = StateMoving;
        m_fPathDistance = 0.0f;
        m_fResolveTime = 0.0f;
        // The next call builds afresh from wherever the unit stands.
        if (kind != GoalRound && rebuilt) m_Target = UnsetVector;
        // A rebuilt arc is kept and walked from distance 0. Only after a failed build is the goal
        // cleared, so that the next FollowRoundPath tries again.
        if (kind == GoalRound && !rebuilt) m_RoundCentre = m_RoundTarget = UnsetVector;
    }
}

// Steers freely along m_Direction while m_fPathDistance still advances, so the path gives a moving
// reference point to measure the deviation from.
void CUnit::AvoidStep()
{
    if (FindUnitAhead() != nullptr) {
        if (m_nAvoidSide == 1) {
            TurnLeft();
        } else {
            TurnRight();
        }
    }
    const float previousDistance = m_fPathDistance;
    const D3DXVECTOR3 previousPosition = m_Position, previousDirection = m_Direction;
    const float step = static_cast<float>(m_Timer.GetFrameTime()) * m_fSpeed;
    m_fPathDistance += step;
    D3DXVECTOR3 onPath = m_Position;
    m_Path.GetPosition(m_fPathDistance, onPath);
    // Unit length makes the move below exactly as long as step.
    m_Direction = SafeNormalize(m_Direction);
    m_Position += m_Direction * step;
    // With a radius of 0.5, the unit gives up avoiding once it is more than 1.5 from its reference
    // point, and has a new path built.
    if (Distance(m_Position, onPath) > 3.0f * m_fRadius) {
        m_Target = UnsetVector;
        m_nState = StateMoving;
        m_fPathDistance = 0.0f;
        m_fAvoidUntil = 0.0f;
    }
    CollisionStep(step, previousDistance, previousPosition, previousDirection);
    if (Now() > m_fAvoidUntil) {
        m_Target = UnsetVector;
        m_fAvoidUntil = 0.0f;
        m_fPathDistance = 0.0f;
        m_nState = StateMoving;
    }
}

void CUnit::FollowPath(const D3DXVECTOR3& goal)
{
    if (!MovementPrologue(GoalPath)) return;
    const float z0 = m_Position.z;
    // Height is ignored, so a goal that differs only in z keeps the current path.
    if (!SameXY(goal, m_Target)) {
        m_Target = goal;
        m_bArrived = false;
        if (!m_Path.BuildPath(m_Position, m_Target)) {
            if (m_bDebugOutput) {
                m_DebugStrings.push_back("___Debug_Error: Failed to build path");
                const D3DXCOLOR red(1.0f, 0.0f, 0.0f, 1.0f);
                CDebugInfo* overlay = CDebugInfo::Instance();
                overlay->DrawCube(1.0f, m_Position, red);
                overlay->DrawCube(1.0f, m_Target, red);
                overlay->AddLine(m_Position, m_Target, red);
            }
            // Forgetting the goal makes the next call try the build again.
            m_Target = UnsetVector;
            return;
        }
        m_fPathDistance = 0.0f;
        m_nState = StateMoving;
    } else if (m_nState == StateMoving) {
        MovingStep(GoalPath, m_Target);
    } else if (m_nState == StateResolve) {
        ResolveStep(GoalPath);
    } else if (m_nState == StateAvoid) {
        AvoidStep();
    }
    ApplyTransform(z0);
}

void CUnit::MoveTo(const D3DXVECTOR3& goal)
{
    if (SameXY(goal, m_Position)) {
        m_bArrived = true;
        return;
    }
    if (!MovementPrologue(GoalLine)) return;
    const float z0 = m_Position.z;
    if (!SameXY(goal, m_Target)) {
        m_Target = goal;
        m_bArrived = false;
        m_Path.SetLine(m_Position, m_Target);
        m_fPathDistance = 0.0f;
        m_nState = StateMoving;
    } else if (m_nState == StateResolve) {
        ResolveStep(GoalLine);
    } else {
        // Avoid cannot occur here, because the prologue has turned it into Moving.
        MovingStep(GoalLine, m_Target);
    }
    ApplyTransform(z0);
}

void CUnit::FollowRoundPath(const D3DXVECTOR3& centre, const D3DXVECTOR3& end)
{
    if (!MovementPrologue(GoalRound)) return;
    const float z0 = m_Position.z;
    // Unlike the other two goals, this comparison includes z.
    if (centre != m_RoundCentre || end != m_RoundTarget) {
        m_RoundCentre = centre;
        m_RoundTarget = end;
        m_bArrived = false;
        if (!m_Path.BuildArc(m_Position, centre, end)) {
            m_RoundCentre = m_RoundTarget = UnsetVector;
            return;
        }
        m_nState = StateMoving;
        m_fPathDistance = 0.0f;
    } else if (m_nState == StateResolve) {
        ResolveStep(GoalRound);
    } else {
        MovingStep(GoalRound, m_RoundTarget);
    }
    ApplyTransform(z0);
}

bool CUnit::BuildPath(const D3DXVECTOR3& goal)
{
    const float tolerance = 1.1920929e-7f;
    // An unchanged goal counts as success and keeps the progress made. Above 2, neighbouring
    // floats lie farther apart than this tolerance, so there it amounts to an exact comparison.
    if (std::fabs(goal.x - m_Target.x) <= tolerance && std::fabs(goal.y - m_Target.y) <= tolerance) return true;
    m_Target = goal;
    m_bArrived = false;
    if (!m_Path.BuildPath(m_Position, m_Target)) {
        m_Target = UnsetVector;
        return false;
    }
    m_nState = StateMoving;
    m_fPathDistance = 0.0f;
    return true;
}
