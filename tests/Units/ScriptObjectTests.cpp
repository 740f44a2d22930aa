// Scripts reaching the scene: object wrappers handed out once per name, names
// by pattern, clones of unit hierarchies, transforms, hierarchy changes that
// keep the world placement, and animations through the object's controller.
#include "Scene.pb/Scene.pb.h"
#include "Scene/GeomObject.h"
#include "Scene/Object.h"
#include "Scene/Scene.h"
#include "Units/Proxy.h"

#include "LogCapture.h"
#include "UnitsScriptFixture.h"

#include <gtest/gtest.h>

namespace {

using TestSupport::LogCapture;

// Each test starts from a new scene holding a three-object deer, two trees and an animated Rock,
// given to the script through a Proxy. A test runs Lua text with Run, which gives back an empty
// string when the chunk succeeds. It then reads the script's globals with Bool, Number, String and
// IsNil, or looks at the C++ objects directly. Globals set by one Run stay for the next, so later
// chunks in a test lean on earlier ones.
class ScriptObjectTest : public TestSupport::LuaStateTest {
protected:
    void SetUp() override
    {
        LuaStateTest::SetUp();
        proxy = RegisterLuaClasses(L);
        ASSERT_NE(proxy, nullptr);
        LuaClass<CUnit>::Register(L);
        auto* deerRoot = new Object(std::string("Deer_Dummy01"));
        auto* body = new GeomObject("Body");
        auto* bones = new GeomObject("Deer_Bip01");
        deerRoot->AddChild(body);
        deerRoot->AddChild(bones);
        // AddChild has set the parent links, but finding objects by name goes through the scene,
        // so the children are added to it as well as their root.
        scene.AddObject(deerRoot);
        scene.AddObject(body);
        scene.AddObject(bones);
        scene.AddObject(new GeomObject("Tree"));
        scene.AddObject(new GeomObject("Tree01"));
        ScenePack::ObjectProperties record;
        record.set_name("Rock");
        // The end time matches the last matrix frame below, which moves Rock from the origin to x
        // = 10.
        record.set_animtimeend(1000);
        rock = new Object(record);
        D3DXMATRIX m;
        rock->AddMatrixFrame(0, *D3DXMatrixIdentity(&m));
        rock->AddMatrixFrame(1000, *D3DXMatrixTranslation(&m, 10, 0, 0));
        scene.AddObject(rock);
        // The proxy must have the scene before the script asks for it on the next line.
        proxy->SetScene(&scene);
        ASSERT_EQ(Run("scene = Proxy:GetScene()"), "");
    }
    void TearDown() override
    {
        // This runs while the scene member and the Lua state still exist. One test has already
        // called it in its body, so a second call has to be harmless.
        proxy->DeleteScene();
        LuaStateTest::TearDown();
    }
    // The result is dereferenced unchecked, so the name must be in the scene.
    const D3DXMATRIX& LocalOf(const char* name) { return scene.GetObject(name, Object::Any)->GetLocalMatrix(); }

