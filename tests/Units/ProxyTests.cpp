// The script proxy: state set-up, Init/Render/CameraChanged as coroutines,
// tuning values and control values, scenes for the script, messages, and
// clean-up at the closing of the state.
#include "Scene/GeomObject.h"
#include "Scene/Scene.h"
#include "Units/LuaArguments.h"
#include "Units/Proxy.h"
#include "Units/ScriptObjects.h"
#include "Utils/Timer.h"
#include "Utils/TuningControl/TuningControl.h"

#include "LogCapture.h"
#include "UnitsScriptFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Drives the object that ties a Lua script to its host: the host calls Init, Render and
// CameraChanged in the script, and the script asks for scenes, time and tuning values. SetUp
// replaces the base fixture's state with one from InitLuaState, registers the classes there and
// hands the proxy a tuning tree. Tests define script functions with Run, call the proxy from the
// native side, then read globals, the log and live counts. The stack height is checked as well,
// because a host calling every frame would otherwise pile up values.
class ProxyTest : public TestSupport::LuaStateTest {
protected:
    void SetUp() override
    {
        LuaStateTest::SetUp();
        // The proxy's own state: every library and the random generator seeded.
        Close();
        L = InitLuaState();
        // A fatal failure in SetUp keeps the test body from running, so the tests may use L and
        // proxy without checking them.
        ASSERT_NE(L, nullptr);
        proxy = RegisterLuaClasses(L);
        ASSERT_NE(proxy, nullptr);
        proxy->SetTuningControl(&tuning);
    }

    TuningControl tuning;
    // Belongs to the Lua state and is deleted when that closes, so it must not be used after
    // Close.
    lua_Proxy* proxy = nullptr;
};

TEST_F(ProxyTest, TheStateHasTheClassesAndTheProxy)
{
    EXPECT_EQ(lua_gettop(L), 0);
    // Each class is a global table, so the four type names join into "table" four times.
    // math.random shows that the standard libraries are open.
    ASSERT_EQ(Run("kinds = type(lua_Proxy) .. type(lua_Scene) .. type(lua_Object) .. type(lua_GeomObject) "
                  "text = tostring(Proxy) r = math.random(1, 6)"),
            "");
    std::string kinds, text;
    GetLuaGlobalString(L, "kinds", kinds);
    GetLuaGlobalString(L, "text", text);
    EXPECT_EQ(kinds, "tabletabletabletable");
    EXPECT_EQ(text.rfind("lua_Proxy (", 0), 0u);
}

TEST_F(ProxyTest, TheScriptGeneratorFollowsTheProgramsSeed)
{
    // A seed beyond the int range would give every run the same sequence.
    double first[2];
    for (int run = 0; run < 2; ++run) {
        // Must come before InitLuaState, which takes the script generator's seed from the
        // program's own. Runs seeded with 1 and 2 must then differ in their first number.
        srand(static_cast<unsigned>(run + 1));
        lua_State* state = InitLuaState();
        ASSERT_EQ(luaL_dostring(state, "r = math.random()"), 0);
        GetLuaGlobalNumber(state, "r", first[run]);
        lua_close(state);
    }
    EXPECT_NE(first[0], first[1]);
}

