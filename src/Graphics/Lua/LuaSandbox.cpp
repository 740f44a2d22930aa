// Library set, text-only loading and the instruction budget of script states.
#include "Graphics/Lua/LuaSandbox.h"

#include "Graphics/Lua/LuaCoroutines.h"
#include "Graphics/Lua/LuaLibraryCharges.h"
#include "Graphics/Lua/LuaPatterns.h"
#include "Utils/Log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <windows.h>

namespace {

// The hook runs at most every kHookInterval instructions, so the budget is counted in steps of it.
constexpr int kHookInterval = 1000;
// One instruction can walk a whole string: a comparison of two strings is
// Lua's strcoll loop, which stops at every zero byte (about 20 ns a byte under
// Wine), and a concatenation copies its operands. While the state holds a block
// of 2^class bytes (from kFirstLongClass up), its threads run the hook every
// kWorkBetweenReadings / 2^(class + 1) instructions, at least every one, and
// read the clock each time: between two readings that work stays around
// 25 ms, whatever the script compares.
constexpr int kFirstLongClass = 12;
constexpr int kBlockClasses = 8 * sizeof(size_t);
constexpr size_t kWorkBetweenReadings = size_t(1) << 22;

struct ScriptBudget {
    char scriptName[128];
    long remaining;
    // Work counted since the clock was last read.
    long sinceClockReading;
    // Seconds a run may last (0: unlimited) and when this one started.
    double timeLimit;
    double started;
    bool reported;
    // What ended the run, for the errors of every later try in it.
    bool outOfTime;
};

// Registry key of the state's budget block (its address is unique per process).
const char kBudgetKey = 0;

double SystemClock()
{
    LARGE_INTEGER count, frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    return double(count.QuadPart) / double(frequency.QuadPart);
}

ScriptClock Clock = nullptr;

double Now()
{
    return Clock != nullptr ? Clock() : SystemClock();
}

ScriptBudget* FindBudget(lua_State* L)
{
    lua_pushlightuserdata(L, const_cast<char*>(&kBudgetKey));
    lua_rawget(L, LUA_REGISTRYINDEX);
    ScriptBudget* budget = static_cast<ScriptBudget*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return budget;
}

void CountHook(lua_State* L, lua_Debug*);
void FollowThread(lua_State* L, bool atHook);

// Ends the run: one log line per run, and from now on this thread is checked
// at every instruction, so a script that catches the error with pcall is
// stopped again as soon as it runs outside that pcall. Raises the error when
// asked (does not return then).
void Stop(lua_State* L, ScriptBudget* budget, bool outOfTime, bool raise)
{
    budget->remaining = 0;
    if (!budget->reported) {
        budget->reported = true;
        budget->outOfTime = outOfTime;
        if (outOfTime) {
            LogPrintf(&MainLog, "Script \"%s\" stopped: it ran longer than its budget of %.0f ms.\n",
                    budget->scriptName, budget->timeLimit * 1000.0);
        } else {
            LogPrintf(&MainLog, "Script \"%s\" stopped: it ran over its budget of %ld instructions.\n",
                    budget->scriptName, kScriptInstructionBudget);
        }
    }
    lua_sethook(L, CountHook, LUA_MASKCOUNT, 1);
    if (raise)
        luaL_error(L, "script \"%s\" ran over its %s budget", budget->scriptName,
                budget->outOfTime ? "time" : "instruction");
}

// Takes cost from the budget; past it, or past the run's time, stops the
// script (raising its error when asked): false then. The clock is read at
// every hook and whenever charged work reaches a hook interval.
bool Spend(lua_State* L, long cost, bool raise = true, bool atHook = false)
{
    ScriptBudget* budget = FindBudget(L);
    if (budget == nullptr) return true;
    budget->remaining -= cost;
    if (budget->remaining <= 0) {
        Stop(L, budget, false, raise);
        return false;
    }
    FollowThread(L, atHook);
    if (budget->timeLimit <= 0.0) return true;
    budget->sinceClockReading += cost;
    if (budget->sinceClockReading < kHookInterval && !atHook) return true;
    budget->sinceClockReading = 0;
    if (Now() - budget->started <= budget->timeLimit) return true;
    Stop(L, budget, true, raise);
    return false;
}

void CountHook(lua_State* L, lua_Debug*)
{
    Spend(L, lua_gethookcount(L), true, true);
}

// What a state holds, counted by its allocator. The state's own block is the
// first allocated and the last freed, so the count reaches zero only when
// lua_close has freed everything, and the count goes with it.
struct MemoryAccount {
    size_t used;
    // While the state is being made: told when a failed start freed everything.
    bool* released;
    // Native memory charged for the state's life; counts against the cap too.
    size_t native = 0;
    bool memoryRefusalReported = false;
    // Growth was refused since the last full collection.
    bool refused = false;
    size_t held[kScriptHeldKinds] = {};
    bool heldReported[kScriptHeldKinds] = {};
    // Live blocks of kFirstLongClass and up by size class (floor of log2),
    // the highest class that has any (below kFirstLongClass: none), and the
    // thread that ran the script's last hook, charge or resume, whose hook a
    // new longest block shortens at once.
    size_t longBlocks[kBlockClasses] = {};
    int longestClass = -1;
    lua_State* running = nullptr;
};

void* CappedAlloc(void* ud, void* block, size_t oldSize, size_t newSize);

int BlockClass(size_t size)
{
    int sizeClass = -1;
    for (; size != 0; size >>= 1) ++sizeClass;
    return sizeClass;
}

// Instructions between hooks while the account holds what it holds.
int HookInterval(const MemoryAccount* account)
{
    if (account == nullptr || account->longestClass < kFirstLongClass) return kHookInterval;
    const size_t interval = kWorkBetweenReadings >> (account->longestClass + 1);
    return interval == 0 ? 1 : interval > size_t(kHookInterval) ? kHookInterval : int(interval);
}

// Lowers the thread's hook interval to at most interval, unless it runs no budget of ours.
void ShortenHookInterval(lua_State* L, int interval)
{
    if (lua_gethook(L) == CountHook && lua_gethookcount(L) > interval)
        lua_sethook(L, CountHook, LUA_MASKCOUNT, interval);
}

void TrackBlock(MemoryAccount* account, size_t size)
{
    const int sizeClass = BlockClass(size);
    if (sizeClass < kFirstLongClass) return;
    ++account->longBlocks[sizeClass];
    if (sizeClass <= account->longestClass) return;
    account->longestClass = sizeClass;
    // Made by a concatenation, perhaps, which no charge sees: the next
    // instruction may already compare it.
    if (account->running != nullptr) ShortenHookInterval(account->running, HookInterval(account));
}

void UntrackBlock(MemoryAccount* account, size_t size)
{
    const int sizeClass = BlockClass(size);
    if (sizeClass < kFirstLongClass) return;
    --account->longBlocks[sizeClass];
    while (account->longestClass >= kFirstLongClass && account->longBlocks[account->longestClass] == 0)
        --account->longestClass;
}

// The account of a state made by NewScriptState; null for any other state,
// which has no cap to charge.
MemoryAccount* AccountOf(lua_State* L)
{
    void* account = nullptr;
    return lua_getallocf(L, &account) == CappedAlloc ? static_cast<MemoryAccount*>(account) : nullptr;
}

void* CappedAlloc(void* ud, void* block, size_t oldSize, size_t newSize)
{
    auto* account = static_cast<MemoryAccount*>(ud);
    if (block == nullptr) oldSize = 0;
    if (newSize == 0) {
        free(block);
        account->used -= oldSize;
        UntrackBlock(account, oldSize);
        if (account->used == 0) {
            if (account->released != nullptr) *account->released = true;
            delete account;
        }
        return nullptr;
    }
    // Lua counts on shrinking never failing; growth past the limit fails.
    const size_t taken = account->used + account->native;
    if (newSize > oldSize && (taken > kScriptMemoryLimit || newSize - oldSize > kScriptMemoryLimit - taken)) {
        account->refused = true;
        return nullptr;
    }
    void* moved = realloc(block, newSize);
    if (moved != nullptr) {
        account->used = account->used - oldSize + newSize;
        UntrackBlock(account, oldSize);
        TrackBlock(account, newSize);
    }
    return moved;
}

// L runs the script now. At a hook its interval follows the longest block
// both ways; elsewhere it is only shortened (a resume or a charge must not
// restart a count the script could keep from ever reaching its hook).
void FollowThread(lua_State* L, bool atHook)
{
    MemoryAccount* account = AccountOf(L);
    if (account == nullptr) return;
    account->running = L;
    const int interval = HookInterval(account);
    if (atHook && lua_gethookcount(L) != interval)
        lua_sethook(L, CountHook, LUA_MASKCOUNT, interval);
    else
        ShortenHookInterval(L, interval);
}

bool IsBinaryChunk(const char* text, size_t size)
{
    return size > 0 && text[0] == LUA_SIGNATURE[0];
}

int LoadCharged(lua_State* L, const char* text, size_t size, const char* chunkName)
{
    ChargeCompiling(L, size);
    return luaL_loadbuffer(L, text, size, chunkName);
}

int RefusedChunk(lua_State* L)
{
    lua_pushnil(L);
    lua_pushliteral(L, "precompiled chunks are refused");
    return 2;
}

int TextLoadString(lua_State* L)
{
    size_t size = 0;
    const char* text = luaL_checklstring(L, 1, &size);
    const char* chunkName = luaL_optstring(L, 2, text);
    if (IsBinaryChunk(text, size)) return RefusedChunk(L);
    if (LoadCharged(L, text, size, chunkName) == 0) return 1;
    lua_pushnil(L);
    lua_insert(L, -2);
    return 2;
}

// load(function): the pieces are gathered first so the first byte can be checked.
int TextLoad(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TFUNCTION);
    const char* chunkName = luaL_optstring(L, 2, "=(load)");
    luaL_Buffer buffer;
    luaL_buffinit(L, &buffer);
    for (;;) {
        lua_pushvalue(L, 1);
        lua_call(L, 0, 1);
        if (lua_isnil(L, -1)) {
            lua_pop(L, 1);
            break;
        }
        if (!lua_isstring(L, -1)) return luaL_error(L, "reader function must return a string");
        if (lua_objlen(L, -1) == 0) {
            lua_pop(L, 1);
            break;
        }
        luaL_addvalue(&buffer);
    }
    luaL_pushresult(&buffer);
    size_t size = 0;
    const char* text = lua_tolstring(L, -1, &size);
    if (IsBinaryChunk(text, size)) return RefusedChunk(L);
    if (LoadCharged(L, text, size, chunkName) == 0) return 1;
    lua_pushnil(L);
    lua_insert(L, -2);
    return 2;
}