    Scene scene {nullptr};
    lua_Proxy* proxy = nullptr;
    Object* rock = nullptr;
};

TEST_F(ScriptObjectTest, OneWrapperPerNameKeptInTheGlobal)
{
    // The live count is shared by all wrappers, so the test compares against its starting value,
    // not against zero.
    const int before = lua_Object::GetLiveCount();
    LogCapture log;
    // The method rawequal compares identity without metamethods, so it proves that both lookups
    // gave the very same userdata and that the global Rock holds it too.
    ASSERT_EQ(Run("a = scene:GetObject('Rock') b = scene:GetObject('Rock') same = rawequal(a, b) "
                  "global = rawequal(a, Rock) name = a:GetName() missing = scene:GetObject('Nothing') "
                  "has, hasNot = scene:HasObject('Tree'), scene:HasObject('Bush')"),
            "");
    EXPECT_TRUE(Bool("same"));
    EXPECT_TRUE(Bool("global"));
    EXPECT_EQ(String("name"), "Rock");
    EXPECT_TRUE(IsNil("missing"));
    EXPECT_TRUE(Bool("has"));
    EXPECT_FALSE(Bool("hasNot"));
    // Two lookups of Rock, one failed lookup and two HasObject calls add just one wrapper.
    EXPECT_EQ(lua_Object::GetLiveCount(), before + 1);

    // Asking for Tree as a GeomObject after asking for it as an Object makes a second wrapper,
    // which takes over the global Tree. Only o still holds the first.
    ASSERT_EQ(Run("o = scene:GetObject('Tree') g = scene:GetGeomObject('Tree') replaced = rawequal(g, Tree) "
                  "visible = g:IsVisible()"),
            "");
    EXPECT_TRUE(log.Contains("Warning. There is object and GeomObject in scene with name \"Tree\""));
    EXPECT_TRUE(Bool("replaced"));
    EXPECT_TRUE(Bool("visible"));
    EXPECT_TRUE(log.Contains("Error in function Scene:GetObject() no object with name \"Nothing\""));
    // The replaced wrapper can be collected while the scene's list still knows it.
    ASSERT_EQ(Run("o = nil collectgarbage() collectgarbage()"), "");
    // The count must come back exactly to its start, although one wrapper may already be collected
    // and others are still held by script globals.
    proxy->DeleteScene();
    EXPECT_EQ(lua_Object::GetLiveCount(), before);
    // The global's userdata no longer reaches a wrapper: using it is a script error, not a crash.
    EXPECT_NE(Run("n = Rock:GetName()"), "");
}

TEST_F(ScriptObjectTest, NamesByPatternAndClonesOfUnitHierarchies)
{
    // The clone comes last in the chunk, so the counts before it don't include it.
    ASSERT_EQ(Run("t = {keep = 1} n = scene:FillTableWithObjectNames(t, 'Tree') "
                  "all = {} total = scene:FillTableWithObjectNames(all, '.*') first = all[1] "
                  "g = {} geoms = scene:FillTableWithGeomObjectNames(g, 'Tree.*') "
                  "clone = scene:CloneUnitObject('Body', '_2')"),
            "");
    // A pattern has to match the whole name: 'Tree' finds one object and leaves out Tree01, while
    // 'Tree.*' below finds both.
    EXPECT_EQ(Number("n"), 1.0);
    EXPECT_EQ(Number("total"), 6.0); // every object before the clone
    // The table is filled from index 1 in the order of the scene's own container.
    EXPECT_EQ(String("first"), scene.GetObjects().begin()->first);
    EXPECT_EQ(Number("geoms"), 2.0);
    EXPECT_EQ(String("clone"), "Body_2");
    ASSERT_NE(scene.GetGeomObject("Body_2"), nullptr);
    ASSERT_NE(scene.GetGeomObject("Deer_2_Bip01"), nullptr); // the postfix before the bone-root ending
    // The parent's name has no postfix, unlike the names of the cloned body and bones.
    EXPECT_EQ(scene.GetGeomObject("Body_2")->GetParent()->GetName(), "Deer_Dummy01");
    // The second argument names the parent for the clone. No object is called None, so that clone
    // falls back to its source's parent.
    ASSERT_EQ(Run("scene:GetGeomObject('Tree'):Clone('_c', 'Rock') scene:GetGeomObject('Tree01'):Clone('_c', 'None')"),
            "");
    ASSERT_NE(scene.GetGeomObject("Tree_c"), nullptr);
    EXPECT_EQ(scene.GetGeomObject("Tree_c")->GetParent(), rock);
    ASSERT_NE(scene.GetGeomObject("Tree01_c"), nullptr);
    EXPECT_EQ(scene.GetGeomObject("Tree01_c")->GetParent(), scene.GetRoot()); // the source's parent

    LogCapture log;
    // Wrong parameter counts and unknown units are logged, and the chunk still runs to its end.
    ASSERT_EQ(
            Run("bad = scene:FillTableWithObjectNames({}, {}, '.*') none = scene:CloneUnitObject('Nobody', '_3')"), "");
    EXPECT_TRUE(log.Contains("Error at function CUnit::FillTableWithObjects invalid parameter count."));
    EXPECT_TRUE(log.Contains("Error at function Scene::CloneUnitObject. Failed to find unit object Nobody in scene."));

    // The library's pattern compiler recursed once per character: 20,000 of them overflowed the stack.
    ASSERT_EQ(Run("long = scene:FillTableWithObjectNames({}, 'Tree.' .. string.rep('<', 20000))"), "");
    // A refused pattern counts as no matches, not as a script error.
    EXPECT_EQ(Number("long"), 0.0);
    EXPECT_TRUE(log.Contains("Error at function Scene::FillTableWithObjects bad pattern \"Tree.<<<")) << log.Messages();
}

TEST_F(ScriptObjectTest, TransformsAndRelinkingKeepTheWorldPlacement)
{
    ASSERT_EQ(Run("r = scene:GetObject('Rock') r:RotateZ(90) r:RotateZ(-90) "
                  "r:RotateZ(30) r:SetPosition(1, 2, 3) p = r:GetPosition() px, pz = p[1], p[3] "
                  "e = r:GetEulerAngles() ea, eb = e[1], e[2]"),
            "");
    // SetPosition resets the rotation: had the 30 degrees stayed, _11 would be about 0.87.
    EXPECT_NEAR(LocalOf("Rock")._11, 1.0f, 1e-6f); // the rotation is gone
    EXPECT_EQ(Number("px"), 1.0);
    EXPECT_EQ(Number("pz"), 3.0);
    EXPECT_EQ(Number("ea"), 0.0);
    EXPECT_EQ(Number("eb"), 0.0);

    // Link under the tree and back: the world placement stays.
    Object* tree = scene.GetObject("Tree", Object::Any);
    D3DXMATRIX m;
    tree->SetLocalMatrix(*D3DXMatrixTranslation(&m, 5, 0, 0));
    // The call also turns m back into the identity, which the next line uses as Rock's parent
    // matrix. Both world matrices must be current before the link, as the new local matrix comes
    // from them.
    tree->UpdateWorldMatrix(*D3DXMatrixIdentity(&m));
    rock->UpdateWorldMatrix(m);
    ASSERT_EQ(Run("t = scene:GetGeomObject('Tree') t:Link(r) parent = r:GetParentName()"), "");
    EXPECT_EQ(String("parent"), "Tree");
    // Rock stands at world x = 1 and Tree at 5, so its local x under Tree is 1 - 5 = -4.
    EXPECT_FLOAT_EQ(rock->GetLocalMatrix()._41, -4.0f);
    EXPECT_FLOAT_EQ(rock->GetWorldMatrix()._41, 1.0f);
    {
        // The reverse link would close a cycle: refused, nothing moves.
        LogCapture cycle;
        // The second call tries to link Tree under itself, the shortest possible cycle.
        ASSERT_EQ(Run("r:Link(t) t:Link(t)"), "");
        EXPECT_EQ(rock->GetParent(), tree);
        EXPECT_NE(tree->GetParent(), rock);
        EXPECT_FLOAT_EQ(tree->GetLocalMatrix()._41, 5.0f);
        EXPECT_TRUE(cycle.Contains("Object \"Tree\" not linked under \"Rock\"")) << cycle.Messages();
    }
    ASSERT_EQ(Run("t:Unlink(r)"), "");
    EXPECT_EQ(rock->GetParent(), scene.GetRoot());
    // Back under the root the local x is the world x again: 5 - 4 = 1.
    EXPECT_FLOAT_EQ(rock->GetLocalMatrix()._41, 1.0f);

    LogCapture log;
    // Here loose is a wrapper with no object attached. These three mistakes are logged without
    // stopping the script, unlike the wrong userdata class further down.
    ASSERT_EQ(Run("loose = lua_Object() t:Link(loose) r:SetPosition('x') r:RotateX({})"), "");
    EXPECT_TRUE(log.Contains("lua_Object::Link lua_Object does not have attached Object"));
    EXPECT_TRUE(log.Contains("Object Error: bad parameters at function Object::SetPosition"));
    EXPECT_TRUE(log.Contains("Object Error: bad parameter (1) at function lua_Object::RotateX expected number"));
    EXPECT_TRUE(log.Contains("\tObject name: \"Rock\""));
    // A userdata of another class is a script error.
    EXPECT_NE(Run("t:Link(Proxy)"), "");
}

TEST_F(ScriptObjectTest, AnimationsThroughTheObjectsController)
{
    ASSERT_EQ(Run("r = scene:GetObject('Rock') r:AddAnimation('roll', 0, 30) r:StartAnimation('roll', 1, false, false) "
                  "started = r:IsAnimationStarted('roll') r:SetAnimationSpeed('roll', 3) "
                  "r:StopAnimation('roll', true) unknown = r:IsAnimationStarted('fly')"),
            "");
    EXPECT_TRUE(Bool("started"));
    EXPECT_FALSE(Bool("unknown"));
    // Stopping leaves the speed at 0 in spite of the 3 set before it, yet the object still counts
    // as started.
    EXPECT_FLOAT_EQ(rock->GetAnimationSpeed(), 0.0f);
    EXPECT_TRUE(rock->IsAnimationStarted(false));

    LogCapture log;
    ASSERT_EQ(Run("r:PrintHierarchyToLog() d = scene:GetObject('Deer_Dummy01') d:PrintHierarchyToLog()"), "");
    EXPECT_TRUE(log.Contains("Hierarchy."));
    EXPECT_TRUE(log.Contains("\"Deer_Dummy01\""));
    EXPECT_TRUE(log.Contains("-\"Body\""));
    // The text begins at its second letter, so it matches both "Stack size" and "stack size".
    EXPECT_FALSE(log.Contains("tack size")) << log.Messages();
}

} // namespace

