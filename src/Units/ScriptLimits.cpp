// The units scripts' caps on names, held units, coroutines and variables, and
// the memory charge for objects they copy.
#include "Units/ScriptLimits.h"

#include "Graphics/Lua/LuaSandbox.h"
#include "Scene/GeomObject.h"
#include "Units/LuaArguments.h"
#include "Utils/Log.h"

#include <vector>

namespace {

// Instructions' worth of copying one object into the scene: about 60 us under Wine.
constexpr long kObjectCopyCost = 10000;

struct HeldKindInfo {
    size_t cap;
    const char* what;
};

HeldKindInfo InfoOf(ScriptHeld kind)
{
    switch (kind) {
    case ScriptHeld::Unit: return {kMaxScriptUnits, "units"};
    case ScriptHeld::Coroutine: return {kMaxScriptCoroutines, "coroutines"};
    case ScriptHeld::Variable: return {kMaxScriptVariables, "unit variables"};
    }
    return {0, ""};
}

} // namespace

bool GetLuaName(lua_State* L, std::string& value, const char* function)
{
    if (lua_gettop(L) > 0 && lua_isstring(L, -1) && lua_objlen(L, -1) > kMaxScriptNameLength) {
        LogPrintf(&MainLog, "%s: a name of %u characters refused (at most %u).\n", function,
                static_cast<unsigned>(lua_objlen(L, -1)), static_cast<unsigned>(kMaxScriptNameLength));
        return false;
    }
    return GetLuaString(L, -1, value);
}

bool HoldForUnitsScript(lua_State* L, ScriptHeld kind, const char* function)
{
    const HeldKindInfo info = InfoOf(kind);
    bool firstRefusal = false;
    if (HoldForScript(L, static_cast<int>(kind), info.cap, firstRefusal)) return true;
    if (firstRefusal) {
        LogPrintf(&MainLog, "%s: the script holds %u %s, the most one script may; no more are made.\n", function,
                static_cast<unsigned>(info.cap), info.what);
    }
    return false;
}

void ReleaseForUnitsScript(lua_State* L, ScriptHeld kind, size_t count)
{
    if (count > 0) ReleaseForScript(L, static_cast<int>(kind), count);
}

bool ChargeNativeMemory(lua_State* L, size_t bytes, const char* function)
{
    bool firstRefusal = false;
    if (ChargeScriptMemory(L, bytes, firstRefusal)) return true;
    if (firstRefusal) {
        LogPrintf(&MainLog,
                "%s: refused, the script's copies and names would take more than their share of its %u MB; "
                "no more are made.\n",
                function, static_cast<unsigned>(kScriptMemoryLimit >> 20));
    }
    return false;
}

bool ChargeCopies(lua_State* L, size_t objects, size_t bytes, const char* function)
{
    // Copying takes time as well as memory: a script cloning in a loop runs
    // out of its entry's budget long before the state's memory share.
    if (!TryChargeScriptWork(L, long(objects) * kObjectCopyCost + long(bytes / kScriptBytesPerInstruction)))
        return false;
    return ChargeNativeMemory(L, bytes, function);
}

bool ChargeObjectCopies(lua_State* L, const Object* root, size_t postfixLength, const char* function)
{
    if (root == nullptr) return true;
    // A copy costs at least its object, its name and its place in the scene's
    // tables; meshes and materials a copy shares or duplicates come on top.
    constexpr size_t kObjectCost = sizeof(GeomObject) + 128;
    size_t bytes = 0;
    size_t objects = 0;
    std::vector<const Object*> pending {root};
    while (!pending.empty()) {
        const Object* object = pending.back();
        pending.pop_back();
        ++objects;
        bytes += kObjectCost + object->GetName().size() + postfixLength;
        for (const Object* child : object->GetChildren()) pending.push_back(child);
    }
    return ChargeCopies(L, objects, bytes, function);
}