void OpenLibrary(lua_State* L, lua_CFunction open, const char* name)
{
    lua_pushcfunction(L, open);
    lua_pushstring(L, name);
    lua_call(L, 1, 0);
}

// The library's matchers backtrack without bound; string methods reach these
// too, since strings index the string table. gfind is gmatch's old name.
void ReplacePatternFunctions(lua_State* L)
{
    static const luaL_Reg bounded[] = {{"find", BoundedFind}, {"match", BoundedMatch}, {"gmatch", BoundedGmatch},
            {"gfind", BoundedGmatch}, {"gsub", BoundedGsub}};
    lua_getfield(L, LUA_GLOBALSINDEX, LUA_STRLIBNAME);
    for (const luaL_Reg& function : bounded) {
        lua_pushcfunction(L, function.func);
        lua_setfield(L, -2, function.name);
    }
    lua_pop(L, 1);
}

// The conversions C89 gives strftime; the C runtime ends the process on others.
bool IsC89DateConversion(char c)
{
    return c != '\0' && strchr("aAbBcdHIjmMpSUwWxXyYZ%", c) != nullptr;
}

// os.date with its format checked first; the library's own function (upvalue 1) does the rest.
int CheckedDate(lua_State* L)
{
    const char* format = luaL_optstring(L, 1, "%c");
    for (const char* c = format; *c != '\0'; ++c) {
        if (*c != '%') continue;
        ++c;
        // A '%' at the end is copied as it stands.
        if (*c == '\0') break;
        if (!IsC89DateConversion(*c)) return luaL_error(L, "os.date: conversion '%%%c' is not allowed", *c);
    }
    return CallWrappedFunction(L);
}