TEST_F(ScriptObjectTest, ALinkThatWouldSitDeeperThanTheCapIsRefused)
{
    // A chain down to the deepest level allowed, under the scene's root.
    Object* parent = scene.GetRoot();
    // Level i is named Deep followed by i. The script and the log text below spell out 255 and
    // 256, so they must change together with kMaxObjectDepth.
    for (int i = 1; i <= kMaxObjectDepth; ++i) {
        Object* level = new Object("Deep" + std::to_string(i));
        parent->AddChild(level);
        scene.AddObject(level);
        parent = level;
    }
    LogCapture log;
    Object* before = rock->GetParent();
    // Under Deep256 Rock would be at level 257, one past the cap.
    ASSERT_EQ(Run("r = scene:GetObject('Rock') d = scene:GetObject('Deep256') d:Link(r)"), "");
    EXPECT_EQ(before, rock->GetParent());
    EXPECT_TRUE(log.Contains("Object \"Rock\" not linked under \"Deep256\": it would sit deeper than 256 levels."))
            << log.Messages();
    // Under Deep255 it lands on level 256, the deepest one allowed, so the same link now succeeds.
    ASSERT_EQ(Run("d = scene:GetObject('Deep255') d:Link(r)"), "");
    EXPECT_EQ(scene.GetObject("Deep255", Object::Any), rock->GetParent());
}
