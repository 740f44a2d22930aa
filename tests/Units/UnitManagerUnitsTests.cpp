// The manager making units over scene objects: from scripts with their AI
// coroutine, numbered copies of a repeated name, clones with their object
// hierarchies, finding units, node collections and the settings it hands down.
#include "UnitsSceneFixture.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

namespace {

using TestSupport::LogCapture;

// Runs the manager against a scene holding one creature, Deer under DeerDummy, with units added
// both from Lua and from C++. An added unit gets a coroutine of the named Unit method, and a frame
// resumes it once, which the tests follow through the Lua global "grazed". Names tie the parts
// together: the manager looks up dummy and mesh by name, and copies and clones get derived names.
// Several tests drop Lua objects in the middle of work to check who still owns the native ones.
class UnitManagerUnitsTest : public TestSupport::UnitsSceneTest {
protected:
    void SetUp() override
    {
        // Must come first: the creature and the Lua function below go into the scene and state
        // that the base fixture sets up.
        UnitsSceneTest::SetUp();
        AddCreature("Deer");
        // The loop never ends but yields on each pass, so "grazed" counts resumes. It is a global,
        // so units running Graze would add to the same count.
        ASSERT_EQ(Run("function Unit:Graze() while true do grazed = (grazed or 0) + 1 coroutine.yield() end end"), "");
    }
};

TEST_F(UnitManagerUnitsTest, ScriptsAddUnitsThatRunTheirAI)
{
    // The script method counts names for the whole process: names of this test alone.
    ASSERT_EQ(Run("deer = manager:AddUnit('DeerDummy', 'Deer', 'Doe', 'Graze') same = rawequal(deer, Doe) "
                  "name = deer:GetName() dummy = deer:GetRootDummyName() body = deer:GetGeomObjectName()"),
            "");
    // Adding also stores the unit in a global named after it; rawequal shows that this is the very
    // object returned, not a second wrapper.
    EXPECT_TRUE(Bool("same"));
    EXPECT_EQ(String("name"), "Doe");
    EXPECT_EQ(String("dummy"), "DeerDummy");
    EXPECT_EQ(String("body"), "Deer");
    CUnit* doe = manager->FindUnit("Doe");
    ASSERT_NE(doe, nullptr);
    EXPECT_EQ(doe->GetGeometry(), scene.GetGeomObject("Deer"));
    EXPECT_FLOAT_EQ(doe->GetZChangeSpeed(), 10.0f); // half the cells' width and height
    Frame();
    Frame();
    // Two frames, one resume each.
    EXPECT_EQ(Number("grazed"), 2.0);

    // Capturing starts after the successful calls, so the messages checked below come from the
    // lookups and failed adds that follow.
    LogCapture log;
    ASSERT_EQ(Run("found = rawequal(manager:GetUnit('Doe'), Doe) none = manager:GetUnit('Stag')"), "");
    EXPECT_TRUE(Bool("found"));
    EXPECT_TRUE(IsNil("none"));

    // The three calls fail in turn on the dummy name, the mesh name and the type of the fourth
    // argument. None raises a Lua error, so one chunk can hold them together.
    ASSERT_EQ(Run("a = manager:AddUnit('Nowhere', 'Deer', 'X1', 'Graze') "
                  "b = manager:AddUnit('DeerDummy', 'Nobody', 'X2', 'Graze') "
                  "manager:AddUnit('DeerDummy', 'Deer', 'X3', {})"),
            "");
    EXPECT_TRUE(IsNil("a") && IsNil("b"));
    // The C++ method refuses a name that is taken, while the script method makes a numbered copy
    // instead.
    EXPECT_EQ(manager->AddUnit("DeerDummy", "Deer", "Doe"), nullptr);
    EXPECT_TRUE(log.Contains("Error while adding unit. Unit with name \"Doe\" already exist."));
    EXPECT_TRUE(log.Contains("Error while adding unit. Unit dummy name \"Nowhere\" is incorrect"));
    EXPECT_TRUE(log.Contains("Error while adding unit. Unit mesh name \"Nobody\" is incorrect"));
    EXPECT_TRUE(log.Contains("Error at function UnitManager::GetUnit no unit with name Stag."));
    EXPECT_TRUE(log.Contains("Units Error: bad parameters at function UnitManager::AddUnit"));
    // Only Doe is left: the failed adds put nothing in the list.
    EXPECT_EQ(manager->GetUnitCount(), 1);
}

TEST_F(UnitManagerUnitsTest, UnitsAndManagersMadeInsideACoroutineOutliveIt)
{
    // Objects made inside a coroutine keep the state's main thread, not the
    // thread, which the collector frees once the script drops it.
    ASSERT_EQ(Run("local co = coroutine.create(function() "
                  "manager:AddUnit('DeerDummy', 'Deer', 'Fawn', 'Graze') spare = UnitManager() end) "
                  "coroutine.resume(co) co = nil"),
            "");
    // The thread is unreachable now, so it is collected here. The frame after this resumes the
    // Fawn's AI, which would work on freed memory had the unit kept the thread as its state.
    ASSERT_EQ(Run("collectgarbage() collectgarbage()"), "");
    Frame();
    // Deleting the unit and collecting the spare manager both need a live state too, so both are
    // tried after the thread has gone.
    ASSERT_EQ(Run("manager:DeleteUnit('Fawn') spare = nil collectgarbage() collectgarbage()"), "");
    EXPECT_EQ(manager->FindUnit("Fawn"), nullptr);
    Close();
}

TEST_F(UnitManagerUnitsTest, AManagerDroppedDuringItsUpdateGoesWhenTheUpdateEnds)
{
    // The unit's own AI drops the last script reference to the manager while that manager is still
    // walking its units. The collector therefore runs the manager's finalizer inside its update,
    // and the deletion has to wait until the loop is done.
    ASSERT_EQ(Run("function Unit:Vandal() manager = nil collectgarbage() collectgarbage() "
                  "vandalised = true coroutine.yield() end"),
            "");
    // Added first so that it runs first: the Grazer then shows whether the loop goes on after the
    // manager was dropped.
    ASSERT_NE(manager->AddUnit("DeerDummy", "Deer", "Vandal", "Vandal", L), nullptr);
    ASSERT_NE(manager->AddUnit("DeerDummy", "Deer", "Grazer", "Graze", L), nullptr);
    Frame(); // the manager deletes itself and its units at the end of this update
    // The pointer dangles after the frame; clearing it keeps later code in the fixture from using
    // it.
    manager = nullptr;
    EXPECT_TRUE(Bool("vandalised"));
    EXPECT_EQ(Number("grazed"), 1.0); // the unit after the vandal still ran
    // The global outlives the native unit, and a call on it must return without a Lua error.
    ASSERT_EQ(Run("name = Grazer:GetName()"), ""); // its script object no longer reaches it
    Close();
}

TEST_F(UnitManagerUnitsTest, ARepeatedNameMakesNumberedCopiesOfTheObjects)
{
    // The count of names is process-wide: a name of this test alone.
    ASSERT_EQ(Run("first = manager:AddUnit('DeerDummy', 'Deer', 'Numbered', 'Graze') "
                  "second = manager:AddUnit('DeerDummy', 'Deer', 'Numbered', 'Graze') "
                  "third = manager:AddUnit('DeerDummy', 'Deer', 'Numbered', 'Graze') "
                  "n2 = second:GetName() d2 = second:GetRootDummyName() n3 = third:GetName()"),
            "");
    // A copy is named after the mesh, not after the requested name: "Deer" gives "_Deer_01". The
    // dummy and mesh take the same number without the leading underscore.
    EXPECT_EQ(String("n2"), "_Deer_01");
    EXPECT_EQ(String("d2"), "DeerDummy_01");
    EXPECT_EQ(String("n3"), "_Deer_02");
    ASSERT_NE(scene.GetGeomObject("Deer_01"), nullptr);
    EXPECT_EQ(scene.GetGeomObject("Deer_01")->GetParent(), scene.GetObject("DeerDummy_01", Object::Any));
    // The copied dummy hangs directly under the scene root, and its mesh hangs under it, as the
    // line above checks for the first copy.
    EXPECT_EQ(scene.GetObject("DeerDummy_02", Object::Any)->GetParent(), scene.GetRoot());
    EXPECT_EQ(manager->GetUnitCount(), 3);
    // Ids ascend in the order of adding.
    EXPECT_LT(manager->GetUnitAt(0)->GetId(), manager->GetUnitAt(2)->GetId());
}

TEST_F(UnitManagerUnitsTest, ClonesCopyTheHierarchyAndTheSettings)
{
    CUnit* doe = manager->AddUnit("DeerDummy", "Deer", "Doe", "Graze", L);
    ASSERT_NE(doe, nullptr);
    doe->SetSpeed(3.5f);
    doe->SetRotationSpeed(0.25f);
    LogCapture log;
    // One refusal each for an empty postfix, an empty AI function name and an unknown source unit.
    EXPECT_EQ(manager->Clone("Doe", "", "Graze", L), nullptr);
    EXPECT_EQ(manager->Clone("Doe", "_2", "", L), nullptr);
    EXPECT_EQ(manager->Clone("Stag", "_2", "Graze", L), nullptr);
    EXPECT_TRUE(log.Contains("Error at function UnitManager::Clone bad clone name postfix (postfix is empty string)."));
    EXPECT_TRUE(log.Contains(
            "Error at function UnitManager::Clone bad AI function name (AI function name is empty string)."));
    EXPECT_TRUE(log.Contains("Error at function UnitManager::Clone no unit with name Stag."));
    EXPECT_EQ(scene.GetObject("DeerDummy_2", Object::Any), nullptr); // nothing cloned before the checks

    // The postfix goes on the unit, its dummy and its mesh alike. The second call finds Doe_2
    // already there and returns false, where adding a repeated name would have numbered it.
    ASSERT_EQ(Run("made = manager:Clone('Doe', '_2', 'Graze') again = manager:Clone('Doe', '_2', 'Graze')"), "");
    EXPECT_TRUE(Bool("made"));
    EXPECT_FALSE(Bool("again"));
    EXPECT_TRUE(log.Contains(
            "Error at function UnitManager::Clone bad clone name postfix (unit with name Doe_2 already exist)."));
    CUnit* clone = manager->FindUnit("Doe_2");
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetDummy()->GetName(), "DeerDummy_2");
    EXPECT_EQ(clone->GetGeometry()->GetName(), "Deer_2");
    EXPECT_EQ(clone->GetDummy()->GetParent(), scene.GetRoot());
    EXPECT_FLOAT_EQ(clone->GetSpeed(), 3.5f);
    EXPECT_FLOAT_EQ(clone->GetRotationSpeed(), 0.25f);
    EXPECT_EQ(clone->GetCoroutineCount(), 1u);

