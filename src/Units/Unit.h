// A scripted actor of the units scene: it places one dummy object, moves along
// paths at a speed that may follow a profile, and turns its heading smoothly
// toward its direction of travel.
#pragma once

#include "Units/AnimationController.h"
#include "Units/LuaClass.h"
#include "Units/Path.h"
#include "Utils/Timer.h"

#include <d3dx9math.h>

#include <map>
#include <string>
#include <vector>

class GeomObject;
class Object;
class Scene;
class Surface;
class UnitManager;

class CUnit {
public:
    static const char className[];
    static const LuaClass<CUnit>::RegType methods[];

    enum State { StateMoving = 1, StateResolve = 2, StateAvoid = 3 };
    enum AccelerationType { AccelerationAutomatic = 1, AccelerationManual = 2 };

    // Keeps the state only to release its references when deleted.
    explicit CUnit(lua_State* L);
    CUnit(const CUnit&) = delete;
    CUnit& operator=(const CUnit&) = delete;
    // Leaves the manager's list; the scene objects stay with their scene.
    ~CUnit();

    void SetDummy(Object* dummy);
    Object* GetDummy() const { return m_pDummy; }
    // Also takes the radius from the geometry's bounds and rebuilds the culling box.
    void SetGeometry(GeomObject* geometry);
    GeomObject* GetGeometry() const { return m_pGeometry; }
    Scene* GetScene() const { return m_pScene; }
    void SetSurface(Surface* surface);
    void SetName(const std::string& name) { m_Name = name; }
    const std::string& GetName() const { return m_Name; }
    void SetScene(Scene* scene) { m_pScene = scene; }
    void SetManager(UnitManager* manager) { m_pManager = manager; }
    void SetId(int id) { m_nId = id; }
    // The registry reference of the unit's script object, released with the unit.
    void SetScriptRef(lua_State* L, int ref)
    {
        m_pState = LuaMainThread(L);
        m_nScriptRef = ref;
    }
    int GetScriptRef() const { return m_nScriptRef; }
    int GetId() const { return m_nId; }

    void CopySettings(const CUnit& source);
    // Units alive in the process, for leak checks.
    static int GetLiveCount();

    // Once per frame: the animation set, the coroutines, frustum culling, the
    // skinned hierarchy, speed-dependent and collision animations, debug output.
    void Update(lua_State* L);

    // --- Coroutines and variables ---------------------------------------------------
    // A coroutine of the function of that name in the unit's script object.
    void CreateCoroutine(lua_State* L, const std::string& functionName);
    void AddCoroutine(lua_State* L, const std::string& functionName);
    void ResumeCoroutines(lua_State* L);
    size_t GetCoroutineCount() const { return m_Coroutines.size(); }
    size_t GetRunningCoroutineCount() const;
    void SetVariable(const std::string& name, const std::string& value) { m_Variables[name] = value; }
    // Counts the unit against its state's cap on units, given back when it goes.
    void SetHeldForScript() { m_bHeldForScript = true; }
    // Null when the variable is not set.
    const std::string* GetVariable(const std::string& name) const;

    // Places the dummy from position, direction, heading and scale; the height
    // follows the surface from previousHeight at a limited rate.
    void ApplyTransform(float previousHeight);
    // One step of the heading toward wanted; returns the new heading.
    float RotateTowards(float wanted);
    // The speed profile, run at the start of every movement step.
    void UpdateSpeed();

    // --- Placement ------------------------------------------------------------------
    // Refused (logged) when another unit takes the point or it is off the surface.
    bool SetPosition(const D3DXVECTOR3& position);
    void ForceSetPosition(const D3DXVECTOR3& position);
    // Up to 10 random points on the circle; false (unit unmoved) when all are refused.
    bool SetRandomPosition(const D3DXVECTOR3& centre, float radius);
    void SetScaleAndPlace(float scale);
    float GetScale() const { return m_fScale; }
    // A negative rate is refused (logged).
    void SetZPosChangeSpeed(float speed);
    void SetGetPositionFromSurface(bool fromSurface);
    bool GetPositionFromSurface() const { return m_bPositionFromSurface; }

