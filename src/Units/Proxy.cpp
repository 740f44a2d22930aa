// The script proxy: state set-up, the per-frame script calls, scenes for the
// script and its script methods.
#include "Units/Proxy.h"

#include "Graphics/Lua/LuaSandbox.h"
#include "Units/LuaArguments.h"
#include "Units/ProxyCoroutines.h"
#include "Units/ScriptLimits.h"
#include "Units/ScriptObjects.h"
#include "Utils/Log.h"
#include "Utils/TuningControl/TuningControl.h"

#include <algorithm>
#include <cstdlib>

// Ties a Lua state to the host through one global object, "Proxy", whose script methods are run as
// coroutines under a time budget. The calls build on each other: InitLuaState makes the sandboxed
// state, RegisterLuaClasses creates the proxy in it, RunProxyFunction runs the script's Init, and
// Render then runs once per frame. In the other direction, scripts call the listed methods to
// fetch scenes, times and tuning values or to send messages. Scene wrappers are reachable both
// from here and from Lua userdata, so each side has to be told when the other lets go.
const char lua_Proxy::className[] = "lua_Proxy";

// A script method is reachable by the name given here; the null pair ends the table.
const LuaClass<lua_Proxy>::RegType lua_Proxy::methods[] = {
        {"GetScene", &lua_Proxy::GetScene},
        {"RegisterInCtrl", &lua_Proxy::RegisterInCtrl},
        {"GetTime", &lua_Proxy::GetTime},
        {"GetElapsedTime", &lua_Proxy::GetElapsedTime},
        {"GetCtrlValue", &lua_Proxy::GetCtrlValue},
        {"ValueChanged", &lua_Proxy::ValueChanged},
        {"GetSceneByName", &lua_Proxy::GetSceneByName},
        {"SendMessage", &lua_Proxy::SendMessage},
        {nullptr, nullptr},
};

// --- State set-up ---------------------------------------------------------------------

lua_State* InitLuaState()
{
    lua_State* L = NewScriptState();
    if (L == nullptr) return nullptr;
    // The set-up runs protected so that a Lua error in it comes back as false and the state can be
    // closed.
    const bool ready = RunProtected(L, "units script set-up", [](lua_State* S) {
        // Unit scripts are data beside the player: no files, processes, DLLs,
        // debug library or binary chunks, and each entry point runs on a budget.
        OpenSandboxedLibraries(S, "units script");
        SetScriptTimeBudget(S, kScriptEntrySeconds);
        // Plain Lua 5.1 converts the seed to an int; a seed beyond the int range
        // (a draw scaled up to the largest float) is undefined there, so the draw
        // itself seeds the script's generator.
        GetRawGlobal(S, "math");
        lua_getfield(S, -1, "randomseed");
        // Drops the math table from under randomseed, leaving just the function for the call.
        lua_remove(S, -2);
        lua_pushnumber(S, static_cast<lua_Number>(rand()));
        // A failed seeding is logged and its message popped, but the set-up goes on, so the state
        // is still returned.
        if (lua_pcall(S, 1, 0, 0) != 0) {
            LogPrintf(&MainLog, "LUA: %s\n", LuaErrorText(S, -1));
            lua_pop(S, 1);
        }
        CheckLuaStackSize(S, "InitLuaState", 0);
    });
    // The caller gets either a completely set up state or null, and never has to close a
    // half-built one.
    if (!ready) {
        lua_close(L);
        return nullptr;
    }
    return L;
}

lua_Proxy* RegisterLuaClasses(lua_State* L)
{
    // Stays null if creating the proxy fails. The scene and object classes are registered even
    // then, unless an error ends the protected call first.
    lua_Proxy* proxy = nullptr;
    RunProtected(L, "registering the script classes", [&proxy](lua_State* S) {
        LuaClass<lua_Proxy>::Register(S);
        // The class's global is called like a constructor, without arguments, and leaves the new
        // userdata as its one result.
        GetRawGlobal(S, lua_Proxy::className);
        if (lua_pcall(S, 0, 1, 0) != 0) {
            LogPrintf(&MainLog, "LUA: %s\n", LuaErrorText(S, -1));
        } else {
            proxy = LuaClass<lua_Proxy>::Test(S, -1);
            if (proxy != nullptr) {
                lua_pushvalue(S, -1);
                SetRawGlobal(S, "Proxy");
                // The host owns the proxy until it closes the state: a script that
                // drops or overwrites the global must not delete it under the host.
                lua_pushvalue(S, -1);
                // The reference number is dropped on purpose of nothing releasing it: the registry
                // entry lasts as long as the state.
                luaL_ref(S, LUA_REGISTRYINDEX);
            }
        }
        lua_settop(S, 0);
        LuaClass<lua_Scene>::Register(S);
        LuaClass<lua_Object>::Register(S);
        LuaClass<lua_GeomObject>::Register(S);
    });
    return proxy;
}

