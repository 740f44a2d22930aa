// Unit scripts: a script run by the units' Lua state as a host runs it (the proxy over a small scene with a second
// scene by name, a unit manager on a generated surface, tuning values), then Proxy:Init and a few frames of the
// clock, the object tree, the control values, the units and Proxy:Render; the host detaches its scenes and closes
// the state before the scenes go. Each entry point runs on the state's instruction budget.

#include "FuzzTarget.h"

#include "Graphics/Lua/LuaSandbox.h"
#include "Scene.pb/Scene.pb.h"
#include "Scene/GeomObject.h"
#include "Scene/Object.h"
#include "Scene/Scene.h"
#include "Scene/Surface.h"
#include "Scene/SurfaceSource.h"
#include "Units/Proxy.h"
#include "Units/Unit.h"
#include "Units/UnitManager.h"
#include "Utils/Log.h"
#include "Utils/Timer.h"
#include "Utils/TuningControl/TuningControl.h"

namespace TargetUnitScript {

// Each entry point of each frame has a budget of its own; a few frames keep an input within the fuzzer's time limit.
constexpr int kFrames = 2;

// A flat ground of 6 × 4 cells of 10 units, made once: scripts only query it.
Surface& Ground()
{
    static Surface* surface = [] {
        static TriangleSurfaceSource ground;
        std::vector<D3DXVECTOR3> triangles;
        auto at = [](int c, int r) { return D3DXVECTOR3(10.0f * c, 10.0f * r, 0.0f); };
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 6; ++c) {
                triangles.insert(triangles.end(), {at(c, r), at(c + 1, r), at(c + 1, r + 1)});
                triangles.insert(triangles.end(), {at(c, r), at(c + 1, r + 1), at(c, r + 1)});
            }
        }
        ground.AddMesh(triangles);
        auto* made = new Surface;
        made->Generate(&ground, 6, 4);
        return made;
    }();
    return *surface;
}

// The creatures the seed scripts name ("<name>Dummy" with the body "<name>"), a key-framed dummy, a skeleton under
// a dummy and a few plain objects.
void FillScene(Scene& scene)
{
    for (const char* name : {"Walker", "East", "West", "Mayfly", "Gnat", "Bat"}) {
        auto* dummy = new Object(std::string(name) + "Dummy");
        auto* body = new GeomObject(name);
        dummy->AddChild(body);
        scene.AddObject(dummy);
        scene.AddObject(body);
    }
    ScenePack::ObjectProperties record;
    record.set_name("DancerDummy");
    record.set_animtimeend(400);
    auto* dancer = new Object(record);
    D3DXMATRIX m;
    for (int ms : {0, 200, 400}) dancer->AddMatrixFrame(ms, *D3DXMatrixTranslation(&m, 0.01f * ms, 0, 0));
    auto* dancerBody = new GeomObject("Dancer");
    dancer->AddChild(dancerBody);
    scene.AddObject(dancer);
    scene.AddObject(dancerBody);
    auto* deer = new Object(std::string("Deer_Dummy01"));
    auto* deerBody = new GeomObject("Body");
    auto* bones = new GeomObject("Deer_Bip01");
    deer->AddChild(deerBody);
    deer->AddChild(bones);
    scene.AddObject(deer);
    scene.AddObject(deerBody);
    scene.AddObject(bones);
    for (const char* name : {"Tree", "Tree01", "Rock"}) scene.AddObject(new GeomObject(name));
}

void LogScriptError(lua_State* L)
{
    LogPrintf(&MainLog, "LUA: %s\n", lua_isstring(L, -1) ? lua_tostring(L, -1) : "(error without text)");
    lua_pop(L, 1);
}

void Run(const std::string& input)
{
    SetTimerTestingMode();
    GetGlobalTimer()->SetSpeed(0.1f);
    // The scenes outlive the state.
    Scene scene(nullptr);
    Scene meadow(nullptr);
    FillScene(scene);
    meadow.AddObject(new GeomObject("Grass01"));
    TuningControl tuning;

    lua_State* L = InitLuaState();
    if (L == nullptr) return;
    lua_Proxy* proxy = RegisterLuaClasses(L);
    LuaClass<CUnit>::Register(L);
    LuaClass<UnitManager>::Register(L);
    UnitManager* manager = nullptr;
    if (proxy != nullptr && luaL_dostring(L, "manager = UnitManager()") == 0) {
        proxy->SetScene(&scene);
        proxy->SetTuningControl(&tuning);
        proxy->AddScene(&meadow, "Meadow");
        lua_getfield(L, LUA_GLOBALSINDEX, "manager");
        manager = LuaClass<UnitManager>::Test(L, -1);
        // The host holds the manager until it closes the state.
        luaL_ref(L, LUA_REGISTRYINDEX);
    }
    if (manager != nullptr) {
        manager->SetScene(&scene);
        manager->SetSurface(&Ground());

        ResetScriptBudget(L, "unit script");
        if (LoadScriptText(L, input.data(), input.size(), "=unit script") != 0 || lua_pcall(L, 0, 0, 0) != 0)
            LogScriptError(L);
        lua_settop(L, 0);
        RunProxyFunction(L);
        for (int frame = 0; frame < kFrames; ++frame) {
            GetGlobalTimer()->Update();
            scene.GetRoot()->UpdateHierarchy();
            proxy->UpdateCtrlValues(L);
            manager->Update(L);
            proxy->Render(L);
            if (frame == 1) proxy->OnCameraChanged(L);
            lua_settop(L, 0);
        }
        proxy->DetachScene("Meadow");
        proxy->DeleteScene();
    }
    lua_close(L);
}

const Fuzz::Registration Registered({"unit-script", Fuzz::Format::Text, {}, Run,
        {"manager:", "Proxy:", "scene:", "self:", "function Unit:", "function Proxy:Render()", "coroutine.yield()",
                "while true do ", " end\n", "repeat ", " until ", "AddUnit('WalkerDummy', 'Walker', 'Walker', 'Walk')",
                "GetScene()", "GetSceneByName('Meadow')", "GetObject('Rock')", "GetGeomObject('Tree')",
                "Link(", "Unlink(", "Clone('_c', 'Rock')", "DeleteUnit('Walker')", "collectgarbage()", "nil", "nan",
                "1e309", "-2147483649", "4294967296", "string.rep('x', 1e9)", "{}", "..", "pcall(", "loadstring(",
                "RegisterInCtrl('v', 'V', true, 'f')", "SendMessage('m')"},
        64 * 1024});

} // namespace TargetUnitScript
