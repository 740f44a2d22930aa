// The script methods of the class "UnitManager" for custom paths, unit deletion and settings.
#include "Units/LuaArguments.h"
#include "Units/UnitManager.h"

#include "Utils/Log.h"

// Like most script methods here, takes its arguments from the top of the stack, last one first: z,
// then y, then x. Each read has to remove its value for the next to find the right one, and the
// height is checked against the expected one at the end. A bad argument returns early with no
// point added and no check.
int UnitManager::lua_AddCustomPathPoint(lua_State* L)
{
    const int expected = lua_gettop(L) - 3;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    if (!GetLuaNumber(L, z)) {
        LogPrintf(&MainLog, "Error at function UnitManager::AddCustomPathPoint bad parameter 3 expected number.\n");
        return 0;
    }
    if (!GetLuaNumber(L, y)) {
        LogPrintf(&MainLog, "Error at function UnitManager::AddCustomPathPoint bad parameter 2 expected number.\n");
        return 0;
    }
    if (!GetLuaNumber(L, x)) {
        LogPrintf(&MainLog, "Error at function UnitManager::AddCustomPathPoint bad parameter 1 expected number.\n");
        return 0;
    }
    AddCustomPathPoint(D3DXVECTOR3(x, y, z));
    CheckLuaStackSize(L, "UnitManager::AddCustomPathPoint", expected);
    return 0;
}

namespace {

// Reads (name, type) for the build and rebuild methods; logs the method's messages.
bool ReadNameAndType(lua_State* L, const char* method, std::string& name, std::string& type)
{
    // The type is read first because the last argument lies on top. The name is then found at -1
    // too, so swapping the two reads would swap the values.
    if (!GetLuaString(L, -1, type)) {
        LogPrintf(&MainLog, "Error at function UnitManager::%s bad parameter 2, string expected. \n", method);
        return false;
    }
    if (!GetLuaString(L, -1, name)) {
        LogPrintf(&MainLog, "Error at function UnitManager::%s bad parameter 1, string expected. \n", method);
        return false;
    }
    return true;
}

} // namespace

int UnitManager::lua_BuildCustomPath(lua_State* L)
{
    // Height once both arguments are gone: 3 on entry gives 1. It must be taken before the first
    // read.
    const int expected = lua_gettop(L) - 2;
    std::string name, type;
    if (!ReadNameAndType(L, "BuildCustomPath", name, type)) return 0;
    BuildCustomPath(name, type);
    CheckLuaStackSize(L, "UnitManager::BuildCustomPath", expected);
    return 0;
}

int UnitManager::lua_RebuildCustomPath(lua_State* L)
{
    const int expected = lua_gettop(L) - 2;
    std::string name, type;
    if (!ReadNameAndType(L, "RebuildCustomPath", name, type)) return 0;
    RebuildCustomPath(name, type);
    CheckLuaStackSize(L, "UnitManager::RebuildCustomPath", expected);
    return 0;
}

// An unknown name, or one without a path, passes without a message, as SetPathLoop ignores it.
int UnitManager::lua_SetPathLoop(lua_State* L)
{
    const int expected = lua_gettop(L) - 2;
    bool loop = false;
    if (!GetLuaBoolean(L, loop)) {
        LogPrintf(&MainLog, "Error at function UnitManager::SetPathLoop bad parameter 2, boolean expected. \n");
        return 0;
    }
    std::string name;
    if (!GetLuaString(L, -1, name)) {
        LogPrintf(&MainLog, "Error at function UnitManager::SetPathLoop bad parameter 1, string expected. \n");
        return 0;
    }
    SetPathLoop(name, loop);
    CheckLuaStackSize(L, "UnitManager::SetPathLoop", expected);
    return 0;
}

int UnitManager::lua_GetCustomPathLength(lua_State* L)
{
    const int expected = lua_gettop(L) - 1;
    std::string name;
    if (!GetLuaString(L, -1, name)) {
        LogPrintf(&MainLog, "Error at function UnitManager::GetCustomPathLength bad parameter 1, string expected. \n");
        return 0;
    }
    // Checked before the result is pushed; afterwards the stack would be one higher than expected.
    CheckLuaStackSize(L, "UnitManager::GetCustomPathLength", expected);
    // An unknown name still yields a number, 0, along with a log line, whereas an argument that is
    // not a string yields no value at all.
    lua_pushnumber(L, GetCustomPathLength(name));
    return 1;
}

int UnitManager::lua_ReversePathPoints(lua_State*)
{
    ReversePathPoints();
    return 0;
}

// Reads the name at index 1, the first argument, not from the top, so further arguments do no
// harm. Anything but a string is ignored without a message.
int UnitManager::lua_DeleteUnit(lua_State* L)
{
    std::string name;
    if (GetLuaString(L, 1, name)) DeleteUnit(name);
    return 0;
}

int UnitManager::lua_OutputDebugInfo(lua_State* L)
{
    const int expected = lua_gettop(L) - 1;
    bool output = false;
    if (!GetLuaBoolean(L, output)) {
        LogPrintf(&MainLog, "Error at function UnitManager::OutputDebugInfo() bad parameter 1 boolean expected.\n");
        return 0;
    }
    OutputDebugInfo(output);
    CheckLuaStackSize(L, "UnitManager::OutputDebugInfo", expected);
    return 0;
}

// Affects later copies: CloneObjectHierarchy passes the flag on for each geometry object it
// clones, including the numbered copies made by lua_AddUnit. Objects cloned before keep what they
// have.
int UnitManager::lua_SetCloneUnitMeshes(lua_State* L)
{
    bool clone = false;
    if (!GetLuaBoolean(L, clone)) {
        LogPrintf(&MainLog, "Error at function UnitManager::SetCloneUnitMeshes bad parameter 1, boolean expected. \n");
        return 0;
    }
    SetCloneUnitMeshes(clone);
    return 0;
}