    // --- Walking a path without a goal ------------------------------------------------
    // One frame along the present path (custom or intermediate), no collision tests.
    void Move();
    bool OnPosition() const { return m_bArrived; }
    // Copies the manager's custom path of that name; false (logged) when there is none.
    bool SetCustomPath(const std::string& name);
    // Places the unit at distance on its path; refused (logged) at a failed query or an occupied point.
    bool SetPositionOnPath(float distance);
    // Joins the present path onto the named custom path; false (logged) on failure,
    // else arrival is the distance on the custom path where the join ends.
    bool BuildIntermediatePath(const std::string& name, float blendLength, float& arrival);
    // Turns the direction about z, then places the unit.
    void TurnByAngle(float angle);

    // --- Goal-directed movement (one frame a call) --------------------------------------
    void FollowPath(const D3DXVECTOR3& goal);
    void MoveTo(const D3DXVECTOR3& goal);
    void FollowRoundPath(const D3DXVECTOR3& centre, const D3DXVECTOR3& end);
    // Builds the path ahead of movement; an unchanged goal succeeds at once.
    bool BuildPath(const D3DXVECTOR3& goal);
    const D3DXVECTOR3& GetTarget() const { return m_Target; }
    void SetWaitUntil(float time) { m_fWaitUntil = time; }
    float GetWaitUntil() const { return m_fWaitUntil; }
    int GetState() const { return m_nState; }
    void SetState(int state) { m_nState = state; }
    // "Moving", "Resolve", "Avoid" or empty.
    const char* GetStateName() const;

    // --- Turning ------------------------------------------------------------------
    // Toward point; true once facing it.
    bool TurnTo(const D3DXVECTOR3& point);
    bool TurnToPathDirection(const D3DXVECTOR3& goal);
    void TurnToPositionAtOnce(const D3DXVECTOR3& point);
    float RotateTowardsAccelerated(float wanted);
    void RotateDirection(float angle);
    static float WrapAngle(float angle);

    // --- Collisions and views -------------------------------------------------------
    bool DetectCollisions();
    bool TryPushAside(CUnit* other);
    bool MoveAside(const D3DXVECTOR3& point);
    void ResolveCollision(float stepLength);
    int ChooseAvoidSide(CUnit* other);
    bool BuildAvoidPath(float stepLength, CUnit* other, int side);
    CUnit* FindUnitAhead();
    bool IsHeadOnApproach(const CUnit* other) const;
    void TurnLeft();
    void TurnRight();
    void UpdateBoundingBox();
    bool IsInViewFrustum() const;
    CUnit* GetResolvePartner() const;
    bool IsInFOV(const CUnit* other) const;
    void SetUsageFrustumCulling(bool use);
    void SetBoundingBoxScale(float scale);
    const D3DXVECTOR3* GetBoxCorners() const { return m_BoxCorners; }
    // The culling box's twelve edges in white on the debug overlay, carried by the dummy.
    void DrawBoundingBox() const;
    const std::vector<CUnit*>& GetColliders() const { return m_Colliders; }
    bool WasCollisionDetected() const { return m_bCollisionDetected; }
    bool IsBlocked() const { return m_bBlocked; }
    bool IsInFrustum() const { return m_bInFrustum; }
    void SetAvoidCollisions(bool avoid) { m_bAvoidCollisions = avoid; }
    void SetPushLowerPriority(bool push) { m_bPushLowerPriority = push; }
    void SetAllowPriorityWhileResolving(bool allow) { m_bAllowPriorityWhileResolving = allow; }
    int GetAvoidSide() const { return m_nAvoidSide; }
    float GetResolveTime() const { return m_fResolveTime; }

    // --- Animations -----------------------------------------------------------------
    AnimationController& GetAnimations() { return m_Animations; }
    bool StartUnblockedAnimation(const AnimationParameters& request);
    void AddSpeedDependentAnimation(const std::string& name, float baseSpeed);
    void UpdateSpeedDependentAnimations();
    void UpdateCollisionAnimation();
    void SetCollisionAnimation(const AnimationParameters& request);
    void EnableCollisionAnimation(bool enable) { m_bCollisionAnimationEnabled = enable; }
    void SetUseAnimationSet(bool use);
    void AddAnimationToSet(const std::string& name);
    void ClearAnimationSet();
    void SetAnimationSetLoop(bool loop);
    int GetNumAnimationsInSet() const { return static_cast<int>(m_AnimationSet.size()); }
    int GetNumAnimationsInSetName(const std::string& name) const;
    std::string GetCurrentSetAnimation() const;
    void AddSetAnimationParameters(const std::string& name, float startSpeed, float endSpeed);
    std::string NextSetAnimation();
    void UpdateAnimationSet();
    const AnimationParameters& GetLastAnimation() const { return m_LastAnimation; }

