// The script methods of a unit's animations, animation sets and debug output.
#include "Units/LuaArguments.h"
#include "Units/Unit.h"
#include "Utils/Log.h"

// Connects Lua scripts to a unit's animations, animation sets and debug text. Arguments are taken
// off the top of the Lua stack, so the last one a script passes is read first and the name at the
// front comes last. Once the reads succeed, the values go to m_Animations or to a method of the
// unit. A bad argument ends the call before anything is changed. Several methods work out the
// stack height they expect before reading and compare it at the end, to catch a helper that leaves
// or takes a value too many.
int CUnit::lua_AddSkeletalAnimation(lua_State* L)
{
    // Taken before the reads, because each successful read removes its argument. With seven values
    // on entry the result is 2.
    const int expected = lua_gettop(L) - 5;
    int start = 0, end = 0;
    std::string name, skeleton, geometry;
    // The script passes name, skeleton, geometry, start and end. The chain stops at the first
    // argument that fails, so the ones below it stay unread.
    if (!GetLuaInteger(L, end) || !GetLuaInteger(L, start) || !GetLuaString(L, -1, geometry)
            || !GetLuaString(L, -1, skeleton) || !GetLuaString(L, -1, name)) {
        LogPrintf(&MainLog, "Units Error: bad parameters at function Unit::AddSkeletalAnimation\n");
        LogUnitName();
        return 0;
    }
    m_Animations.AddSkeletalAnimation(name, start, end, m_pScene, skeleton, geometry);
    CheckLuaStackSizeOwnLine(L, "ERROR: Function Unit:InitAnimation stack size error. \n", expected);
    return 0;
}

// Takes name, start and end. The animation is bound to the unit's own m_pGeometry, so no geometry
// name is passed as it is for a skeletal animation.
int CUnit::lua_AddMeshAnimation(lua_State* L)
{
    const int expected = lua_gettop(L) - 3;
    int start = 0, end = 0;
    std::string name;
    if (!GetLuaInteger(L, end) || !GetLuaInteger(L, start) || !GetLuaString(L, -1, name)) {
        LogPrintf(&MainLog, "Units Error: bad parameters at function Unit::AddMeshAnimation\n");
        LogUnitName();
        return 0;
    }
    m_Animations.AddMeshAnimation(name, m_pGeometry, start, end);
    CheckLuaStackSizeOwnLine(L, "ERROR: Function Unit:AddMeshAnimation stack size error. \n", expected);
    return 0;
}

// Has the same arguments as AddMeshAnimation, but the range is applied to m_pDummy, the object
// whose world matrix also places the culling box, and not to the geometry.
int CUnit::lua_AddMatrixAnimation(lua_State* L)
{
    const int expected = lua_gettop(L) - 3;
    int start = 0, end = 0;
    std::string name;
    if (!GetLuaInteger(L, end) || !GetLuaInteger(L, start) || !GetLuaString(L, -1, name)) {
        LogPrintf(&MainLog, "Units Error: bad parameters at function Unit::AddMatrixAnimation\n");
        LogUnitName();
        return 0;
    }
    m_Animations.AddMatrixAnimation(name, m_pDummy, start, end);
    CheckLuaStackSizeOwnLine(L, "ERROR: Function Unit:AddMatrixAnimation stack size error. \n", expected);
    return 0;
}

// Takes name, cycles, start children and reset on end. There is no blend time among them, so
// request.blendTime keeps the value that AnimationParameters starts with.
int CUnit::lua_StartUnblockedAnimation(lua_State* L)
{
    const int expected = lua_gettop(L) - 4;
    AnimationParameters request;
    float cycles = 0.0f;
    // The message travels with each read, so this branch returns without logging anything itself.
    if (!ReadBoolArgument(L, request.resetOnEnd,
                "Units Error: bad parameters (4: bResetOnEnd) at function Unit::StartUnblockedAnimation\n")
            || !ReadBoolArgument(L, request.startChildren,
                    "Units Error: bad parameters (3: bStartChildAnimation) at function Unit::StartUnblockedAnimation\n")
            || !ReadNumberArgument(L, cycles,
                    "Units Error: bad parameters (2: fNumberOfCycles) at function Unit::StartUnblockedAnimation\n")) {
        return 0;
    }
    if (!GetLuaString(L, -1, request.name)) {
        LogPrintf(&MainLog,
                "Units Error: bad parameters (1: sAnimationName) at function Unit::StartUnblockedAnimation\n");
        LogUnitName();
        return 0;
    }
    // Lua hands the count over as a floating-point number, and one that LuaNumberToInt cannot turn
    // into an int is refused as argument 2. This comes after the name is read, so a bad name is
    // reported first.
    if (!LuaNumberToInt(cycles, request.cycles)) {
        LogPrintf(&MainLog,
                "Units Error: bad parameters (2: fNumberOfCycles) at function Unit::StartUnblockedAnimation\n");
        LogUnitName();
        return 0;
    }
    StartUnblockedAnimation(request);
    CheckLuaStackSizeOwnLine(L, "ERROR: Function Unit:StartUnblockedAnimation stack size error. \n", expected);
    return 0;
}

