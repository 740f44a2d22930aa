// The unit's coroutines, resumed once per frame with its script object, and
// its string variables.
#include "Graphics/Lua/LuaSandbox.h"
#include "Units/LuaArguments.h"
#include "Units/ProxyCoroutines.h"
#include "Units/ScriptLimits.h"
#include "Units/Unit.h"
#include "Units/UnitManager.h"
#include "Utils/FormatString.h"
#include "Utils/Log.h"

// Runs functions of a unit's script object as coroutines and keeps the unit's string variables.
// MakeCoroutine looks up the function, stores the new thread in the registry and in a global, and
// adds an entry to m_Coroutines. ResumeCoroutines walks that list, passes the script object to
// each live thread and flags the ones that have ended. New coroutines and new variables must first
// be granted by HoldForUnitsScript, and the unit counts what it holds.
void CUnit::MakeCoroutine(
        lua_State* L, const std::string& functionName, const std::string& globalName, const char* errorFormat)
{
    // L may itself be a coroutine that ends before the unit does, so the main thread is what gets
    // stored.
    if (m_pState == nullptr) m_pState = LuaMainThread(L);
    if (!HoldForUnitsScript(L, ScriptHeld::Coroutine, "CUnit::AddCoroutine")) return;
    ++m_nHeldCoroutines;
    const int top = lua_gettop(L);
    GetRawGlobal(L, m_Name.c_str());
    // Without a script object nil takes the place of the function, so the failure is reported by
    // the same path as a missing function.
    if (lua_isuserdata(L, -1) || lua_istable(L, -1)) {
        lua_getfield(L, -1, functionName.c_str());
    } else {
        lua_pushnil(L);
    }
    const bool made = CreateLuaCoroutine(L, -1);
    if (!made) {
        LogPrintf(&MainLog, errorFormat, m_Name.c_str(), functionName.c_str());
        LogPrintf(&MainLog, "LUA: %s\n", LuaErrorText(L, -1));
    }
    // Storing the global and taking the reference each consume one copy. The reference keeps the
    // thread alive even if a script overwrites the global.
    lua_pushvalue(L, -1);
    SetRawGlobal(L, globalName.c_str());
    const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    // A coroutine that could not be made is kept (and counted) but never resumed.
    m_Coroutines.push_back({globalName, ref, !made});
    lua_settop(L, top);
}

void CUnit::CreateCoroutine(lua_State* L, const std::string& functionName)
{
    // The global name is fixed, so a second call replaces the global, while the earlier coroutine
    // goes on through its own reference.
    MakeCoroutine(
            L, functionName, m_Name + "_coroutine", "Error in CUnit::CreateCoroutine (unit: %s, coroutine: %s).\n");
}

void CUnit::AddCoroutine(lua_State* L, const std::string& functionName)
{
    // Finished entries count as well, so a number is not reused while they stay in the list: with
    // two entries for a unit named Guard, the next is Guard_coroutine3.
    const std::string globalName
            = FormatString("%s_coroutine%d", m_Name.c_str(), static_cast<int>(m_Coroutines.size()) + 1);
    MakeCoroutine(L, functionName, globalName, "Error in CUnit::AddCoroutine (unit: %s, coroutine: %s).\n");
}

size_t CUnit::GetRunningCoroutineCount() const
{
    size_t running = 0;
    for (const Coroutine& coroutine : m_Coroutines) running += coroutine.finished ? 0 : 1;
    return running;
}

void CUnit::ResumeCoroutines(lua_State* L)
{
    // By index: a coroutine may add another while it runs.
    for (size_t i = 0; i < m_Coroutines.size(); ++i) {
        if (m_Coroutines[i].finished) continue;
        const int top = lua_gettop(L);
        // The script object is looked up on the first resume and then kept by reference, so
        // replacing the global later does not change what the coroutines receive.
        if (m_nScriptRef == -1) {
            GetRawGlobal(L, m_Name.c_str());
            m_nScriptRef = luaL_ref(L, LUA_REGISTRYINDEX);
        }
        // The function saved by the manager is preferred, so a script that replaces
        // coroutine.resume does not affect units that have a manager.
        if (m_pManager != nullptr && m_pManager->GetResumeRef() != -1) {
            lua_rawgeti(L, LUA_REGISTRYINDEX, m_pManager->GetResumeRef());
        } else {
            GetRawGlobal(L, "coroutine");
            lua_getfield(L, -1, "resume");
            lua_remove(L, -2);
        }
        lua_rawgeti(L, LUA_REGISTRYINDEX, m_Coroutines[i].ref);
        lua_State* thread = lua_tothread(L, -1);
        lua_rawgeti(L, LUA_REGISTRYINDEX, m_nScriptRef);
        // Copied because the running coroutine may add another, which can move the list's entries
        // in memory.
        const std::string globalName = m_Coroutines[i].globalName;
        if (lua_pcall(L, 2, LUA_MULTRET, 0) != 0) {
            LogPrintf(&MainLog, "Error while updating units (coroutine %s).\n", globalName.c_str());
            LogPrintf(&MainLog, "LUA: %s\n", LuaErrorText(L, -1));
        } else if (lua_gettop(L) - top == 2 && lua_type(L, top + 1) == LUA_TBOOLEAN && !lua_toboolean(L, top + 1)) {
            LogPrintf(&MainLog, "Error while updating units (coroutine %s).\n", globalName.c_str());
            // coroutine.resume reports a failed coroutine as false plus a message, so the
            // protected call itself succeeds and the text is the second result.
            LogPrintf(&MainLog, "LUA: %s\n", LuaErrorText(L, top + 2));
        }
        // A coroutine that returned or failed is dead: resuming it again would
        // only log "cannot resume dead coroutine" every frame.
        if (i < m_Coroutines.size()) {
            // A yielded thread is alive. With status 0, an empty stack means the function has
            // returned, while a filled one means it has not started; any other status is an error.
            const bool dead = thread == nullptr
                    || (lua_status(thread) != LUA_YIELD && (lua_status(thread) != 0 || lua_gettop(thread) == 0));
            if (dead) m_Coroutines[i].finished = true;
            // A failed one keeps its failed call's locals: neither its reference nor its global keeps them.
            if (dead && thread != nullptr && lua_status(thread) != 0 && lua_status(thread) != LUA_YIELD) {
                luaL_unref(L, LUA_REGISTRYINDEX, m_Coroutines[i].ref);
                // Releasing LUA_NOREF does nothing, so a later cleanup cannot free a registry slot
                // that has since gone to something else.
                m_Coroutines[i].ref = LUA_NOREF;
                ForgetFailedCoroutine(L, globalName.c_str());
            }
        }
        // The number of results varies from call to call, so the height is put back before the
        // next coroutine.
        lua_settop(L, top);
    }
}