namespace {

// Pushes the proxy's method of that name, or nil when the global "Proxy" is no proxy.
void PushProxyMethod(lua_State* L, const char* name)
{
    // Leaves two values on the stack, the global "Proxy" and the method or nil on top of it.
    // lua_getfield can run metamethods and raise an error, so callers belong inside RunProtected.
    GetRawGlobal(L, "Proxy");
    if (lua_isuserdata(L, -1)) {
        lua_getfield(L, -1, name);
    } else {
        lua_pushnil(L);
    }
}

bool RunProxyInit(lua_State* L)
{
    PushProxyMethod(L, "Init");
    if (CreateLuaCoroutine(L, -1)) {
        // The global keeps the thread reachable for Lua's garbage collector once it is off the
        // stack.
        SetRawGlobal(L, "Proxy_Coroutine");
        // With the height h remembered, the coroutine sits at h + 1 and the proxy at h + 2, where
        // it is passed as the method's self.
        const int h = lua_gettop(L);
        GetRawGlobal(L, "Proxy_Coroutine");
        GetRawGlobal(L, "Proxy");
        if (ResumeLuaCoroutine(L, h + 1, h + 2) == 0) return true;
    }
    // Reached both when the coroutine could not be created and when resuming it failed.
    LogPrintf(&MainLog, "LUA: %s\n", LuaErrorText(L, -1));
    ForgetFailedCoroutine(L, "Proxy_Coroutine");
    return false;
}

} // namespace

bool RunProxyFunction(lua_State* L)
{
    // Each entry into the script starts with a fresh budget, so time used by an earlier call does
    // not count against it.
    ResetScriptBudget(L, "Proxy:Init");
    // Stays false if an error leaves the protected call before RunProxyInit returns.
    bool ran = false;
    RunProtected(L, "Proxy:Init", [&ran](lua_State* S) { ran = RunProxyInit(S); });
    return ran;
}

// --- The proxy object ---------------------------------------------------------------------

lua_Proxy::lua_Proxy(lua_State* L) : m_pState(L), m_Timer(1.0f, 0.0f, GetGlobalTimer())
{
    // Script time, as GetTime reports it, starts at zero for this proxy.
    m_Timer.SetTime(0.0f);
}

lua_Proxy::~lua_Proxy()
{
    // The userdata is cut off first, so a script cannot reach the object while it is being taken
    // apart. DeleteScene may still run Lua on m_pState, so the state has to exist until the
    // destructor is done.
    LuaClass<lua_Proxy>::Forget(this);
    DeleteScene();
    // Named scene wrappers belong to their userdata; they must not call back.
    for (SceneRecord& record : m_Scenes) {
        if (record.wrapper != nullptr) record.wrapper->SetOwner(nullptr);
    }
    m_CtrlValues.clear();
    LogPrintf(&MainLog, "Lua proxy deleted.\n");
}

void lua_Proxy::AddScene(Scene* scene, const std::string& name)
{
    // Only the scene and its name are recorded; the wrapper is made when a script first asks for
    // it. Names are not checked for duplicates, and lookups and DetachScene take the first match.
    m_Scenes.push_back({scene, nullptr, name});
}

void lua_Proxy::DetachScene(const std::string& name)
{
    for (auto it = m_Scenes.begin(); it != m_Scenes.end(); ++it) {
        if (it->name != name) continue;
        if (it->wrapper != nullptr) {
            lua_Scene* wrapper = it->wrapper;
            // The script objects go while the wrapper still has its scene. The wrapper itself
            // stays alive for its userdata, so a script that kept it holds a wrapper without scene
            // or owner.
            RunProtected(m_pState, "detaching a scene", [wrapper](lua_State* S) { wrapper->DeleteAllLuaObjects(S); });
            it->wrapper->SetScene(nullptr);
            it->wrapper->SetOwner(nullptr);
        }
        // Erasing invalidates the iterator, so the method returns at once.
        m_Scenes.erase(it);
        return;
    }
}

