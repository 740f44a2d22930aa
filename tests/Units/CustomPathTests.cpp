// The unit manager's named custom paths, natively and from scripts.
#include "Units/LuaArguments.h"
#include "Units/UnitManager.h"

#include "LogCapture.h"
#include "UnitsScriptFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Covers the unit manager's store of named paths. Points are first collected in one pending list,
// then a build call turns them into a path of the requested type under a name. Much of the
// checking is about what becomes of that list and of the name when a build is refused, since
// leftover points would join the next path. The later tests drive the same methods through Lua,
// where bad arguments are logged and the script carries on.
void ExpectNear(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected, float tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Appends to whatever is already pending; nothing is cleared first. A test that follows a refused
// build has to know whether the old points are still there.
void AddPoints(UnitManager& manager, std::initializer_list<D3DXVECTOR3> points)
{
    for (const D3DXVECTOR3& p : points) manager.AddCustomPathPoint(p);
}

TEST(CustomPaths, PointsAndPolylineBuilds)
{
    UnitManager manager(nullptr);
    AddPoints(manager, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    manager.BuildCustomPath("three", "Points");
    EXPECT_TRUE(manager.GetPendingPathPoints().empty());
    ASSERT_NE(manager.GetCustomPath("three"), nullptr);
    // "Points" picks the kind by count: three points give a polyline, four below give a smooth
    // curve. The length is that of the two legs, 10 + 10.
    EXPECT_EQ(manager.GetCustomPath("three")->GetKind(), CPath::KindPolyline);
    EXPECT_FLOAT_EQ(manager.GetCustomPathLength("three"), 20.0f);

    AddPoints(manager, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
    manager.BuildCustomPath("four", "Points");
    EXPECT_EQ(manager.GetCustomPath("four")->GetKind(), CPath::KindSmooth);

    AddPoints(manager, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
    // Reverses the pending list in place, so it has to come before the build. The built path then
    // starts at what was the last point added.
    manager.ReversePathPoints();
    EXPECT_EQ(manager.GetPendingPathPoints().front(), D3DXVECTOR3(0, 10, 0));
    manager.BuildCustomPath("legs", "Polyline");
    CPath* legs = manager.GetCustomPath("legs");
    ASSERT_NE(legs, nullptr);
    // The same four points that became a smooth curve above stay straight here, because "Polyline"
    // fixes the kind whatever the count. Three sides of 10 make 30.
    EXPECT_EQ(legs->GetKind(), CPath::KindPolyline);
    ExpectNear(legs->GetPolyline().front().position, D3DXVECTOR3(0, 10, 0), 0);
    EXPECT_FLOAT_EQ(legs->GetLength(), 30.0f);
}

TEST(CustomPaths, RefusedBuildsAndWhatHappensToThePendingPoints)
{
    UnitManager manager(nullptr);
    TestSupport::LogCapture log;

    AddPoints(manager, {{0, 0, 0}, {10, 0, 0}});
    manager.BuildCustomPath("p", "Spiral");
    EXPECT_TRUE(
            log.Contains("Error at function UnitManager::BuildCustomPath failed to build new path, bad path type."));
    EXPECT_EQ(manager.GetPendingPathPoints().size(), 2u); // kept for the next build
    // No points are added in between: the path of length 10 comes from the two that survived the
    // unknown type.
    manager.BuildCustomPath("p", "Polyline");
    ASSERT_NE(manager.GetCustomPath("p"), nullptr);
    EXPECT_FLOAT_EQ(manager.GetCustomPathLength("p"), 10.0f);

    AddPoints(manager, {{0, 0, 0}, {50, 0, 0}});
    // A taken name is refused and, unlike an unknown type, empties the list. The stored path keeps
    // its length of 10, not 50.
    manager.BuildCustomPath("p", "Polyline");
    EXPECT_TRUE(
            log.Contains("Error at function UnitManager::BuildCustomPath failed to build new path, path with name p "
                         "already exist."));
    EXPECT_TRUE(manager.GetPendingPathPoints().empty());
    EXPECT_FLOAT_EQ(manager.GetCustomPathLength("p"), 10.0f);

    manager.BuildCustomPath("q", "Points");
    EXPECT_TRUE(log.Contains(
            "Error at function UnitManager::BuildCustomPath failed to build new path, no added path points."));
    AddPoints(manager, {{1, 1, 1}});
    // An empty name drops the pending point too, as the check after the message shows.
    manager.BuildCustomPath("", "Points");
    EXPECT_TRUE(log.Contains(
            "Error at function UnitManager::BuildCustomPath failed to build new path, path name is empty string."));
    EXPECT_TRUE(manager.GetPendingPathPoints().empty());

    // One point: the path's own refusal, then the builder's; nothing stored.
    AddPoints(manager, {{1, 1, 1}});
    manager.BuildCustomPath("single", "Points");
    EXPECT_TRUE(log.Contains("Error at function CPath::BuildCustomPath not enough points, must be at least 2."));
    EXPECT_TRUE(log.Contains("Error at function UnitManager::BuildCustomPathPoints failed to build new path."));
    EXPECT_FALSE(manager.HasCustomPathName("single"));
    EXPECT_EQ(manager.GetCustomPath("single"), nullptr);
    // Asking for the length of an unknown name gives 0 and a log line, while GetCustomPath just
    // returns null.
    EXPECT_EQ(manager.GetCustomPathLength("single"), 0.0f);
    EXPECT_TRUE(log.Contains("Error at function UnitManager::GetCustomPathLength no path with name single"));
}

TEST(CustomPaths, RebuildReplacesOrCreatesAndAFailedRebuildLeavesANameWithoutAPath)
{
    UnitManager manager(nullptr);
    AddPoints(manager, {{0, 0, 0}, {10, 0, 0}});
    // No path has this name yet, so the rebuild acts as a first build.
    manager.RebuildCustomPath("new", "Polyline");
    ASSERT_NE(manager.GetCustomPath("new"), nullptr);
    // A copy by value, to show that a rebuild does not reach copies already handed out: it keeps
    // its length of 10 when the stored path becomes 40.
    CPath copy = *manager.GetCustomPath("new"); // what a unit holds

    // Set before the rebuild on purpose. The loop flag belongs to the path that is replaced, so
    // callers have to set it again after each rebuild.
    manager.SetPathLoop("new", true);
    AddPoints(manager, {{0, 0, 0}, {0, 40, 0}});
    manager.RebuildCustomPath("new", "Polyline");
    EXPECT_FLOAT_EQ(manager.GetCustomPathLength("new"), 40.0f);
    EXPECT_FALSE(manager.GetCustomPath("new")->GetLoop()); // the build cleared it
    EXPECT_FLOAT_EQ(copy.GetLength(), 10.0f);

    TestSupport::LogCapture log;
    AddPoints(manager, {{5, 5, 5}});
    // One point is too few, so the build fails after the old path is already gone. The name
    // remains with no path behind it, so HasCustomPathName being true does not mean that
    // GetCustomPath returns one.
    manager.RebuildCustomPath("new", "Points");
    EXPECT_TRUE(log.Contains("Error at function UnitManager::BuildCustomPathPoints failed to build new path."));
    EXPECT_TRUE(manager.HasCustomPathName("new"));
    EXPECT_EQ(manager.GetCustomPath("new"), nullptr);
    manager.SetPathLoop("new", true); // skipped quietly
    // Drawing walks over the stored names and has to skip the one without a path.
    manager.DrawCustomPathsAlways();
    AddPoints(manager, {{0, 0, 0}, {1, 0, 0}});
    // The bare name still counts as taken, so an ordinary build is refused; a rebuild does not
    // make that check.
    manager.BuildCustomPath("new", "Points");
    EXPECT_TRUE(log.Contains("path with name new already exist."));
}

TEST(CustomPaths, FilletRectLoopsAroundItsAxis)
{
    UnitManager manager(nullptr);
    // The first two points are the ends of the axis. The third is not a position: its x is the
    // radius, 10, and its y sets how finely the loop is divided.
    AddPoints(manager, {{0, 0, 0}, {100, 0, 0}, {10, 3, 0}});
    manager.BuildCustomPath("loop", "FilletRect");
    CPath* path = manager.GetCustomPath("loop");
    ASSERT_NE(path, nullptr);
    ASSERT_EQ(path->GetKind(), CPath::KindSmooth);
    CBezierPath& curve = path->GetSmoothCurve();
    // N = 5, h = 2: 3 + 6 + 6 + 7 + 1 points and the first again.
    ASSERT_EQ(curve.GetPointCount(), 24u);
    // The loop starts beside the middle of the axis, at x = 50 and one radius to the side, runs to
    // the far end, round it, back along the other side and round the near end.
    ExpectNear(curve.GetPoint(0), D3DXVECTOR3(50, 10, 0), 1e-4f);
    ExpectNear(curve.GetPoint(2), D3DXVECTOR3(100, 10, 0), 1e-4f);
    ExpectNear(curve.GetPoint(9), D3DXVECTOR3(100, -10, 0), 1e-4f);
    ExpectNear(curve.GetPoint(14), D3DXVECTOR3(0, -10, 0), 1e-4f);
    ExpectNear(curve.GetPoint(21), D3DXVECTOR3(0, 10, 0), 1e-3f);
    // Compared with zero tolerance: the closing point repeats the first one exactly and is not
    // computed anew.
    ExpectNear(curve.GetPoint(23), D3DXVECTOR3(50, 10, 0), 0);
    // The arcs keep the radius about their end points.
    for (size_t i = 3; i <= 8; ++i) {
        const D3DXVECTOR3 r = curve.GetPoint(i) - D3DXVECTOR3(100, 0, 0);
        EXPECT_NEAR(D3DXVec3Length(&r), 10.0f, 1e-4f);
        // Points 3 to 8 lie strictly beyond the end of the axis; the straight sides meet the arc
        // at points 2 and 9, where x is 100.
        EXPECT_GT(r.x, 0.0f);
    }
    for (size_t i = 15; i <= 21; ++i) {
        const D3DXVECTOR3 r = curve.GetPoint(i);
        EXPECT_NEAR(D3DXVec3Length(&r), 10.0f, 1e-4f);
        // Point 21 is the end of the second arc and sits at x = 0 but for rounding, hence a small
        // margin and not a strict sign test.
        EXPECT_LT(r.x, 1e-3f);
    }

    // A y of 7.9 counts as 7, so the fraction is dropped. Rounded to 8 it would give another
    // number of points.
    AddPoints(manager, {{0, 0, 0}, {100, 0, 0}, {10, 7.9f, 0}});
    manager.BuildCustomPath("seven", "FilletRect");
    // N = 7, h = 3: 4 + 8 + 8 + 9 + 2 + 1.
    EXPECT_EQ(manager.GetCustomPath("seven")->GetSmoothCurve().GetPointCount(), 32u);
}

TEST(CustomPaths, FilletRectRefusals)
{
    UnitManager manager(nullptr);
    TestSupport::LogCapture log;
    AddPoints(manager, {{0, 0, 0}, {100, 0, 0}});
    manager.BuildCustomPath("short", "FilletRect");
    EXPECT_TRUE(log.Contains("number of points for fillet rect path must be 3."));
    // The points stay after this refusal, so the cases below use managers of their own and do not
    // build on these two leftovers.
    EXPECT_EQ(manager.GetPendingPathPoints().size(), 2u);

    // Equal axis points, or an upright axis, have no horizontal normal: refused,
    // never NaN points; the points stay as for every refusal of this type.
    UnitManager flat(nullptr);
    AddPoints(flat, {{3, 3, 0}, {3, 3, 0}, {10, 5, 0}});
    flat.BuildCustomPath("flat", "FilletRect");
    EXPECT_TRUE(log.Contains("the two axis points must differ in x or y."));
    EXPECT_EQ(flat.GetCustomPath("flat"), nullptr);
    EXPECT_EQ(flat.GetPendingPathPoints().size(), 3u);
    UnitManager upright(nullptr);
    AddPoints(upright, {{3, 3, 0}, {3, 3, 9}, {10, 5, 0}});
    upright.RebuildCustomPath("upright", "FilletRect");
    EXPECT_EQ(upright.GetCustomPath("upright"), nullptr);
    // One log spans both managers: the equal points and the upright axis each add one message. The
    // upright axis differs only in z, which does not help to find a sideways direction.
    EXPECT_EQ(log.Count("the two axis points must differ in x or y."), 2u);
}

TEST(CustomPaths, PointsSurfaceWithoutDestinationNodesStoresNothing)
{
    UnitManager manager(nullptr);
    TestSupport::LogCapture log;
    AddPoints(manager, {{0, 0, 0}});
    manager.BuildCustomPath("s", "PointsSurface");
    EXPECT_TRUE(log.Contains("Error at function UnitManager::BuildCustomPathPointsSurface not enough points."));
    // Too few points leaves the list alone, so the two added next make three in all.
    EXPECT_EQ(manager.GetPendingPathPoints().size(), 1u);
    AddPoints(manager, {{10, 0, 0}, {20, 0, 0}});
    manager.BuildCustomPath("s", "PointsSurface");
    // Two warnings for three points: the first point is only the start, and a destination node is
    // looked for at each of the others.
    EXPECT_EQ(
            log.Count("Warning at function UnitManager::BuildCustomPathPointsSurface destination node not found"), 2u);
    EXPECT_TRUE(log.Contains("Error at function UnitManager::BuildCustomPathPointsSurface failed to build new path."));
    EXPECT_EQ(manager.GetCustomPath("s"), nullptr);
    // Once the search has run, failure empties the list, in contrast to the early refusal above.
    EXPECT_TRUE(manager.GetPendingPathPoints().empty());
}

// Fixture for scripts that create their own managers. The class has to be registered after the
// parent has made the Lua state and before any script calls UnitManager().
class CustomPathScriptTest : public TestSupport::LuaStateTest {
protected:
    void SetUp() override
    {
        LuaStateTest::SetUp();
        LuaClass<UnitManager>::Register(L);
    }
    UnitManager* Manager()
    {
        lua_getfield(L, LUA_GLOBALSINDEX, "manager");
        UnitManager* manager = LuaClass<UnitManager>::Check(L, -1);
        // Popping drops only the stack's reference. The global still holds the manager, so the
        // returned pointer stays valid until a script reassigns it or the state is closed.
        lua_pop(L, 1);
        return manager;
    }
};

TEST_F(CustomPathScriptTest, ScriptsBuildLoopAndMeasurePaths)
{
    TestSupport::LogCapture log;
    // Run returns the error text, so an empty string means the script ran through. The third point
    // passes '10' as a string, which is accepted as a number and so gives a length of 10 + 10.
    ASSERT_EQ(Run("manager = UnitManager()\n"
                  "manager:AddCustomPathPoint(0, 0, 0)\n"
                  "manager:AddCustomPathPoint(10, 0, 0)\n"
                  "manager:AddCustomPathPoint('10', 10, 0)\n"
                  "manager:BuildCustomPath('walk', 'Polyline')\n"
                  "manager:SetPathLoop('walk', true)\n"
                  "length = manager:GetCustomPathLength('walk')\n"
                  "missing = manager:GetCustomPathLength('nowhere')\n"),
            "");
    // missing starts at -1 so that the 0 found later must have come from the script.
    double length = 0.0, missing = -1.0;
    ASSERT_TRUE(GetLuaGlobalNumber(L, "length", length));
    EXPECT_DOUBLE_EQ(length, 20.0);
    ASSERT_TRUE(GetLuaGlobalNumber(L, "missing", missing));
    EXPECT_EQ(missing, 0.0);
    ASSERT_NE(Manager()->GetCustomPath("walk"), nullptr);
    EXPECT_TRUE(Manager()->GetCustomPath("walk")->GetLoop());
    EXPECT_FALSE(log.Contains("Stack size error"));
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(CustomPathScriptTest, BadArgumentsAreLoggedNotRaised)
{
    ASSERT_EQ(Run("manager = UnitManager()"), "");
    struct Case {
        const char* call;
        const char* message;
    };
    // Each call has one wrong argument in an otherwise valid list, so the message must name that
    // position. A missing argument is treated like a wrong one, and 1 is not accepted as a
    // boolean.
    const Case cases[] = {
            {"manager:AddCustomPathPoint(1, 2, 'z')",
                    "Error at function UnitManager::AddCustomPathPoint bad parameter 3 expected number."},
            {"manager:AddCustomPathPoint(1, {}, 3)",
                    "Error at function UnitManager::AddCustomPathPoint bad parameter 2 expected number."},
            {"manager:AddCustomPathPoint(nil, 2, 3)",
                    "Error at function UnitManager::AddCustomPathPoint bad parameter 1 expected number."},
            {"manager:BuildCustomPath('a', {})",
                    "Error at function UnitManager::BuildCustomPath bad parameter 2, string expected. "},
            {"manager:BuildCustomPath(nil, 'Points')",
                    "Error at function UnitManager::BuildCustomPath bad parameter 1, string expected. "},
            {"manager:RebuildCustomPath('a', false)",
                    "Error at function UnitManager::RebuildCustomPath bad parameter 2, string expected. "},
            {"manager:RebuildCustomPath({}, 'Points')",
                    "Error at function UnitManager::RebuildCustomPath bad parameter 1, string expected. "},
            {"manager:SetPathLoop('a')",
                    "Error at function UnitManager::SetPathLoop bad parameter 2, boolean expected. "},
            {"manager:SetPathLoop('a', 1)",
                    "Error at function UnitManager::SetPathLoop bad parameter 2, boolean expected. "},
            {"manager:SetPathLoop(nil, true)",
                    "Error at function UnitManager::SetPathLoop bad parameter 1, string expected. "},
            {"manager:GetCustomPathLength({})",
                    "Error at function UnitManager::GetCustomPathLength bad parameter 1, string expected. "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        // A new capture for each call, so a message from an earlier row cannot satisfy a later
        // one.
        TestSupport::LogCapture log;
        EXPECT_EQ(Run(c.call), "");
        EXPECT_TRUE(log.Contains(c.message)) << log.Messages();
    }
    // Three of the rows try to add a point with one bad coordinate; none of them may leave a
    // partly read point behind.
    EXPECT_TRUE(Manager()->GetPendingPathPoints().empty());
}

TEST_F(CustomPathScriptTest, ClosingTheStateDeletesTheManagerOnce)
{
    TestSupport::LogCapture log;
    // One manager is still held by a global and the other has lost its only reference. Whether the
    // second is collected early or on closing, the total has to be two deletions.
    ASSERT_EQ(Run("manager = UnitManager() other = UnitManager() other = nil"), "");
    lua_close(L);
    // The state is gone, so the fixture's pointer is cleared and cannot be used or closed a second
    // time.
    L = nullptr;
    EXPECT_EQ(log.Count("Unit manager deleted. "), 2u);
}

} // namespace