    // --- Speed ------------------------------------------------------------------
    void SetSpeed(float speed) { m_fSpeed = speed; }
    float GetSpeed() const { return m_fSpeed; }
    float GetCurrentMoveSpeed() const { return m_fSpeed; }
    void SetMaxSpeed(float speed) { m_fMaxSpeed = speed; }
    void SetMinSpeed(float speed) { m_fMinSpeed = speed; }
    void SetAccelerationDist(float distance);
    void SetDecelerationDist(float distance);
    float GetAccelerationDist() const { return m_fAccelerationDist; }
    float GetDecelerationDist() const { return m_fDecelerationDist; }
    void SetUseAcceleration(bool use);
    // "Automatic" or "Manual", compared exactly; anything else is refused and logged.
    bool SetAccelerationType(const std::string& type);
    int GetAccelerationType() const { return m_nAccelerationType; }
    void SetDestSpeed(float speed) { m_fDestSpeed = speed; }

    // --- Turning ------------------------------------------------------------------
    void SetSmoothRotation(bool smooth) { m_bSmoothRotation = smooth; }
    void SetRotationSpeed(float radiansPerSecond) { m_fRotationSpeed = radiansPerSecond; }
    float GetRotationSpeed() const { return m_fRotationSpeed; }
    void SetUseRotAcceleration(bool use);
    void SetRotAccelerationDist(float angle) { m_fRotAccelerationDist = angle; }
    void SetRotDecelerationDist(float angle) { m_fRotDecelerationDist = angle; }
    void SetMaxRotSpeed(float speed) { m_fMaxRotSpeed = speed; }
    void SetMinRotSpeed(float speed) { m_fMinRotSpeed = speed; }
    float GetHeading() const { return m_fHeading; }
    void SetHeading(float heading) { m_fHeading = heading; }

    // --- Placement state -----------------------------------------------------------
    const D3DXVECTOR3& GetPosition() const { return m_Position; }
    void SetPositionValue(const D3DXVECTOR3& position) { m_Position = position; }
    const D3DXVECTOR3& GetDirection() const { return m_Direction; }
    void SetDirectionValue(const D3DXVECTOR3& direction) { m_Direction = direction; }
    void SetPositionFromSurface(bool fromSurface) { m_bPositionFromSurface = fromSurface; }
    void SetZChangeSpeed(float speed) { m_fZChangeSpeed = speed; }
    float GetZChangeSpeed() const { return m_fZChangeSpeed; }
    void SetScale(float scale) { m_fScale = scale; }
    void SetUserAngles(float x, float y, float z);
    float GetRadius() const { return m_fRadius; }
    void SetRadius(float radius) { m_fRadius = radius; }
    bool GetDebugOutput() const { return m_bDebugOutput; }
    void SetDebugOutput(bool output) { m_bDebugOutput = output; }
    CPath& GetPath() { return m_Path; }
    void SetPathDistance(float distance) { m_fPathDistance = distance; }
    float GetPathDistance() const { return m_fPathDistance; }
    CLocalTimer& GetTimer() { return m_Timer; }