void lua_Proxy::AddChangedValue(const std::string& name)
{
    // Names beyond the limit are dropped without a message, and ValueChanged then answers false
    // for them. Repeated names are stored again and use up room.
    if (m_ChangedValues.size() < MaxChangedValues) m_ChangedValues.push_back(name);
}

bool lua_Proxy::IsValueChanged(const std::string& name) const
{
    return std::find(m_ChangedValues.begin(), m_ChangedValues.end(), name) != m_ChangedValues.end();
}

void lua_Proxy::RemoveMessageListener(ProxyMessageListener* listener)
{
    // An unknown listener is ignored, and one added twice loses only one entry.
    auto found = std::find(m_Listeners.begin(), m_Listeners.end(), listener);
    if (found != m_Listeners.end()) m_Listeners.erase(found);
}

void lua_Proxy::SendMessage(const std::string& text)
{
    // A listener may remove itself while it is told.
    const std::vector<ProxyMessageListener*> listeners = m_Listeners;
    // The copy also keeps a listener in this round that another one has just removed, so listeners
    // must outlive the round.
    for (ProxyMessageListener* listener : listeners) listener->OnMessage(text);
}

void lua_Proxy::Render(lua_State* L)
{
    if (m_pSceneWrapper != nullptr) m_pSceneWrapper->DrawDebugInfo();
    // INT_MAX means that no height has been recorded yet. From the second frame on, a different
    // height shows that something between the frames left or took values; it is logged, not
    // corrected.
    if (m_nLastStackTop != INT_MAX && lua_gettop(L) != m_nLastStackTop) {
        LogPrintf(&MainLog, "ERROR stack size is changing.");
    }
    m_nLastStackTop = lua_gettop(L);
    ResetScriptBudget(L, "Proxy:Render");
    RunProtected(L, "Proxy:Render", [](lua_State* S) {
        PushProxyMethod(S, "Render");
        if (!CreateLuaCoroutine(S, -1)) LogPrintf(&MainLog, "LUA: %s\n", LuaErrorText(S, -1));
        SetRawGlobal(S, "Proxy_Coroutine");
        // Clearing the stack puts the coroutine at index 1 and the proxy, passed as self, at index
        // 2.
        lua_settop(S, 0);
        GetRawGlobal(S, "Proxy_Coroutine");
        GetRawGlobal(S, "Proxy");
        const int outcome = ResumeLuaCoroutine(S, 1, 2);
        if (outcome == 1) LogPrintf(&MainLog, "LUA: %s\n", LuaErrorText(S, -1));
        if (outcome == 2) LogPrintf(&MainLog, "Proxy:Render() failed : %s\n", LuaErrorText(S, -1));
        ForgetFailedCoroutine(S, "Proxy_Coroutine");
    });
    // Cleared after the script has run, so a changed name stays visible to ValueChanged throughout
    // one Render and is gone for the next. This happens even if the script failed.
    m_ChangedValues.clear();
}

void lua_Proxy::OnCameraChanged(lua_State* L)
{
    ResetScriptBudget(L, "Proxy:CameraChanged");
    RunProtected(L, "Proxy:CameraChanged", [](lua_State* S) {
        PushProxyMethod(S, "CameraChanged");
        // The handler is optional: a script without CameraChanged is skipped silently, whereas
        // Render has no such check.
        if (lua_isnil(S, -1)) return;
        if (!CreateLuaCoroutine(S, -1)) LogPrintf(&MainLog, "LUA: %s\n", LuaErrorText(S, -1));
        SetRawGlobal(S, "Proxy_Coroutine");
        lua_settop(S, 0);
        GetRawGlobal(S, "Proxy_Coroutine");
        GetRawGlobal(S, "Proxy");
        if (ResumeLuaCoroutine(S, 1, 2) != 0) LogPrintf(&MainLog, "LUA: %s\n", LuaErrorText(S, -1));
        ForgetFailedCoroutine(S, "Proxy_Coroutine");
    });
}

