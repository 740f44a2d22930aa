// A scripted actor of the units scene: it places one dummy object, moves along
// paths at a speed that may follow a profile, and turns its heading smoothly
// toward its direction of travel.
#pragma once

#include "Units/LuaClass.h"
#include "Units/Path.h"
#include "Utils/Timer.h"

#include <d3dx9math.h>

#include <map>
#include <string>
#include <vector>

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
    void SetSurface(Surface* surface);
    void SetName(const std::string& name) { m_Name = name; }
    const std::string& GetName() const { return m_Name; }
    void SetScene(Scene* scene) { m_pScene = scene; }
    void SetManager(UnitManager* manager) { m_pManager = manager; }
    void SetId(int id) { m_nId = id; }
    int GetId() const { return m_nId; }

    void CopySettings(const CUnit& source);
    // Units alive in the process, for leak checks.
    static int GetLiveCount();

    // Once per frame: resumes the coroutines (the steps that need the scene's
    // animations and objects join here as they are built).
    void Update(lua_State* L);

    // --- Coroutines and variables ---------------------------------------------------
    // A coroutine of the function of that name in the unit's script object.
    void CreateCoroutine(lua_State* L, const std::string& functionName);
    void AddCoroutine(lua_State* L, const std::string& functionName);
    void ResumeCoroutines(lua_State* L);
    size_t GetCoroutineCount() const { return m_Coroutines.size(); }
    size_t GetRunningCoroutineCount() const;
    void SetVariable(const std::string& name, const std::string& value) { m_Variables[name] = value; }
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
    void SetUseRotAcceleration(bool use) { m_bUseRotAcceleration = use; }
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

private:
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
    std::vector<Coroutine> m_Coroutines;
    std::map<std::string, std::string> m_Variables;
    std::vector<std::string> m_DebugStrings;
    int m_nScriptRef = -1;
    // The state the references above live in, to release them with the unit.
    lua_State* m_pState = nullptr;
};