    // --- Script methods (the class "Unit") -----------------------------------------
    int lua_GetName(lua_State* L);
    int lua_SetPosition(lua_State* L);
    int lua_ForceSetPosition(lua_State* L);
    int lua_SetRandomPosition(lua_State* L);
    int lua_GetPosition(lua_State* L);
    int lua_GetDirection(lua_State* L);
    int lua_SetZPosChangeSpeed(lua_State* L);
    int lua_GetZPosChangeSpeed(lua_State* L);
    int lua_GetRadius(lua_State* L);
    int lua_SetRadius(lua_State* L);
    int lua_SetGetPositionFromSurface(lua_State* L);
    int lua_SetScale(lua_State* L);
    int lua_Move(lua_State* L);
    int lua_OnPosition(lua_State* L);
    int lua_GetPathLength(lua_State* L);
    int lua_GetPositionOnPath(lua_State* L);
    int lua_SetPositionOnPath(lua_State* L);
    int lua_SetCustomPath(lua_State* L);
    int lua_SetPathLoop(lua_State* L);
    int lua_BuildIntermediatePath(lua_State* L);
    int lua_TurnByAngle(lua_State* L);
    int lua_GetScale(lua_State* L);
    int lua_SetSpeed(lua_State* L);
    int lua_GetSpeed(lua_State* L);
    int lua_SetMaxSpeed(lua_State* L);
    int lua_SetMinSpeed(lua_State* L);
    int lua_SetAccelerationDist(lua_State* L);
    int lua_SetDecelerationDist(lua_State* L);
    int lua_SetUseAcceleration(lua_State* L);
    int lua_SetAccelerationType(lua_State* L);
    int lua_SetDestSpeed(lua_State* L);
    int lua_GetCurrentMoveSpeed(lua_State* L);
    int lua_SetVariable(lua_State* L);
    int lua_GetVariable(lua_State* L);
    int lua_AddCoroutine(lua_State* L);
    // Movement and turning.
    int lua_BuildPath(lua_State* L);
    int lua_FollowPath(lua_State* L);
    int lua_FollowRoundPath(lua_State* L);
    int lua_FollowRoundPathPos(lua_State* L);
    int lua_MoveTo(lua_State* L);
    int lua_TurnToObject(lua_State* L);
    int lua_TurnToUnit(lua_State* L);
    int lua_TurnToPosition(lua_State* L);
    int lua_TurnToPositionAtOnce(lua_State* L);
    int lua_TurnToPathDirection(lua_State* L);
    int lua_GetDistanceToUnit(lua_State* L);
    int lua_GetDistanceToObject(lua_State* L);
    int lua_SetUseSmoothRotation(lua_State* L);
    int lua_SetRotationSpeed(lua_State* L);
    int lua_GetRotationSpeed(lua_State* L);
    int lua_SetMaxRotSpeed(lua_State* L);
    int lua_SetMinRotSpeed(lua_State* L);
    int lua_SetRotAccelerationDist(lua_State* L);
    int lua_SetRotDecelerationDist(lua_State* L);
    int lua_SetUseRotAcceleration(lua_State* L);
    int lua_SetUseSmoothPath(lua_State* L);
    int lua_SetUserAngles(lua_State* L);
    int lua_SetUserAngleX(lua_State* L);
    int lua_SetUserAngleY(lua_State* L);
    int lua_SetUserAngleZ(lua_State* L);
    // Collisions and views.
    int lua_SetAllowPriorityWhileResolving(lua_State* L);
    int lua_AllowAvoidingCollisions(lua_State* L);
    int lua_PushLowerPriorityFromPath(lua_State* L);
    int lua_SetUsageFrustumCulling(lua_State* L);
    int lua_LyingInFrustum(lua_State* L);
    int lua_SetBoundingBoxScale(lua_State* L);
    int lua_GetNearestUnit(lua_State* L);
    int lua_IsInFOV(lua_State* L);
    int lua_SetFOV(lua_State* L);
    int lua_GetUnitState(lua_State* L);
    int lua_WasCollisionDetected(lua_State* L);
    // Animations.
    int lua_AddSkeletalAnimation(lua_State* L);
    int lua_AddMeshAnimation(lua_State* L);
    int lua_AddMatrixAnimation(lua_State* L);
    int lua_StartUnblockedAnimation(lua_State* L);
    int lua_StartUnblockedAnimationBlending(lua_State* L);
    int lua_GetAnimationLength(lua_State* L);
    int lua_StopAnimation(lua_State* L);
    int lua_IsAnimationStarted(lua_State* L);
    int lua_SetAnimationSpeed(lua_State* L);
    int lua_GetAnimationSpeed(lua_State* L);
    int lua_AddSpeedDependentAnimation(lua_State* L);
    int lua_SetCollisionExternalAnimation(lua_State* L);
    int lua_EnableCollisionExtarnalAnimation(lua_State* L);
    int lua_SetUseAnimationSet(lua_State* L);
    int lua_AddAnimationToSet(lua_State* L);
    int lua_ClearAnimationSet(lua_State* L);
    int lua_AddSetAnimationParameters(lua_State* L);
    int lua_SetAnimationSetLoop(lua_State* L);
    int lua_GetNumAnimationsInSet(lua_State* L);
    int lua_GetNumAnimationsInSetName(lua_State* L);
    int lua_GetCurrentSetAnimation(lua_State* L);
    int lua_OutputDebugInfo(lua_State* L);
    int lua_AddDebugString(lua_State* L);
    // Placement, surface and objects.
    int lua_SetPositionFromObject(lua_State* L);
    int lua_GetRootDummyName(lua_State* L);
    int lua_GetGeomObjectName(lua_State* L);
    int lua_SetVisible(lua_State* L);
    int lua_Link(lua_State* L);
    int lua_Unlink(lua_State* L);
    int lua_IsValidSurfacePosition(lua_State* L);
    int lua_GetRandomSurfacePosition(lua_State* L);
    int lua_GetRandomSurfacePositionEx(lua_State* L);
    int lua_GetRandomSurfacePositionCollection(lua_State* L);

private:
    enum GoalKind { GoalPath, GoalLine, GoalRound };
    struct SpeedAnimation {
        AnimationController::Entry* entry;
        float baseSpeed;
    };
    struct SetSpeeds {
        float startSpeed;
        float endSpeed;
    };