    // Leaving the AI name out is allowed and gives a clone without a coroutine; passing an empty
    // one was refused above.
    CUnit* native = manager->Clone("Doe", "_3");
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(native->GetCoroutineCount(), 0u);
}

TEST_F(UnitManagerUnitsTest, CollectionsAndSettingsForEveryUnit)
{
    // The pond takes nodes within 0.5 of (30, 20, 0). The result is exact although the pick is
    // random, because that radius leaves a single position to choose. Asking for the unknown
    // collection 'desert' must not raise an error.
    ASSERT_EQ(Run("doe = manager:AddUnit('DeerDummy', 'Deer', 'Roe', 'Graze') "
                  "manager:AddNodesToCollectionByPosition('pond', 30, 20, 0, 0.5) "
                  "p = doe:GetRandomSurfacePositionCollection('pond') "
                  "px, py = p[1], p[2] "
                  "q = doe:GetRandomSurfacePositionCollection('desert') "
                  "manager:AddNodesToCollectionByBoundingBox('box', 'Deer') "
                  "manager:SetBoundingBoxScale(3) manager:SetUsageFrustumCulling(false)"),
            "");
    EXPECT_EQ(Number("px"), 30.0);
    EXPECT_EQ(Number("py"), 20.0);
    // An unknown collection gives the origin, so a caller cannot tell it from a real node at (0,
    // 0, 0).
    EXPECT_EQ(manager->GetRandomCollectionPosition("desert"), D3DXVECTOR3(0, 0, 0));
    // The collection is created even when the box covers no node, so its existence and its node
    // count are checked separately.
    EXPECT_NE(surface.GetNet().GetCollection("box"), nullptr);
    EXPECT_EQ(surface.GetNet().GetCollection("box")->GetNodeCount(), 0u);
}

} // namespace