void lua_Proxy::UpdateCtrlValues(lua_State* L)
{
    // All control values share this one budget, and an error that leaves Update ends the round for
    // those after it.
    ResetScriptBudget(L, "control values");
    RunProtected(L, "control values", [this](lua_State* S) {
        for (const std::unique_ptr<LuaCtrlValue>& value : m_CtrlValues) value->Update(S);
    });
}

void lua_Proxy::DeleteScene()
{
    if (m_pSceneWrapper == nullptr) return;
    lua_Scene* wrapper = m_pSceneWrapper;
    // The pointer is cleared before any Lua runs, so nothing called from here finds a wrapper that
    // is about to be deleted. The local copy carries it through the remaining steps.
    m_pSceneWrapper = nullptr;
    m_bSceneCreated = false;
    // Needs the wrapper alive, so it comes before the delete.
    RunProtected(m_pState, "deleting the scene's script objects",
            [wrapper](lua_State* S) { wrapper->DeleteAllLuaObjects(S); });
    // Its userdata must neither reach it nor delete it a second time.
    LuaClass<lua_Scene>::Forget(wrapper);
    wrapper->SetOwner(nullptr);
    delete wrapper;
    RunProtected(m_pState, "detaching the scene's script object", [this](lua_State* S) {
        GetRawGlobal(S, m_SceneName.c_str());
        // A script may have put something else under the scene's name. Only a scene userdata whose
        // native object is gone is detached; other values are left alone.
        if (LuaClass<lua_Scene>::Is(S, -1) && LuaClass<lua_Scene>::Test(S, -1) == nullptr)
            LuaClass<lua_Scene>::Detach(S, -1);
    });
}

void lua_Proxy::OnSceneWrapperDeleted(lua_Scene* wrapper)
{
    // Clears the pointers but keeps the scene records, so a later GetScene or GetSceneByName
    // builds a new wrapper.
    if (m_pSceneWrapper == wrapper) {
        m_pSceneWrapper = nullptr;
        m_bSceneCreated = false;
    }
    for (SceneRecord& record : m_Scenes) {
        if (record.wrapper == wrapper) record.wrapper = nullptr;
    }
}

lua_Scene* lua_Proxy::CreateSceneWrapper(lua_State* L, Scene* scene, const std::string& name)
{
    // The height is restored on each way out, so callers find the stack as they left it and fetch
    // the wrapper through its global.
    const int top = lua_gettop(L);
    GetRawGlobal(L, lua_Scene::className);
    if (lua_pcall(L, 0, 1, 0) != 0) {
        LogPrintf(&MainLog, "LUA: %s\n", LuaErrorText(L, -1));
        lua_settop(L, top);
        return nullptr;
    }
    lua_Scene* wrapper = LuaClass<lua_Scene>::Test(L, -1);
    if (wrapper != nullptr) {
        // Replaces any global that already has the scene's name. It also takes the userdata off
        // the stack while keeping it referenced, so the wrapper stays valid for the two calls
        // below.
        SetRawGlobal(L, name.c_str());
        wrapper->SetScene(scene);
        wrapper->SetOwner(this);
    }
    lua_settop(L, top);
    return wrapper;
}

// --- Script methods -------------------------------------------------------------------------

int lua_Proxy::GetScene(lua_State* L)
{
    // The wrapper is made on the first request and reused until it is deleted.
    if (m_pSceneWrapper == nullptr) {
        m_pSceneWrapper = CreateSceneWrapper(L, m_pScene, m_SceneName);
        m_bSceneCreated = m_pSceneWrapper != nullptr;
    }
    // Returns what the global holds at this moment: nil if creation failed and nothing else was
    // stored there, or a script's own value if it replaced the wrapper.
    GetRawGlobal(L, m_SceneName.c_str());
    return 1;
}