namespace {

// name, cycles, blend time, start children, reset on end, read last first;
// the number of the argument that failed, or 0.
int ReadFullRequest(lua_State* L, AnimationParameters& request)
{
    // Both numbers arrive as floats; the cycle count becomes an int further down, once the name
    // has been read.
    float cycles = 0.0f, blend = 0.0f;
    if (!GetLuaBoolean(L, request.resetOnEnd)) return 5;
    if (!GetLuaBoolean(L, request.startChildren)) return 4;
    if (!GetLuaNumber(L, blend)) return 3;
    if (!GetLuaNumber(L, cycles)) return 2;
    if (!GetLuaString(L, -1, request.name)) return 1;
    // Argument 2 can fail twice: above when it is not a number, and here when it has no usable int
    // value.
    if (!LuaNumberToInt(cycles, request.cycles)) return 2;
    // On an early return the request may be half filled, so callers must drop it whenever the
    // result is not 0.
    request.blendTime = blend;
    return 0;
}

} // namespace

int CUnit::lua_StartUnblockedAnimationBlending(lua_State* L)
{
    const int expected = lua_gettop(L) - 5;
    AnimationParameters request;
    // ReadFullRequest returns 0 for success, which makes the condition false. Any other value is
    // the position of the bad argument and goes into the message.
    if (const int bad = ReadFullRequest(L, request)) {
        LogPrintf(&MainLog, "Units Error: bad parameter %d at function Unit::StartUnblockedAnimationBlending\n", bad);
        LogUnitName();
        return 0;
    }
    // The check stands before the start of the animation, so it measures just the five reads.
    CheckLuaStackSize(L, "CUnit::StartUnblockedAnimationBlending", expected);
    StartUnblockedAnimation(request);
    return 0;
}

// Reads the same five arguments as StartUnblockedAnimationBlending, but hands the request to
// SetCollisionAnimation and does not call StartUnblockedAnimation.
int CUnit::lua_SetCollisionExternalAnimation(lua_State* L)
{
    const int expected = lua_gettop(L) - 5;
    AnimationParameters request;
    if (const int bad = ReadFullRequest(L, request)) {
        LogPrintf(&MainLog, "Units Error: bad parameter %d at function Unit::SetCollisionExternalAnimation\n", bad);
        LogUnitName();
        return 0;
    }
    SetCollisionAnimation(request);
    CheckLuaStackSize(L, "CUnit::SetCollisionExternalAnimation", expected);
    return 0;
}

// The setter is passed as a member pointer, so BoolSetter can do the argument handling for many
// methods. A new boolean setting needs just its setter and its message.
int CUnit::lua_EnableCollisionExtarnalAnimation(lua_State* L)
{
    return BoolSetter(L, &CUnit::EnableCollisionAnimation,
            "Error at function CUnit::EnableCollisionExtarnalAnimation bad parameter 1, expected boolean.\n",
            "CUnit::EnableCollisionExtarnalAnimation");
}

// The stack goes straight on to the controller, which handles argument and result itself. Its
// return value must be the number of results it pushed, since Lua receives it unchanged.
int CUnit::lua_GetAnimationLength(lua_State* L)
{
    return m_Animations.GetAnimationLength(L);
}