TEST_F(ProxyTest, InitRunsOnceAndItsErrorsAreReported)
{
    // selfOk shows that the function is called as a method, with the global Proxy as self.
    ASSERT_EQ(Run("function Proxy:Init() inits = (inits or 0) + 1 selfOk = (self == Proxy) end"), "");
    EXPECT_TRUE(RunProxyFunction(L));
    EXPECT_EQ(Number("inits"), 1.0);
    lua_getfield(L, LUA_GLOBALSINDEX, "selfOk");
    EXPECT_TRUE(lua_toboolean(L, -1));
    lua_pop(L, 1);

    TestSupport::LogCapture log;
    ASSERT_EQ(Run("function Proxy:Init() error('broken init') end"), "");
    EXPECT_FALSE(RunProxyFunction(L));
    EXPECT_TRUE(log.Contains("LUA: ")) << log.Messages();
    EXPECT_TRUE(log.Contains("broken init"));
    // A script without Init makes the call return false, just as one whose Init fails.
    ASSERT_EQ(Run("Proxy.Init = nil"), "");
    EXPECT_FALSE(RunProxyFunction(L));
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(ProxyTest, RenderStartsAFreshCoroutineEveryFrame)
{
    // The yield suspends the function before it sets after. Every frame starts it from the top
    // instead of resuming it, so before reaches 3 and after stays nil.
    ASSERT_EQ(Run("function Proxy:Render() before = (before or 0) + 1 coroutine.yield() after = 1 end"), "");
    lua_pushnil(L); // whatever the host keeps on the stack stays
    TestSupport::LogCapture log;
    for (int frame = 0; frame < 3; ++frame) {
        proxy->AddChangedValue("A.B");
        proxy->Render(L);
        // Changed values last for one frame: Render empties the list once the script has had its
        // chance to look.
        EXPECT_EQ(proxy->GetChangedValueCount(), 0u);
    }
    EXPECT_EQ(Number("before"), 3.0);
    EXPECT_TRUE(IsNil("after"));
    EXPECT_EQ(lua_gettop(L), 1);
    EXPECT_TRUE(log.Messages().empty()) << log.Messages();
    // The height goes from 1 to 2 between two frames, which Render takes as a leak in the host and
    // logs.
    lua_pushnil(L);
    proxy->Render(L);
    EXPECT_TRUE(log.Contains("ERROR stack size is changing."));
}

TEST_F(ProxyTest, AFailingRenderIsLoggedEveryFrameAndTheHostGoesOn)
{
    ASSERT_EQ(Run("function Proxy:Render() frames = (frames or 0) + 1 error('render broke') end"), "");
    TestSupport::LogCapture log;
    proxy->Render(L);
    // The second call shows that a failure does not switch Render off: frames reaches 2 means that
    // the script really ran again.
    proxy->Render(L);
    EXPECT_EQ(log.Count("Proxy:Render() failed : "), 2u);
    EXPECT_EQ(log.Count("render broke"), 2u);
    EXPECT_EQ(Number("frames"), 2.0);
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(ProxyTest, CameraChangedIsOptional)
{
    TestSupport::LogCapture log;
    // The script has not defined the function yet, and unlike a missing Init this is no failure,
    // so nothing is logged.
    proxy->OnCameraChanged(L);
    EXPECT_TRUE(log.Messages().empty());
    ASSERT_EQ(Run("function Proxy:CameraChanged() switched = true end"), "");
    proxy->OnCameraChanged(L);
    EXPECT_FALSE(IsNil("switched"));
    ASSERT_EQ(Run("function Proxy:CameraChanged() error('camera broke') end"), "");
    proxy->OnCameraChanged(L);
    EXPECT_TRUE(log.Contains("camera broke"));
    EXPECT_FALSE(log.Contains("Stack size error"));
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(ProxyTest, ChangedValuesAndTuningValues)
{
    // The list holds at most 100 names. V0 to V99 fit, and V100, the 101st, is dropped.
    for (int i = 0; i < 101; ++i) proxy->AddChangedValue("V" + std::to_string(i));
    EXPECT_EQ(proxy->GetChangedValueCount(), 100u);
    EXPECT_TRUE(proxy->IsValueChanged("V99"));
    EXPECT_FALSE(proxy->IsValueChanged("V100"));
    *tuning.GetValuePtr("Grass.Density") = 2.5f;
    // 'V' is the beginning of many listed names but not one itself, so only whole names match.
    // Asking for 'New.Leaf' creates that leaf with the value 0.
    ASSERT_EQ(Run("seen = Proxy:ValueChanged('V5') unseen = Proxy:ValueChanged('V') "
                  "density = Proxy:GetCtrlValue('Grass.Density') fresh = Proxy:GetCtrlValue('New.Leaf')"),
            "");
    EXPECT_EQ(Number("density"), 2.5);
    EXPECT_EQ(Number("fresh"), 0.0);
    EXPECT_TRUE(tuning.Exists("New.Leaf"));
    lua_getfield(L, LUA_GLOBALSINDEX, "seen");
    lua_getfield(L, LUA_GLOBALSINDEX, "unseen");
    EXPECT_TRUE(lua_toboolean(L, -2));
    // A name that is not listed must give a real false and not nil, which would pass the truth
    // test as well.
    EXPECT_EQ(lua_type(L, -1), LUA_TBOOLEAN);
    EXPECT_FALSE(lua_toboolean(L, -1));
    lua_pop(L, 2);

    TestSupport::LogCapture log;
    // A wrong argument is logged and yields nil, but raises no error, so the script carries on.
    ASSERT_EQ(Run("bad = Proxy:GetCtrlValue({}) badChanged = Proxy:ValueChanged(nil)"), "");
    EXPECT_TRUE(IsNil("bad"));
    EXPECT_TRUE(IsNil("badChanged"));
    EXPECT_TRUE(log.Contains("Error: Bad parameter(1) at function lua_Proxy::GetLuaString expected string."));
    EXPECT_TRUE(log.Contains("Error: Bad parameter(1) at function lua_Proxy::ValueChanged expected string."));
    // From here on the proxy has no tuning tree, and both calls must report that instead of
    // reaching for one.
    proxy->SetTuningControl(nullptr);
    ASSERT_EQ(Run("none = Proxy:GetCtrlValue('Grass.Density') noneChanged = Proxy:ValueChanged('V5')"), "");
    EXPECT_TRUE(IsNil("none"));
    EXPECT_TRUE(log.Contains("Error at function lua_Proxy::GetCtrlValue TunningControl is not set."));
    EXPECT_TRUE(log.Contains("Error at function lua_Proxy::ValueChanged TunningControl is not set."));
    EXPECT_FALSE(log.Contains("Stack size error")) << log.Messages();
}

TEST_F(ProxyTest, ControlValuesFollowTheirTuningLeaves)
{
    *tuning.GetValuePtr("LuaVariables.Unit.Speed") = 4.0f;
    // The arguments are the global to set, the leaf below "LuaVariables.", a boolean and the name
    // of a function to call, which may be empty. Speed takes the 4 already stored in its leaf, and
    // Wind has no leaf yet and starts at 0.
    ASSERT_EQ(Run("function OnWind(v) windSeen = v * 2 end "
                  "Proxy:RegisterInCtrl('Speed', 'Unit.Speed', false, '') "
                  "Proxy:RegisterInCtrl('Wind', 'Wind', true, 'OnWind')"),
            "");
    EXPECT_EQ(Number("Speed"), 4.0);
    EXPECT_EQ(Number("Wind"), 0.0);
    EXPECT_EQ(Number("windSeen"), 0.0);
    *tuning.GetValuePtr("LuaVariables.Unit.Speed") = 7.0f;
    *tuning.GetValuePtr("LuaVariables.Wind") = 1.5f;
    // Copies the leaves into the script's globals and calls OnWind with the new value, so windSeen
    // becomes 1.5 * 2 = 3.
    proxy->UpdateCtrlValues(L);
    EXPECT_EQ(Number("Speed"), 7.0);
    EXPECT_EQ(Number("windSeen"), 3.0);

    TestSupport::LogCapture log;
    // The function was registered by name, so this new definition is the one that runs next. It is
    // called although Wind has not changed since the last update.
    ASSERT_EQ(Run("function OnWind(v) error('wind broke') end"), "");
    lua_pushnil(L);
    proxy->UpdateCtrlValues(L);
    EXPECT_TRUE(log.Contains("Error while updating ctrl values (coroutine OnWind_coroutine)."));
    EXPECT_TRUE(log.Contains("wind broke"));
    EXPECT_EQ(lua_gettop(L), 1);

    // Each call has one wrong argument, from the fourth back to the first, so entry i must be
    // reported as parameter 4 - i. The number 1 does not pass for a boolean.
    const char* const badCalls[]
            = {"Proxy:RegisterInCtrl('a', 'b', true, {})", "Proxy:RegisterInCtrl('a', 'b', 1, 'f')",
                    "Proxy:RegisterInCtrl('a', {}, true, 'f')", "Proxy:RegisterInCtrl(nil, 'b', true, 'f')"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(badCalls[i]);
        ASSERT_EQ(Run(badCalls[i]), "");
        EXPECT_TRUE(log.Contains("Error: Bad parameter(" + std::to_string(4 - i)
                + ") at function "
                  "lua_Proxy::RegisterInCtrl"));
    }
}

TEST_F(ProxyTest, TimeFollowsTheGlobalClock)
{
    GetGlobalTimer()->SetSpeed(0.25f);
    ASSERT_EQ(Run("t0 = Proxy:GetTime()"), "");
    // At this speed each update advances the clock by 0.25, so two of them add 0.5. The elapsed
    // time covers the last update alone.
    GetGlobalTimer()->Update();
    GetGlobalTimer()->Update();
    ASSERT_EQ(Run("t1 = Proxy:GetTime() dt = Proxy:GetElapsedTime()"), "");
    EXPECT_NEAR(Number("t1") - Number("t0"), 0.5, 1e-6);
    EXPECT_NEAR(Number("dt"), 0.25, 1e-6);
}

struct RecordingListener : ProxyMessageListener {
    void OnMessage(const std::string& text) override { received.push_back(tag + text); }
    // Put before each text, so that a message recorded by the wrong listener would show.
    std::string tag;
    std::vector<std::string> received;
};

TEST_F(ProxyTest, MessagesReachTheListenersInOrder)
{
    std::vector<std::string> all;
    RecordingListener first, second;
    first.tag = "1:";
    second.tag = "2:";
    proxy->AddMessageListener(&first);
    proxy->AddMessageListener(&second);
    ASSERT_EQ(Run("Proxy:SendMessage('hello') Proxy:SendMessage(42)"), "");
    // The number 42 arrives as text, since Lua converts numbers to strings on request.
    EXPECT_EQ(first.received, (std::vector<std::string> {"1:hello", "1:42"}));
    EXPECT_EQ(second.received, (std::vector<std::string> {"2:hello", "2:42"}));
    proxy->RemoveMessageListener(&first);
    TestSupport::LogCapture log;
    ASSERT_EQ(Run("Proxy:SendMessage('bye') Proxy:SendMessage({})"), "");
    // Still two, as the removed listener hears nothing more, while the second goes on to get
    // 'bye'. The table is refused and reaches nobody.
    EXPECT_EQ(first.received.size(), 2u);
    EXPECT_EQ(second.received.back(), "2:bye");
    EXPECT_TRUE(log.Contains("Error: Bad parameter(1) at function lua_Proxy::SendMessage expected string."));
}

TEST_F(ProxyTest, ScenesForTheScriptAndTheirDeletion)
{
    const int scenesBefore = lua_Scene::GetLiveCount();
    int sceneStandIn = 0; // the wrappers only carry the pointer here
    Scene* other = reinterpret_cast<Scene*>(&sceneStandIn);
    proxy->AddScene(other, "Units");
    // Repeated requests return the same userdata, also stored in a global: MainScene for the main
    // scene and the given name for others. An unknown name gives nil and makes no wrapper, so the
    // live count grows by two.
    ASSERT_EQ(Run("a = Proxy:GetScene() b = Proxy:GetScene() same = rawequal(a, b) and rawequal(a, MainScene) "
                  "u = Proxy:GetSceneByName('Units') u2 = Proxy:GetSceneByName('Units') "
                  "sameUnits = rawequal(u, u2) and rawequal(u, Units) missing = Proxy:GetSceneByName('Nope') "
                  "kind = tostring(a)"),
            "");
    lua_getfield(L, LUA_GLOBALSINDEX, "same");
    lua_getfield(L, LUA_GLOBALSINDEX, "sameUnits");
    EXPECT_TRUE(lua_toboolean(L, -2));
    EXPECT_TRUE(lua_toboolean(L, -1));
    lua_pop(L, 2);
    EXPECT_TRUE(IsNil("missing"));
    EXPECT_EQ(lua_Scene::GetLiveCount(), scenesBefore + 2);
    ASSERT_NE(proxy->GetSceneWrapper(), nullptr);
    // The fixture gives the proxy no main scene, so the wrapper exists but holds a null scene.
    EXPECT_EQ(proxy->GetSceneWrapper()->GetScene(), nullptr);

    proxy->DeleteScene();
    EXPECT_EQ(proxy->GetSceneWrapper(), nullptr);
    EXPECT_EQ(lua_Scene::GetLiveCount(), scenesBefore + 1);
    // The script's userdata is still there, but without its metatable it has no methods left to
    // call.
    ASSERT_EQ(Run("gone = (getmetatable(MainScene) == nil)"), "");
    lua_getfield(L, LUA_GLOBALSINDEX, "gone");
    EXPECT_TRUE(lua_toboolean(L, -1));
    lua_pop(L, 1);
    // A later GetScene makes a new wrapper.
    ASSERT_EQ(Run("c = Proxy:GetScene()"), "");
    EXPECT_EQ(lua_Scene::GetLiveCount(), scenesBefore + 2);

    // Has to exist before Close, because the proxy logs its deletion while the state is closing.
    TestSupport::LogCapture log;
    Close();
    EXPECT_EQ(lua_Scene::GetLiveCount(), scenesBefore);
    EXPECT_EQ(log.Count("Lua proxy deleted."), 1u);
}

TEST_F(ProxyTest, ASceneDetachedByNameLeavesItsWrappersHarmlessOnceTheHostDeletesIt)
{
    const int objectsBefore = lua_Object::GetLiveCount();
    auto* units = new Scene(nullptr);
    units->AddObject(new GeomObject("Rock"));
    proxy->AddScene(units, "Units");
    ASSERT_EQ(Run("u = Proxy:GetSceneByName('Units') rock = u:GetGeomObject('Rock') before = rock:GetName()"), "");
    EXPECT_EQ(String("before"), "Rock");
    EXPECT_EQ(lua_Object::GetLiveCount(), objectsBefore + 1);

    // Comes before the delete, while the scene still exists, so that the wrappers are cut loose
    // from it first.
    proxy->DetachScene("Units");
    delete units;
    // The object wrapper went with the scene; the scene wrapper stays, reaching nothing.
    EXPECT_EQ(lua_Object::GetLiveCount(), objectsBefore);
    TestSupport::LogCapture log;
    // The two wrappers act differently now: calling the object's method raises an error, while the
    // scene's lookup returns nil.
    EXPECT_NE(Run("after = rock:GetName()"), "");
    ASSERT_EQ(Run("again = u:GetGeomObject('Rock') found = Proxy:GetSceneByName('Units')"), "");
    EXPECT_TRUE(IsNil("again"));
    EXPECT_TRUE(IsNil("found"));
    // Detaching a name that is not there (again) changes nothing.
    proxy->DetachScene("Units");
    Close();
    EXPECT_EQ(lua_Object::GetLiveCount(), objectsBefore);
}

TEST_F(ProxyTest, ASceneWrapperCollectedBeforeTheProxyIsForgotten)
{
    const int scenesBefore = lua_Scene::GetLiveCount();
    // MainScene was the last reference to the wrapper. The proxy's own pointer does not keep it
    // from being collected, so the proxy must drop that pointer when it goes.
    ASSERT_EQ(Run("Proxy:GetScene() MainScene = nil collectgarbage() collectgarbage()"), "");
    EXPECT_EQ(lua_Scene::GetLiveCount(), scenesBefore);
    EXPECT_EQ(proxy->GetSceneWrapper(), nullptr);
    // Render must also work in the time between the wrapper's collection and the next request for
    // the scene.
    proxy->Render(L);
    ASSERT_EQ(Run("again = Proxy:GetScene()"), "");
    EXPECT_NE(proxy->GetSceneWrapper(), nullptr);
    Close();
    EXPECT_EQ(lua_Scene::GetLiveCount(), scenesBefore);
}

TEST_F(ProxyTest, WrappersMadeByTheScriptHaveNoObjectAndAreCollected)
{
    const int objectsBefore = lua_Object::GetLiveCount();
    const int scenesBefore = lua_Scene::GetLiveCount();
    ASSERT_EQ(Run("o = lua_Object() g = lua_GeomObject() s = lua_Scene() lua_Object() "), "");
    // The geometry wrapper counts as an object too, and the unnamed fourth call adds another: two
    // plain objects and one geometry object make three.
    EXPECT_EQ(lua_Object::GetLiveCount(), objectsBefore + 3);
    EXPECT_EQ(lua_Scene::GetLiveCount(), scenesBefore + 1);
    Close();
    EXPECT_EQ(lua_Object::GetLiveCount(), objectsBefore);
    EXPECT_EQ(lua_Scene::GetLiveCount(), scenesBefore);
}

} // namespace