int lua_Proxy::RegisterInCtrl(lua_State* L)
{
    // The script passes global name, control name, run flag and function name. They are read from
    // last to first, each read taking its value off the top, so the stack should end four lower. A
    // wrong type ends the call with nothing registered.
    const int expected = lua_gettop(L) - 4;
    std::string functionName, ctrlName, globalName;
    bool runFunction = false;
    if (!GetLuaString(L, -1, functionName)) {
        LogPrintf(&MainLog, "Error: Bad parameter(4) at function lua_Proxy::RegisterInCtrl expected string\n");
        return 0;
    }
    if (!GetLuaBoolean(L, runFunction)) {
        LogPrintf(&MainLog, "Error: Bad parameter(3) at function lua_Proxy::RegisterInCtrl expected boolean\n");
        return 0;
    }
    if (!GetLuaString(L, -1, ctrlName)) {
        LogPrintf(&MainLog, "Error: Bad parameter(2) at function lua_Proxy::RegisterInCtrl expected string\n");
        return 0;
    }
    if (!GetLuaString(L, -1, globalName)) {
        LogPrintf(&MainLog, "Error: Bad parameter(1) at function lua_Proxy::RegisterInCtrl expected string\n");
        return 0;
    }
    // The control name gets a prefix, so "Speed" is looked up as "LuaVariables.Speed". The tuning
    // control is handed over as it is now; setting another one on the proxy later does not reach
    // this entry.
    m_CtrlValues.push_back(std::make_unique<LuaCtrlValue>(
            globalName, "LuaVariables." + ctrlName, functionName, runFunction, m_pTuningControl));
    // Sets the global at once, so the script can use it right after registering instead of waiting
    // for UpdateCtrlValues.
    m_CtrlValues.back()->Update(L);
    CheckLuaStackSize(L, "lua_Proxy::RegisterInCtrl", expected);
    return 0;
}

int lua_Proxy::GetTime(lua_State* L)
{
    // One result is pushed on top of whatever the script passed, hence one more than at entry.
    const int expected = lua_gettop(L) + 1;
    lua_pushnumber(L, m_Timer.GetTime());
    CheckLuaStackSize(L, "lua_Proxy::GetTime", expected);
    return 1;
}

int lua_Proxy::GetElapsedTime(lua_State* L)
{
    const int expected = lua_gettop(L) + 1;
    lua_pushnumber(L, m_Timer.GetFrameTime());
    CheckLuaStackSize(L, "lua_Proxy::GetElapsedTime", expected);
    return 1;
}

int lua_Proxy::GetCtrlValue(lua_State* L)
{
    // The name is taken off and one result put on, so the height ends as it began, or at 1 if the
    // script passed nothing. The failure branches cut back to entry - 1 first, which gives the
    // same height whether or not the name was already removed.
    const int entry = lua_gettop(L);
    std::string name;
    if (m_pTuningControl == nullptr) {
        LogPrintf(&MainLog, "Error at function lua_Proxy::GetCtrlValue TunningControl is not set.\n");
        lua_settop(L, std::max(entry - 1, 0));
        lua_pushnil(L);
    } else if (!GetLuaString(L, -1, name)) {
        LogPrintf(&MainLog, "Error: Bad parameter(1) at function lua_Proxy::GetLuaString expected string.\n");
        lua_settop(L, std::max(entry - 1, 0));
        lua_pushnil(L);
    } else {
        // The name is used as given, without the prefix RegisterInCtrl adds, so a script has to
        // pass the full name.
        lua_pushnumber(L, *m_pTuningControl->GetValuePtr(name));
    }
    CheckLuaStackSize(L, "lua_Proxy::GetCtrlValue", std::max(entry, 1));
    return 1;
}

int lua_Proxy::ValueChanged(lua_State* L)
{
    const int entry = lua_gettop(L);
    std::string name;
    if (m_pTuningControl == nullptr) {
        LogPrintf(&MainLog, "Error at function lua_Proxy::ValueChanged TunningControl is not set.\n");
        lua_settop(L, std::max(entry - 1, 0));
        // Nil marks a question that could not be answered; in a Lua condition it acts like false.
        lua_pushnil(L);
    } else if (!GetLuaString(L, -1, name)) {
        LogPrintf(&MainLog, "Error: Bad parameter(1) at function lua_Proxy::ValueChanged expected string.\n");
        lua_settop(L, std::max(entry - 1, 0));
        lua_pushnil(L);
    } else {
        lua_pushboolean(L, IsValueChanged(name));
    }
    CheckLuaStackSize(L, "lua_Proxy::ValueChanged", std::max(entry, 1));
    return 1;
}

