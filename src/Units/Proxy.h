// The script's door to the host: the global "Proxy" whose Init, Render and
// CameraChanged functions the host runs as coroutines, with the script clock,
// the scenes, tuning values, script variables that follow tuning values, and
// text messages to native listeners.
//
// Teardown order: every scene handed to the proxy (SetScene, AddScene) must
// outlive the Lua state, or the host detaches it first: DeleteScene for the
// main scene, DetachScene for one added by name. Closing the state then
// deletes the proxy; the host keeps it alive until then (the proxy holds a
// registry reference to itself, so a script cannot delete it earlier).
#pragma once

#include "Units/LuaClass.h"
#include "Utils/Timer.h"

#include <climits>
#include <memory>
#include <string>
#include <vector>

class Scene;
class TuningControl;
class lua_Scene;

class ProxyMessageListener {
public:
    virtual void OnMessage(const std::string& text) = 0;

protected:
    ~ProxyMessageListener() = default;
};

// A script global that follows the tuning value "LuaVariables." + name, with
// an optional script function run on every update.
class LuaCtrlValue {
public:
    LuaCtrlValue(const std::string& globalName, const std::string& ctrlName, const std::string& functionName,
            bool runFunction, TuningControl* tuningControl);
    void Update(lua_State* L);
    const std::string& GetGlobalName() const { return m_GlobalName; }
    const std::string& GetCtrlName() const { return m_CtrlName; }

private:
    std::string m_GlobalName;
    std::string m_CtrlName;
    std::string m_FunctionName;
    bool m_bRunFunction;
    TuningControl* m_pTuningControl;
};

class lua_Proxy {
public:
    static const char className[];
    static const LuaClass<lua_Proxy>::RegType methods[];
    static const size_t MaxChangedValues = 100;

    explicit lua_Proxy(lua_State* L);
    lua_Proxy(const lua_Proxy&) = delete;
    lua_Proxy& operator=(const lua_Proxy&) = delete;
    ~lua_Proxy();

    void SetScene(Scene* scene) { m_pScene = scene; }
    void SetTuningControl(TuningControl* tuningControl) { m_pTuningControl = tuningControl; }
    void AddScene(Scene* scene, const std::string& name);
    // Before the host deletes a scene added by name: its wrapper (handed out
    // by GetSceneByName) and the object wrappers it made stop reaching it.
    void DetachScene(const std::string& name);

    void AddChangedValue(const std::string& name);
    void ClearChangedValues() { m_ChangedValues.clear(); }
    bool IsValueChanged(const std::string& name) const;
    size_t GetChangedValueCount() const { return m_ChangedValues.size(); }

    void AddMessageListener(ProxyMessageListener* listener) { m_Listeners.push_back(listener); }
    void RemoveMessageListener(ProxyMessageListener* listener);
    void SendMessage(const std::string& text);

    // Per frame: Proxy.Render as a fresh coroutine.
    void Render(lua_State* L);
    void OnCameraChanged(lua_State* L);
    void UpdateCtrlValues(lua_State* L);
    // Deletes the main scene's wrapper and every object wrapper it handed out.
    void DeleteScene();
    lua_Scene* GetSceneWrapper() const { return m_pSceneWrapper; }
    CLocalTimer& GetTimer() { return m_Timer; }

    // A scene wrapper this proxy points at was deleted by its collector.
    void OnSceneWrapperDeleted(lua_Scene* wrapper);

    int GetScene(lua_State* L);
    int RegisterInCtrl(lua_State* L);
    int GetTime(lua_State* L);
    int GetElapsedTime(lua_State* L);
    int GetCtrlValue(lua_State* L);
    int ValueChanged(lua_State* L);
    int GetSceneByName(lua_State* L);
    int SendMessage(lua_State* L);

private:
    struct SceneRecord {
        Scene* scene;
        lua_Scene* wrapper;
        std::string name;
    };

    // Builds a "lua_Scene" for the scene, stores it in the global name and returns it (or null).
    lua_Scene* CreateSceneWrapper(lua_State* L, Scene* scene, const std::string& name);

    Scene* m_pScene = nullptr;
    std::string m_SceneName = "MainScene";
    bool m_bSceneCreated = false;
    std::vector<std::unique_ptr<LuaCtrlValue>> m_CtrlValues;
    TuningControl* m_pTuningControl = nullptr;
    lua_Scene* m_pSceneWrapper = nullptr;
    lua_State* m_pState;
    CLocalTimer m_Timer;
    int m_nLastStackTop = INT_MAX;
    std::vector<std::string> m_ChangedValues;
    std::vector<SceneRecord> m_Scenes;
    std::vector<ProxyMessageListener*> m_Listeners;
};

// A new script state with the sandboxed libraries and the instruction budget,
// the random generator seeded; null when no state can be made.
lua_State* InitLuaState();
// Registers the four scene classes and the global "Proxy"; returns the proxy.
lua_Proxy* RegisterLuaClasses(lua_State* L);
// Runs Proxy.Init once as a coroutine; false (logged) when it fails.
bool RunProxyFunction(lua_State* L);