// Null means the variable does not exist, as opposed to one that holds an empty string. The
// pointer leads into the map and must not be kept after the entry is erased.
const std::string* CUnit::GetVariable(const std::string& name) const
{
    auto found = m_Variables.find(name);
    return found == m_Variables.end() ? nullptr : &found->second;
}

int CUnit::lua_SetVariable(lua_State* L)
{
    const int expected = lua_gettop(L) - 2;
    std::string name, value;
    // The length is tested before the value is copied into a std::string, so an oversized value
    // costs no native memory.
    if (lua_isstring(L, -1) && lua_objlen(L, -1) > kMaxScriptVariableLength) {
        LogPrintf(&MainLog, "CUnit::SetVariable: a value of %u characters refused (at most %u).\n",
                static_cast<unsigned>(lua_objlen(L, -1)), static_cast<unsigned>(kMaxScriptVariableLength));
        LogUnitName();
        return 0;
    }
    if (!GetLuaString(L, -1, value)) {
        LogPrintf(&MainLog, "Error at function CUnit::SetVariable bad parameter 2, expected string.\n");
        LogUnitName();
        return 0;
    }
    if (!GetLuaName(L, name, "CUnit::SetVariable")) {
        LogPrintf(&MainLog, "Error at function CUnit::SetVariable bad parameter 1, expected string.\n");
        LogUnitName();
        return 0;
    }
    // A new variable is held for the state; a longer value than before is charged for its growth.
    const std::string* previous = GetVariable(name);
    if (previous == nullptr && !HoldForUnitsScript(L, ScriptHeld::Variable, "CUnit::SetVariable")) return 0;
    const size_t before = previous != nullptr ? previous->size() : 0;
    // A new variable is charged for its name, a fixed 64 and its value: "hp" with "100" gives 2 +
    // 64 + 3 = 69. Replacing three characters by five adds 2, and a shorter value adds 0.
    const size_t added
            = (previous == nullptr ? name.size() + 64 : 0) + (value.size() > before ? value.size() - before : 0);
    if (!ChargeNativeMemory(L, added, "CUnit::SetVariable")) {
        // The variable was held just above but will not be stored, so the hold is given back. An
        // existing one keeps its hold.
        if (previous == nullptr) ReleaseForUnitsScript(L, ScriptHeld::Variable, 1);
        return 0;
    }
    if (previous == nullptr) ++m_nHeldVariables;
    SetVariable(name, value);
    CheckLuaStackSize(L, "CUnit::SetVariable", expected);
    return 0;
}

int CUnit::lua_GetVariable(lua_State* L)
{
    const int entry = lua_gettop(L);
    std::string name;
    if (!GetLuaString(L, -1, name)) {
        LogPrintf(&MainLog, "Error at function CUnit::GetVariable bad parameter 1, expected string.\n");
        LogUnitName();
        // Bad arguments and unknown names both yield nil, so a script gets exactly one result
        // either way.
        lua_pushnil(L);
        return 1;
    }
    const std::string* value = GetVariable(name);
    if (value != nullptr) {
        lua_pushlstring(L, value->data(), value->size());
    } else {
        lua_pushnil(L);
    }
    CheckLuaStackSize(L, "CUnit::GetVariable", entry);
    return 1;
}

int CUnit::lua_AddCoroutine(lua_State* L)
{
    const int expected = lua_gettop(L) - 1;
    std::string functionName;
    if (!GetLuaName(L, functionName, "CUnit::AddCoroutine")) {
        LogPrintf(&MainLog, "Error at function CUnit::AddCoroutine bad parameter 1, expected string.\n");
        LogUnitName();
        return 0;
    }
    // A coroutine that cannot be made is logged further down; the script gets no result that would
    // tell it.
    AddCoroutine(L, functionName);
    CheckLuaStackSize(L, "CUnit::AddCoroutine", expected);
    return 0;
}