int lua_Proxy::GetSceneByName(lua_State* L)
{
    const int entry = lua_gettop(L);
    std::string name;
    if (!GetLuaString(L, -1, name)) {
        LogPrintf(&MainLog, "Error: Bad parameter(1) at function lua_Proxy::GetSceneByName expected string.\n");
        lua_settop(L, std::max(entry - 1, 0));
        lua_pushnil(L);
        CheckLuaStackSize(L, "lua_Proxy::GetSceneByName", std::max(entry, 1));
        return 1;
    }
    for (SceneRecord& record : m_Scenes) {
        if (record.name != name) continue;
        // Built on first request, or again after OnSceneWrapperDeleted has cleared the pointer.
        if (record.wrapper == nullptr) record.wrapper = CreateSceneWrapper(L, record.scene, record.name);
        GetRawGlobal(L, record.name.c_str());
        CheckLuaStackSize(L, "lua_Proxy::GetSceneByName", std::max(entry, 1));
        return 1;
    }
    // No scene has this name, so the script receives nil without a log entry.
    lua_pushnil(L);
    CheckLuaStackSize(L, "lua_Proxy::GetSceneByName", std::max(entry, 1));
    return 1;
}

int lua_Proxy::SendMessage(lua_State* L)
{
    const int expected = lua_gettop(L) - 1;
    std::string text;
    if (!GetLuaString(L, -1, text)) {
        LogPrintf(&MainLog, "Error: Bad parameter(1) at function lua_Proxy::SendMessage expected string.\n");
        return 0;
    }
    // Listeners are told directly, so the script waits until the last one returns.
    SendMessage(text);
    CheckLuaStackSize(L, "lua_Proxy::SendMessage", expected);
    return 0;
}

// --- Control values ----------------------------------------------------------------------------

LuaCtrlValue::LuaCtrlValue(const std::string& globalName, const std::string& ctrlName, const std::string& functionName,
        bool runFunction, TuningControl* tuningControl)
    : m_GlobalName(globalName), m_CtrlName(ctrlName), m_FunctionName(functionName), m_bRunFunction(runFunction),
      m_pTuningControl(tuningControl)
{ }

void LuaCtrlValue::Update(lua_State* L)
{
    // The height on entry is restored at the end, whatever the steps between leave behind; the
    // early return has pushed nothing.
    const int h = lua_gettop(L);
    if (m_pTuningControl == nullptr) {
        LogPrintf(&MainLog, "Error at function LuaCtrlValue::Update TunningControl is not set.\n");
        return;
    }
    const float value = *m_pTuningControl->GetValuePtr(m_CtrlName);
    lua_pushnumber(L, value);
    SetRawGlobal(L, m_GlobalName.c_str());
    // There is no comparison with the previous value, so the function runs on every update,
    // changed or not.
    if (m_bRunFunction) {
        // Each function gets its own global for its thread, "OnSpeed" giving "OnSpeed_coroutine".
        // Entries that name the same function share it.
        const std::string coroutineName = m_FunctionName + "_coroutine";
        GetRawGlobal(L, m_FunctionName.c_str());
        if (!CreateLuaCoroutine(L, -1)) {
            LogPrintf(&MainLog, "LUA: %s\n", LuaErrorText(L, -1));
        } else {
            SetRawGlobal(L, coroutineName.c_str());
            // Taken after the thread has moved into its global, so the coroutine lands at c + 1
            // and the value, the function's argument, at c + 2.
            const int c = lua_gettop(L);
            GetRawGlobal(L, coroutineName.c_str());
            lua_pushnumber(L, value);
            const int outcome = ResumeLuaCoroutine(L, c + 1, c + 2);
            if (outcome == 1) LogPrintf(&MainLog, "LUA: %s\n", LuaErrorText(L, -1));
            // For this outcome the coroutine's name is logged as well, which tells the entries
            // apart when several run in one round.
            if (outcome == 2) {
                LogPrintf(&MainLog, "Error while updating ctrl values (coroutine %s).\n", coroutineName.c_str());
                LogPrintf(&MainLog, "LUA: %s\n", LuaErrorText(L, -1));
            }
            ForgetFailedCoroutine(L, coroutineName.c_str());
        }
    }
    lua_settop(L, h);
    CheckLuaStackSize(L, "LuaCtrlValue::Update", h);
}
