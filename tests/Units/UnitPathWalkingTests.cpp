// Units walking custom paths frame by frame from scripts, placed at a distance,
// joining from one path onto another, and turning by an angle.
#include "Scene/Object.h"

#include "LogCapture.h"
#include "UnitsScriptFixture.h"

namespace {

// Fixture for the path tests: one unit named "Deer" managed by the base fixture, with a scene
// object of its own as dummy. The dummy's matrix lets a test check that the scene follows the unit
// and not only the unit's own position.
class UnitPathWalkingTest : public TestSupport::UnitsScriptTest {
protected:
    void SetUp() override
    {
        // Assigned before the base SetUp, so the setup already runs with this value. A step is
        // speed times frame time: speed 4 moves 2 units a frame, speed 6 moves 3.
        frameTime = 0.5f; // half a second a frame
        UnitsScriptTest::SetUp();
        deer = AddUnit("Deer");
        deer->SetDummy(&dummy);
    }

    CUnit* deer = nullptr;
    // Held by value in the fixture; the unit is handed only its address.
    Object dummy {std::string("Dummy")};
};

TEST_F(UnitPathWalkingTest, AScriptWalksACustomPathToItsEnd)
{
    ASSERT_EQ(Run("manager:AddCustomPathPoint(0, 0, 0) manager:AddCustomPathPoint(10, 0, 0) "
                  "manager:AddCustomPathPoint(10, 10, 0) manager:BuildCustomPath('trail', 'Polyline') "
                  "function Deer:Walk() self:SetCustomPath('trail') self:SetSpeed(4) "
                  "  while not self:OnPosition() do self:Move() frames = (frames or 0) + 1 coroutine.yield() end "
                  "  done = true end"),
            "");
    // The coroutine yields after each Move, so one manager update makes one step of the walk.
    deer->CreateCoroutine(L, "Walk");
    TestSupport::LogCapture log;
    // Twice as many updates as the walk needs, so a count of 10 means that OnPosition ended the
    // loop and not a lack of frames.
    for (int frame = 0; frame < 20; ++frame) manager->Update(L);
    // 2 units a frame over 20 units: the tenth step reaches the end.
    EXPECT_EQ(Number("frames"), 10.0);
    // The script sets done after its loop, so a true value shows that the coroutine was resumed
    // once more and ran to its end.
    lua_getfield(L, LUA_GLOBALSINDEX, "done");
    EXPECT_TRUE(lua_toboolean(L, -1));
    lua_pop(L, 1);
    EXPECT_EQ(deer->GetPosition(), D3DXVECTOR3(10, 10, 0));
    EXPECT_FLOAT_EQ(dummy.GetLocalMatrix()._42, 10.0f);
    EXPECT_TRUE(log.Messages().empty()) << log.Messages();
}

TEST_F(UnitPathWalkingTest, MoveFollowsTheDirectionAndWrapsALoop)
{
    manager->AddCustomPathPoint({0, 0, 0});
    manager->AddCustomPathPoint({0, 10, 0});
    manager->BuildCustomPath("line", "Polyline");
    // With the loop on, a distance past the end carries over to the start instead of stopping at
    // 10.
    manager->SetPathLoop("line", true);
    ASSERT_TRUE(deer->SetCustomPath("line"));
    deer->SetSpeed(6.0f);
    deer->Move();
    EXPECT_FLOAT_EQ(deer->GetPosition().y, 3.0f);
    EXPECT_FLOAT_EQ(deer->GetDirection().y, 1.0f);
    EXPECT_FALSE(deer->OnPosition());
    // The first Move reached 3; three more add 9, and 12 less the path length of 10 leaves 2.
    for (int i = 0; i < 3; ++i) deer->Move(); // 12 wraps to 2
    EXPECT_FLOAT_EQ(deer->GetPathDistance(), 2.0f);
    EXPECT_FLOAT_EQ(deer->GetPosition().y, 2.0f);
}

TEST_F(UnitPathWalkingTest, PositionsOnThePath)
{
    manager->AddCustomPathPoint({0, 0, 0});
    manager->AddCustomPathPoint({20, 0, 0});
    manager->BuildCustomPath("line", "Polyline");
    ASSERT_TRUE(deer->SetCustomPath("line"));
    EXPECT_TRUE(deer->SetPositionOnPath(5.0f));
    EXPECT_EQ(deer->GetPosition(), D3DXVECTOR3(5, 0, 0));
    EXPECT_FALSE(deer->OnPosition());

    TestSupport::LogCapture log;
    EXPECT_FALSE(deer->SetPositionOnPath(20.0f)); // a polyline refuses its own end point
    EXPECT_TRUE(log.Contains("Warning unable to set new path position, failed to get position from path."));
    CUnit* fox = new CUnit(nullptr);
    fox->SetRadius(1.0f);
    // Fox stands 1 unit from the point at distance 11, which is less than the two radii together
    // (1 + 1), so the deer may not be put there.
    fox->SetPositionValue({12, 0, 0});
    manager->AdoptUnit(fox);
    deer->SetRadius(1.0f);
    EXPECT_FALSE(deer->SetPositionOnPath(11.0f));
    EXPECT_TRUE(log.Contains("Warning unable to set new path position, collisions detected."));
    // Both refused calls left the deer where the last accepted one, distance 5, had put it.
    EXPECT_EQ(deer->GetPosition(), D3DXVECTOR3(5, 0, 0));

    EXPECT_FALSE(deer->SetCustomPath("nowhere"));
    EXPECT_TRUE(log.Contains("Failed to set custom path 'nowhere' (doesn't exist)"));
}

TEST_F(UnitPathWalkingTest, AJoinOntoAnotherPathFromAScript)
{
    ASSERT_EQ(Run("manager:AddCustomPathPoint(0, 0, 0) manager:AddCustomPathPoint(10, 0, 0) "
                  "manager:BuildCustomPath('first', 'Polyline') "
                  "manager:AddCustomPathPoint(0, 6, 0) manager:AddCustomPathPoint(30, 6, 0) "
                  "manager:BuildCustomPath('second', 'Polyline') "
                  "Deer:SetCustomPath('first') Deer:SetPositionOnPath(5) "
                  "arrival = Deer:BuildIntermediatePath('second', 9) "
                  "joinLength = Deer:GetPathLength() at = Deer:GetPositionOnPath() "
                  "missing = Deer:BuildIntermediatePath('none', 9)"),
            "");
    // The deer stands at (5, 0, 0), level with distance 5 on the second path; 9 further on gives
    // 14.
    EXPECT_FLOAT_EQ(static_cast<float>(Number("arrival")), 14.0f);
    // The join is now the deer's current path, and the deer stands at its start.
    EXPECT_EQ(Number("at"), 0.0);
    // A straight line from (5, 0) to (14, 6) is already about 10.8 long, so the join must be
    // longer than the 9 it advances.
    EXPECT_GT(Number("joinLength"), 9.0);
    EXPECT_NEAR(deer->GetPosition().x, 5.0f, 1e-3f);
    lua_getfield(L, LUA_GLOBALSINDEX, "missing");
    // An unknown target path yields nil instead of a distance, so a script can test the result.
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_pop(L, 1);
}

TEST_F(UnitPathWalkingTest, TurnByAngleAndBadArguments)
{
    // Without smooth rotation the turn is complete when the call returns, so the direction can be
    // read without running a frame.
    deer->SetSmoothRotation(false);
    deer->SetDirectionValue({1, 0, 0});
    // A quarter turn in radians; a positive angle takes +x to +y.
    deer->TurnByAngle(1.5707964f);
    EXPECT_NEAR(deer->GetDirection().x, 0.0f, 1e-6f);
    EXPECT_NEAR(deer->GetDirection().y, 1.0f, 1e-6f);

    struct Case {
        const char* call;
        const char* message;
    };
    const Case cases[] = {
            {"Deer:SetPositionOnPath('x')",
                    "Error at function CUnit::SetPositionOnPath bad parameter 1, expected number."},
            {"Deer:SetCustomPath({})", "Error at function CUnit::SetCustomPath bad parameter 1, expected string."},
            {"Deer:SetPathLoop(1)", "Error at function CUnit::SetPathLoop bad parameter 1 expected boolean."},
            {"Deer:BuildIntermediatePath('a', 'b')",
                    "Error at function CUnit::BuildIntermediatePath bad parameter 2, expected number."},
            {"Deer:BuildIntermediatePath(nil, 2)",
                    "Error at function CUnit::BuildIntermediatePath bad parameter 1, expected string."},
            {"Deer:TurnByAngle(false)", "Error at function CUnit::TurnByAngle bad parameter 1, expected float."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        // A fresh capture for each case keeps an earlier message from satisfying a later check.
        TestSupport::LogCapture log;
        // An empty result means no script error: a bad argument is logged and the script goes on.
        ASSERT_EQ(Run(c.call), "");
        EXPECT_TRUE(log.Contains(c.message)) << log.Messages();
        EXPECT_TRUE(log.Contains("\tUnit name: \"Deer\""));
    }
}

} // namespace