    // The shared prologue of the goal-directed methods; false when the call ends there.
    bool MovementPrologue(GoalKind kind);
    // Rebuilds the present path toward the remembered goal of kind.
    bool RebuildGoalPath(GoalKind kind);
    // One frame along the path in state "Moving"; the head-on step only for a path goal.
    void MovingStep(GoalKind kind, const D3DXVECTOR3& endPoint);
    void ResolveStep(GoalKind kind);
    void AvoidStep();
    // The collision step after a step of length s; true when the step was undone.
    bool CollisionStep(float stepLength, float previousDistance, const D3DXVECTOR3& previousPosition,
            const D3DXVECTOR3& previousDirection);
    float Now();
    // Turns toward a flat direction with the accelerated turn; true when finished.
    bool TurnToward(const D3DXVECTOR3& flatDirection);
    // The dummy at position, turned by heading alone (no user angles).
    void PlaceTurned(float heading);
    // The script object's scene object; null (logged with message) when it holds none.
    Object* ReadObjectArgument(lua_State* L, const char* message, bool& isUserdata);
    bool ReadBoolArgument(lua_State* L, bool& value, const char* message);
    int BoolSetter(lua_State* L, void (CUnit::*setter)(bool), const char* message, const char* label);
    void SetSmoothRotationFlag(bool smooth) { m_bSmoothRotation = smooth; }
    void SetRotationSpeedDegrees(float degrees);
    void SetUserAngleXDegrees(float degrees);
    void SetUserAngleYDegrees(float degrees);
    void SetUserAngleZDegrees(float degrees);
    void SetUseSmoothPath(bool smooth) { m_Path.SetSmoothPath(smooth); }
    void SetFOV(float fov) { m_fFov = fov; }
    void SetDebugOutputFlag(bool output) { m_bDebugOutput = output; }
    void SetVisibleFlag(bool visible);
    void Link(Object* object);
    void Unlink(Object* object);
    void SetPositionFromObject(Object* object);
    void PushScriptObject(lua_State* L, const CUnit* unit) const;
    void DrawDebug();

    struct Coroutine {
        std::string globalName;
        int ref;
        bool finished; // never resumed again: it ended, failed, or was never made
    };

    void MakeCoroutine(
            lua_State* L, const std::string& functionName, const std::string& globalName, const char* errorFormat);
    // Reads one number for a setter; logs the message and the unit's name on a
    // bad argument. With a label, checks the stack afterwards.
    bool ReadNumberArgument(lua_State* L, float& value, const char* message);
    // x, y, z read last first, each failure logging message.
    bool ReadPointArgument(lua_State* L, D3DXVECTOR3& point, const char* message);
    // One number argument for a setter, with the stack check under label.
    int NumberSetter(lua_State* L, void (CUnit::*setter)(float), const char* message, const char* label);
    void LogUnitName() const;