// Takes a name and a boolean. The boolean lies on top and has to be read to reach the name, but
// its value has no effect on the stop.
int CUnit::lua_StopAnimation(lua_State* L)
{
    const int expected = lua_gettop(L) - 2;
    bool ignored = false;
    std::string name;
    if (!GetLuaBoolean(L, ignored) || !GetLuaString(L, -1, name)) {
        LogPrintf(&MainLog, "Units Error: bad parameters at function Unit::StopAnimation\n");
        LogUnitName();
        return 0;
    }
    m_Animations.Stop(name);
    CheckLuaStackSizeOwnLine(L, "ERROR: Function Unit:StopAnimation stack size error. \n", expected);
    return 0;
}

// The name is optional: with one, the answer is about that animation; without one, it tells
// whether any animation of the unit is started.
int CUnit::lua_IsAnimationStarted(lua_State* L)
{
    std::string name;
    // The height is tested first because index -1 means nothing on an empty stack. The type is
    // compared directly, as lua_isstring would also accept a number; a number therefore gets the
    // answer for any animation.
    if (lua_gettop(L) > 0 && lua_type(L, -1) == LUA_TSTRING && GetLuaString(L, -1, name)) {
        lua_pushboolean(L, m_Animations.IsAnimationStarted(name));
    } else {
        lua_pushboolean(L, m_Animations.IsAnyAnimationStarted());
    }
    return 1;
}

// Takes name and speed and returns nothing to the script. The speed is read first, so when both
// arguments are bad the message is about the speed.
int CUnit::lua_SetAnimationSpeed(lua_State* L)
{
    float speed = 0.0f;
    std::string name;
    if (!ReadNumberArgument(
                L, speed, "Units Error: bad parameter(2) at function Unit::SetAnimationSpeeed. expected number\n")) {
        return 0;
    }
    if (!GetLuaString(L, -1, name)) {
        LogPrintf(&MainLog, "Units Error: bad parameter(1) at function Unit::SetAnimationSpeeed. expected string\n");
        LogUnitName();
        return 0;
    }
    m_Animations.SetAnimationSpeed(name, speed);
    return 0;
}

int CUnit::lua_GetAnimationSpeed(lua_State* L)
{
    // One argument is taken off and one result is pushed, so the height must end as it began.
    const int expected = lua_gettop(L) - 1 + 1;
    std::string name;
    if (!GetLuaString(L, -1, name)) {
        LogPrintf(&MainLog, "Error at function CUnit::GetAnimationSpeed bad parameter 1, expected string.\n");
        LogUnitName();
        return 0;
    }
    const AnimationController::Entry* entry = m_Animations.FindEntry(name);
    // An unknown name gives 0, which a script cannot tell from an animation whose speed is set to
    // 0.
    lua_pushnumber(L, entry != nullptr ? entry->speed : 0.0f);
    CheckLuaStackSize(L, "CUnit::GetAnimationSpeed", expected);
    return 1;
}

// The base speed lies on top of the name, so it is read first. Neither value is stored unless both
// could be read.
int CUnit::lua_AddSpeedDependentAnimation(lua_State* L)
{
    const int expected = lua_gettop(L) - 2;
    float baseSpeed = 0.0f;
    std::string name;
    if (!ReadNumberArgument(L, baseSpeed,
                "Error at function CUnit::AddSpeedDependentAnimation bad parameter 1, expected number.\n")) {
        return 0;
    }
    if (!GetLuaString(L, -1, name)) {
        LogPrintf(&MainLog, "Error at function CUnit::AddSpeedDependentAnimation bad parameter 2, expected string.\n");
        LogUnitName();
        return 0;
    }
    AddSpeedDependentAnimation(name, baseSpeed);
    CheckLuaStackSize(L, "CUnit::AddSpeedDependentAnimation", expected);
    return 0;
}

// --- Animation sets --------------------------------------------------------------------

int CUnit::lua_SetUseAnimationSet(lua_State* L)
{
    return BoolSetter(L, &CUnit::SetUseAnimationSet,
            "Error at function CUnit::SetUseAnimationSet bad parameter 1, expected boolean.\n",
            "CUnit::SetUseAnimationSet");
}

// Adds one name per call, so a script builds a set by calling this once for each animation.
int CUnit::lua_AddAnimationToSet(lua_State* L)
{
    const int expected = lua_gettop(L) - 1;
    std::string name;
    if (!GetLuaString(L, -1, name)) {
        LogPrintf(&MainLog, "Error at function CUnit::AddAnimationToSet bad parameter 1, expected string.\n");
        LogUnitName();
        return 0;
    }
    AddAnimationToSet(name);
    CheckLuaStackSize(L, "CUnit::AddAnimationToSet", expected);
    return 0;
}

