// The limits every script state shares: the libraries a script may reach,
// text-only chunk loading and an instruction budget per run.
#pragma once

#include <lua.hpp>

#include <cstddef>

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

// A new state whose allocations stop at kScriptMemoryLimit (the script gets a
// memory error); null when none can be made.
lua_State* NewScriptState();

// Opens base, table, string, math and os.clock/date/time on a fresh state.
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

// Counts one native call against the running script's budget.
inline void ChargeNativeCall(lua_State* L)
{
    ChargeScriptWork(L, kNativeCallCost);
}

// The name the running script's log lines show; empty outside a script state.
const char* RunningScriptName(lua_State* L);

// Gives the next run a full budget under the name its log line shows; hosts
// call it before each entry point.
void ResetScriptBudget(lua_State* L, const char* scriptName);