int Panic(lua_State* L)
{
    const char* message = lua_tostring(L, -1);
    const std::string text = message != nullptr ? message : "(error object is not a string)";
    LogPrintf(&MainLog, "Script state: an error outside any protected call: %s\n", text.c_str());
    throw ScriptStatePanic(text);
}

struct ProtectedWork {
    void (*work)(lua_State*, void*);
    void* data;
};

int RunWork(lua_State* L)
{
    auto* work = static_cast<ProtectedWork*>(lua_touserdata(L, 1));
    lua_settop(L, 0);
    work->work(L, work->data);
    return 0;
}

void ClearFields(lua_State* L, int table, const char* const* names, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        lua_pushnil(L);
        lua_setfield(L, table, names[i]);
    }
}

} // namespace

lua_State* NewScriptState()
{
    bool released = false;
    auto* account = new MemoryAccount {0, &released};
    lua_State* L = lua_newstate(CappedAlloc, account);
    if (L == nullptr) {
        if (!released) delete account;
        return nullptr;
    }
    account->released = nullptr;
    lua_atpanic(L, Panic);
    return L;
}

bool RunProtected(lua_State* L, const char* what, void (*work)(lua_State*, void*), void* data)
{
    ProtectedWork call {work, data};
    const int top = lua_gettop(L);
    if (lua_cpcall(L, RunWork, &call) == 0) return true;
    const char* message = lua_tostring(L, -1);
    LogPrintf(&MainLog, "Script host: %s failed: %s\n", what, message != nullptr ? message : "(no message)");
    lua_settop(L, top);
    return false;
}