// Takes no arguments and leaves the stack alone, so anything a script passes is ignored.
int CUnit::lua_ClearAnimationSet(lua_State*)
{
    ClearAnimationSet();
    return 0;
}

// Takes name, start speed and end speed. The two speeds are handed on as read, with no ordering or
// clamping at this level.
int CUnit::lua_AddSetAnimationParameters(lua_State* L)
{
    const int expected = lua_gettop(L) - 3;
    float startSpeed = 0.0f, endSpeed = 0.0f;
    std::string name;
    if (!ReadNumberArgument(
                L, endSpeed, "Error at function CUnit::AddSetAnimationParameters bad parameter 3, expected number.\n")
            || !ReadNumberArgument(L, startSpeed,
                    "Error at function CUnit::AddSetAnimationParameters bad parameter 2, expected number.\n")) {
        return 0;
    }
    if (!GetLuaString(L, -1, name)) {
        LogPrintf(&MainLog, "Error at function CUnit::AddSetAnimationParameters bad parameter 1, expected string.\n");
        LogUnitName();
        return 0;
    }
    AddSetAnimationParameters(name, startSpeed, endSpeed);
    CheckLuaStackSize(L, "CUnit::AddSetAnimationParameters", expected);
    return 0;
}

int CUnit::lua_SetAnimationSetLoop(lua_State* L)
{
    return BoolSetter(L, &CUnit::SetAnimationSetLoop,
            "Error at function CUnit::SetAnimationSetLoop bad parameter 1, expected boolean.\n",
            "CUnit::SetAnimationSetLoop");
}

int CUnit::lua_GetNumAnimationsInSet(lua_State* L)
{
    // Nothing is read here, so the stack must grow by exactly the one result.
    const int expected = lua_gettop(L) + 1;
    lua_pushnumber(L, GetNumAnimationsInSet());
    CheckLuaStackSize(L, "CUnit::GetNumAnimationsInSet", expected);
    return 1;
}

// A bad argument returns no value at all, which a script sees as nil, so nil has to be told apart
// from a count of 0.
int CUnit::lua_GetNumAnimationsInSetName(lua_State* L)
{
    const int expected = lua_gettop(L) - 1 + 1;
    std::string name;
    if (!GetLuaString(L, -1, name)) {
        LogPrintf(&MainLog, "Error at function CUnit::GetNumAnimationsInSetName bad parameter 1, expected string.\n");
        LogUnitName();
        return 0;
    }
    lua_pushnumber(L, GetNumAnimationsInSetName(name));
    CheckLuaStackSize(L, "CUnit::GetNumAnimationsInSetName", expected);
    return 1;
}

int CUnit::lua_GetCurrentSetAnimation(lua_State* L)
{
    const int expected = lua_gettop(L) + 1;
    const std::string name = GetCurrentSetAnimation();
    // Lua copies the bytes, so the local string may go away afterwards. An empty name reaches the
    // script as an empty string and not as nil.
    lua_pushlstring(L, name.data(), name.size());
    CheckLuaStackSize(L, "CUnit::GetCurrentSetAnimation", expected);
    return 1;
}

// Passes nullptr where other setters pass their own name, and sets the flag of this one unit;
// UnitManager::OutputDebugInfo covers all the units in its list.
int CUnit::lua_OutputDebugInfo(lua_State* L)
{
    return BoolSetter(L, &CUnit::SetDebugOutputFlag,
            "Units Error: bad parameter(1) at function Unit::OutputDebugInfo expected boolean \n", nullptr);
}

int CUnit::lua_AddDebugString(lua_State* L)
{
    const int expected = lua_gettop(L) - 1;
    std::string text;
    if (!GetLuaString(L, -1, text)) {
        LogPrintf(&MainLog, "Error at function CUnit::AddDebugString bad parameter 1, expected string.\n");
        LogUnitName();
        return 0;
    }
    // The texts are kept in the order of the calls, and a repeated text is added again.
    m_DebugStrings.push_back(text);
    CheckLuaStackSize(L, "CUnit::AddDebugString", expected);
    return 0;
}
