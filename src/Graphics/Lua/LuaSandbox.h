// The limits every script state shares: the libraries a script may reach,
// text-only chunk loading and an instruction budget per run.
#pragma once

#include <lua.hpp>

#include <cstddef>
#include <type_traits>
#include <stdexcept>

// Instructions one script run (a load-time block, an entry point, a frame's
// update) may execute before it is stopped.
constexpr long kScriptInstructionBudget = 20000000;
// Instructions one call into native code counts for: a bound method that walks
// paths or the scene costs far more than one instruction, and a script calling
// it in a tight loop must not get millions of such calls from one budget.
constexpr long kNativeCallCost = 1000;
// Bytes one script state may hold: a single library call (string.rep,
// table.concat) does unbounded work the instruction count never sees.
constexpr size_t kScriptMemoryLimit = 16u << 20;
// Bytes a library call copies or scans for one instruction's worth of budget.
constexpr size_t kScriptBytesPerInstruction = 64;

// A new state whose allocations stop at kScriptMemoryLimit (the script gets a
// memory error); null when none can be made. Its panic handler logs the error
// and throws ScriptStatePanic instead of letting Lua end the process.
lua_State* NewScriptState();

// An error raised outside any protected call (a host bug: host entries run
// through RunProtected). The state was reset to its base level: the host may
// close it.
class ScriptStatePanic : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Runs host work on the state inside lua_cpcall: a script error, a metamethod
// or a memory error past the cap ends the work with one log line naming what,
// and false. The work starts on an empty stack frame of its own.
bool RunProtected(lua_State* L, const char* what, void (*work)(lua_State* L, void* data), void* data);

template <class Work> bool RunProtected(lua_State* L, const char* what, Work&& work)
{
    using Callable = std::remove_reference_t<Work>;
    return RunProtected(
            L, what, [](lua_State* state, void* data) { (*static_cast<Callable*>(data))(state); },
            const_cast<void*>(static_cast<const void*>(&work)));
}

// Globals read and written raw: a script's metatable on the globals table
// never runs inside host code. GetRawGlobal pushes the value; SetRawGlobal
// pops it.
inline void GetRawGlobal(lua_State* L, const char* name)
{
    lua_pushstring(L, name);
    lua_rawget(L, LUA_GLOBALSINDEX);
}

inline void SetRawGlobal(lua_State* L, const char* name)
{
    lua_pushstring(L, name);
    lua_insert(L, -2);
    lua_rawset(L, LUA_GLOBALSINDEX);
}

// Native memory a script made the host keep (copies of objects, names,
// values), charged against the state's kScriptMemoryLimit for the state's
// life, at most half of it, so the script's own memory keeps room: false,
// with nothing charged, when it does not fit (firstRefusal: the first time
// for the state, for the caller's one log line).
bool ChargeScriptMemory(lua_State* L, size_t bytes, bool& firstRefusal);
// Bytes the state may still take, its own and charged native memory counted.
size_t ScriptMemoryHeadroom(lua_State* L);

// Native things a script makes the host keep, counted per state by kind
// (0 to kScriptHeldKinds - 1, the host names them). HoldForScript takes one
// unless cap are held already; firstRefusal tells the caller to log once.
constexpr int kScriptHeldKinds = 4;
bool HoldForScript(lua_State* L, int kind, size_t cap, bool& firstRefusal);
void ReleaseForScript(lua_State* L, int kind, size_t count);

// Opens base, table, string, math and os.clock/date/time on a fresh state
// (os.date with the C89 conversions only).
// Files, processes, DLLs, the locale, the debug library and binary chunks stay
// out of reach; load and loadstring accept source text only; the string
// library's pattern functions count their steps. Installs the instruction
// budget under scriptName.
void OpenSandboxedLibraries(lua_State* L, const char* scriptName);

// luaL_loadbuffer for source text: a precompiled chunk (its bytecode is not
// verified) is refused with an error message on the stack.
int LoadScriptText(lua_State* L, const char* text, size_t size, const char* chunkName);

// Counts work done in native code (cost instructions' worth) against the
// running script's budget; a script past its budget is stopped with an error,
// as by the instruction count.
void ChargeScriptWork(lua_State* L, long cost);
// ChargeScriptWork for native code the script's error must not leave (it
// holds C++ objects, which a Lua error would skip): false, with the run's log
// line, when the work does not fit; the script stops at its next instruction.
bool TryChargeScriptWork(lua_State* L, long cost);

// Counts one native call against the running script's budget.
inline void ChargeNativeCall(lua_State* L)
{
    ChargeScriptWork(L, kNativeCallCost);
}

// Tells the budget that thread L of a script state runs the script from now
// on: a block long enough that one instruction may walk it for milliseconds
// shortens the hook interval of the running thread (see SetScriptTimeBudget).
// Whatever switches threads (coroutine.resume and wrap) calls it for the
// thread it enters and again for its own when it returns.
void FollowScriptThread(lua_State* L);

// The name the running script's log lines show; empty outside a script state.
const char* RunningScriptName(lua_State* L);

// Gives the next run a full budget under the name its log line shows; hosts
// call it before each entry point.
void ResetScriptBudget(lua_State* L, const char* scriptName);

// Beside the instruction count, each run of the state may last at most this
// many seconds by the script clock (0: no time limit, the default). The clock
// is read at every count hook and whenever native work charged since the last
// reading reaches the hook's interval, so a run ends within about one library
// call or a thousand instructions of its limit. While the state holds long
// strings (or other blocks of kilobytes and up) the hook comes sooner, down to
// every instruction, so that instructions that walk them (comparisons,
// concatenations) end a run within about 25 ms of work, or one instruction.
void SetScriptTimeBudget(lua_State* L, double seconds);

// The clock runs are timed by, in seconds from any origin; the performance
// counter unless replaced. Tests install a stand-in and put the system's back
// with nullptr. Returns the clock it replaces (nullptr for the system's).
using ScriptClock = double (*)();
ScriptClock SetScriptClock(ScriptClock clock);