bool ChargeScriptMemory(lua_State* L, size_t bytes, bool& firstRefusal)
{
    firstRefusal = false;
    MemoryAccount* account = AccountOf(L);
    if (account == nullptr) return true;
    if (bytes <= ScriptMemoryHeadroom(L) && bytes <= kScriptMemoryLimit / 2 - account->native) {
        account->native += bytes;
        return true;
    }
    firstRefusal = !account->memoryRefusalReported;
    account->memoryRefusalReported = true;
    return false;
}

size_t ScriptMemoryHeadroom(lua_State* L)
{
    const MemoryAccount* account = AccountOf(L);
    if (account == nullptr) return kScriptMemoryLimit;
    const size_t taken = account->used + account->native;
    return taken < kScriptMemoryLimit ? kScriptMemoryLimit - taken : 0;
}

bool HoldForScript(lua_State* L, int kind, size_t cap, bool& firstRefusal)
{
    MemoryAccount* account = AccountOf(L);
    firstRefusal = false;
    if (account == nullptr) return true;
    if (account->held[kind] < cap) {
        ++account->held[kind];
        return true;
    }
    firstRefusal = !account->heldReported[kind];
    account->heldReported[kind] = true;
    return false;
}

void ReleaseForScript(lua_State* L, int kind, size_t count)
{
    MemoryAccount* account = AccountOf(L);
    if (account == nullptr) return;
    account->held[kind] -= count < account->held[kind] ? count : account->held[kind];
}

