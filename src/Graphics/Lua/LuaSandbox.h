// The limits every script state shares: the libraries a script may reach,
// text-only chunk loading and an instruction budget per run.
#pragma once

#include <lua.hpp>

#include <cstddef>

// Instructions one script run (a load-time block, an entry point, a frame's
// update) may execute before it is stopped.
constexpr long kScriptInstructionBudget = 20000000;
// Bytes one script state may hold: a single library call (string.rep,
// table.concat) does unbounded work the instruction count never sees.
constexpr size_t kScriptMemoryLimit = 16u << 20;

// A new state whose allocations stop at kScriptMemoryLimit (the script gets a
// memory error); null when none can be made.
lua_State* NewScriptState();

// Opens base, table, string, math and os.clock/date/time on a fresh state.
// Files, processes, DLLs, the locale, the debug library and binary chunks stay
// out of reach; load and loadstring accept source text only. Installs the
// instruction budget under scriptName.
void OpenSandboxedLibraries(lua_State* L, const char* scriptName);

// luaL_loadbuffer for source text: a precompiled chunk (its bytecode is not
// verified) is refused with an error message on the stack.
int LoadScriptText(lua_State* L, const char* text, size_t size, const char* chunkName);

// Gives the next run a full budget under the name its log line shows; hosts
// call it before each entry point.
void ResetScriptBudget(lua_State* L, const char* scriptName);