    std::string m_Name;
    Object* m_pDummy = nullptr;
    GeomObject* m_pGeometry = nullptr;
    AnimationController m_Animations;
    Scene* m_pScene = nullptr;
    UnitManager* m_pManager = nullptr;
    Surface* m_pSurface = nullptr;
    float m_fRadius = 0.0f;
    CPath m_Path;
    float m_fSpeed = 10.0f;
    float m_fPathDistance = 0.0f;
    int m_nId = 0;
    float m_fResolveTime = 0.0f;
    D3DXVECTOR3 m_Position = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    D3DXVECTOR3 m_Target = D3DXVECTOR3(UnsetValue, UnsetValue, UnsetValue);
    D3DXVECTOR3 m_Direction;
    CLocalTimer m_Timer;
    float m_fWaitUntil = 0.0f;
    bool m_bArrived = true;
    bool m_bSmoothRotation = true;
    float m_fHeading = UnsetValue;
    float m_fRotationSpeed = 1.5707964f;
    float m_fZChangeSpeed = 0.0f;
    int m_nState = StateMoving;
    int m_nAvoidSide = 1;
    bool m_bPositionFromSurface = true;
    bool m_bAllowPriorityWhileResolving = false;
    bool m_bDebugOutput = false;
    bool m_bAvoidCollisions = false;
    float m_fAvoidUntil = 0.0f;
    bool m_bUseAcceleration = false;
    int m_nAccelerationType = AccelerationAutomatic;
    float m_fDestSpeed = 10.0f;
    float m_fMaxSpeed = 10.0f;
    float m_fMinSpeed = 1.0f;
    float m_fAccelerationDist = 10.0f;
    float m_fDecelerationDist = 10.0f;
    bool m_bUseRotAcceleration = false;
    float m_fMaxRotSpeed = 1.5707964f;
    float m_fMinRotSpeed = 0.15707964f;
    float m_fRotAccelerationDist = 0.7853982f;
    float m_fRotDecelerationDist = 0.7853982f;
    bool m_bCollisionDetected = false;
    bool m_bPushLowerPriority = false;
    bool m_bUseFrustumCulling = false;
    float m_fBoundingBoxScale = 1.0f;
    float m_fScale = 1.0f;
    float m_fUserAngleX = 0.0f, m_fUserAngleY = 0.0f, m_fUserAngleZ = 0.0f;
    D3DXVECTOR3 m_RoundCentre = D3DXVECTOR3(UnsetValue, UnsetValue, UnsetValue);
    D3DXVECTOR3 m_RoundTarget = D3DXVECTOR3(UnsetValue, UnsetValue, UnsetValue);
    D3DXVECTOR3 m_TurnStart = D3DXVECTOR3(UnsetValue, UnsetValue, UnsetValue);
    std::vector<CUnit*> m_Colliders;
    bool m_bInFrustum = true;
    D3DXVECTOR3 m_BoxCorners[8] = {};
    float m_fFov = 1.5707964f;
    bool m_bBlocked = false;
    bool m_bBlockEnded = false;
    std::vector<SpeedAnimation> m_SpeedAnimations;
    AnimationParameters m_LastAnimation;
    bool m_bCollisionAnimationEnabled = false;
    AnimationParameters m_CollisionAnimation;
    std::vector<std::string> m_AnimationSet;
    size_t m_nSetCursor = 0;
    std::map<std::string, SetSpeeds> m_SetParameters;
    AnimationParameters m_SetCurrent;
    bool m_bUseAnimationSet = false;
    bool m_bSetAnimationStarted = false;
    bool m_bSetLoop = false;
    std::vector<Coroutine> m_Coroutines;
    std::map<std::string, std::string> m_Variables;
    std::vector<std::string> m_DebugStrings;
    int m_nScriptRef = -1;
    // The state the references above live in, to release them with the unit.
    lua_State* m_pState = nullptr;
    // What this unit holds of its state's caps, given back with the unit.
    bool m_bHeldForScript = false;
    size_t m_nHeldCoroutines = 0;
    size_t m_nHeldVariables = 0;
};