void OpenSandboxedLibraries(lua_State* L, const char* scriptName)
{
    OpenLibrary(L, luaopen_base, "");
    OpenLibrary(L, luaopen_table, LUA_TABLIBNAME);
    OpenLibrary(L, luaopen_string, LUA_STRLIBNAME);
    OpenLibrary(L, luaopen_math, LUA_MATHLIBNAME);
    OpenLibrary(L, luaopen_os, LUA_OSLIBNAME);
    ReplacePatternFunctions(L);

    // newproxy makes userdata whose __gc the script writes: Lua 5.1 runs finalisers with the instruction hook off,
    // so an endless one would hang the host, also at lua_close.
    static const char* const baseNames[] = {"dofile", "loadfile", "newproxy"};
    ClearFields(L, LUA_GLOBALSINDEX, baseNames, sizeof(baseNames) / sizeof(baseNames[0]));
    lua_pushcfunction(L, TextLoadString);
    lua_setfield(L, LUA_GLOBALSINDEX, "loadstring");
    lua_pushcfunction(L, TextLoad);
    lua_setfield(L, LUA_GLOBALSINDEX, "load");
    ChargeLibraryWork(L);
    FollowCoroutines(L);

    // setlocale would change the decimal point of every native number reader.
    lua_getfield(L, LUA_GLOBALSINDEX, LUA_OSLIBNAME);
    static const char* const osNames[] = {"execute", "remove", "rename", "exit", "getenv", "tmpname", "setlocale"};
    ClearFields(L, lua_gettop(L), osNames, sizeof(osNames) / sizeof(osNames[0]));
    lua_getfield(L, -1, "date");
    lua_pushcclosure(L, CheckedDate, 1);
    lua_setfield(L, -2, "date");
    lua_pop(L, 1);

    auto* budget = static_cast<ScriptBudget*>(lua_newuserdata(L, sizeof(ScriptBudget)));
    budget->scriptName[0] = '\0';
    budget->timeLimit = 0.0;
    lua_pushlightuserdata(L, const_cast<char*>(&kBudgetKey));
    lua_insert(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
    // Threads made later copy the main state's hook.
    ResetScriptBudget(L, scriptName);
}

int LoadScriptText(lua_State* L, const char* text, size_t size, const char* chunkName)
{
    if (IsBinaryChunk(text, size)) {
        lua_pushfstring(L, "%s: precompiled chunks are refused", chunkName);
        return LUA_ERRSYNTAX;
    }
    return luaL_loadbuffer(L, text, size, chunkName);
}

void ChargeScriptWork(lua_State* L, long cost)
{
    Spend(L, cost);
}

bool TryChargeScriptWork(lua_State* L, long cost)
{
    return Spend(L, cost, false);
}

void FollowScriptThread(lua_State* L)
{
    if (FindBudget(L) != nullptr) FollowThread(L, false);
}

const char* RunningScriptName(lua_State* L)
{
    const ScriptBudget* budget = FindBudget(L);
    return budget != nullptr ? budget->scriptName : "";
}

void ResetScriptBudget(lua_State* L, const char* scriptName)
{
    ScriptBudget* budget = FindBudget(L);
    if (budget == nullptr) return;
    snprintf(budget->scriptName, sizeof(budget->scriptName), "%s", scriptName);
    // Lua 5.1 does not collect when an allocation fails, and garbage a run
    // left at the cap can keep the heap below the collector's next threshold
    // for good: every later allocation would fail. Until a collection brings
    // the state well below its cap, each entry starts with one.
    MemoryAccount* account = AccountOf(L);
    if (account != nullptr && account->refused) {
        lua_gc(L, LUA_GCCOLLECT, 0);
        account->refused = account->used + account->native > kScriptMemoryLimit / 2;
    }
    lua_sethook(L, CountHook, LUA_MASKCOUNT, HookInterval(account));
    if (account != nullptr) account->running = L;
    budget->remaining = kScriptInstructionBudget;
    budget->sinceClockReading = 0;
    budget->started = budget->timeLimit > 0.0 ? Now() : 0.0;
    budget->reported = false;
    budget->outOfTime = false;
}

void SetScriptTimeBudget(lua_State* L, double seconds)
{
    ScriptBudget* budget = FindBudget(L);
    if (budget == nullptr) return;
    budget->timeLimit = seconds;
    budget->started = Now();
}

ScriptClock SetScriptClock(ScriptClock clock)
{
    const ScriptClock previous = Clock;
    Clock = clock;
    return previous;
}
