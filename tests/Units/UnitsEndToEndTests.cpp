// One script drives a small herd over a generated surface: units placed on it
// walk every path kind, two meet head-on and pass, one plays an animation set,
// coroutines run each frame, units delete units from inside the update, and
// closing the state leaves no unit or wrapper alive.
#include "Scene.pb/Scene.pb.h"

#include "LogCapture.h"
#include "UnitsSceneFixture.h"

#include <gtest/gtest.h>

namespace {

// Running the chunk builds the path and defines the methods; nothing walks until units are added
// with a method name. Each method runs as a coroutine, and a yield ends its turn for the frame, so
// an `until` test is evaluated on the next resume. Results go into globals, which the test reads
// once the loops are done. Pass wants frames > 1, so an OnPosition that is already true after the
// first FollowPath cannot end the walk.
const char* const HerdScript = R"(
manager:AddCustomPathPoint(10, 10, 0)
manager:AddCustomPathPoint(20, 15, 0)
manager:AddCustomPathPoint(30, 10, 0)
manager:BuildCustomPath('trail', 'Points')

function Unit:Walk()
    self:SetRadius(1)
    self:SetSpeed(8)
    self:SetPosition(5, 5, 0)
    repeat self:FollowPath(45, 15, 0) coroutine.yield() until self:OnPosition()
    followed = self:GetPosition()
    repeat self:MoveTo(5, 15, 0) coroutine.yield() until self:OnPosition()
    moved = self:GetPosition()
    repeat self:FollowRoundPathPos(5, 5, 0, 15, 5, 0) coroutine.yield() until self:OnPosition()
    arced = self:GetPosition()
    self:SetCustomPath('trail')
    self:SetPositionOnPath(0)
    repeat self:Move() coroutine.yield() until self:OnPosition()
    trailed = self:GetPosition()
    walkerDone = true
end

function Unit:Pass(goalX)
    self:SetRadius(1)
    self:SetSpeed(4)
    self:AllowAvoidingCollisions(true)
    local frames = 0
    repeat
        self:FollowPath(goalX, 30, 0)
        if self:GetUnitState() == 'Avoid' then avoided[self:GetName()] = true end
        frames = frames + 1
        coroutine.yield()
    until self:OnPosition() and frames > 1
    arrived[self:GetName()] = true
end
avoided, arrived = {}, {}
function Unit:PassEast() self:Pass(50) end
function Unit:PassWest() self:Pass(10) end

function Unit:Dance()
    self:AddMatrixAnimation('step', 0, 6)
    self:AddMatrixAnimation('spin', 6, 12)
    self:AddAnimationToSet('step')
    self:AddAnimationToSet('step')
    self:AddAnimationToSet('spin')
    self:AddSetAnimationParameters('step', 2, 4)
    self:AddSetAnimationParameters('spin', 1, 1)
    self:SetUseAnimationSet(true)
    setSizes = {}
    while true do
        setSizes[#setSizes + 1] = self:GetNumAnimationsInSet()
        danceSpeed = self:GetSpeed()
        coroutine.yield()
    end
end

function Unit:Count() while true do ticks = (ticks or 0) + 1 coroutine.yield() end end

function Unit:Vanish()
    manager:DeleteUnit('Mayfly')   -- itself, in the middle of its own step
    manager:DeleteUnit('Gnat')     -- a unit later in the list
    vanished = true
end
function Unit:Buzz() gnatRan = true end
)";

// Adds the scene objects the herd needs before any script runs. The units themselves are made
// later, by AddUnit in the test body, which finds these objects by name.
class UnitsEndToEndTest : public TestSupport::UnitsSceneTest {
protected:
    void SetUp() override
    {
        // Must come first: it creates the Lua state, the manager and the surface, and hands the
        // scene to the manager.
        UnitsSceneTest::SetUp();
        for (const char* name : {"Walker", "East", "West", "Mayfly", "Gnat"}) AddCreature(name);
        // The dancer's dummy carries a key-framed track of 0.4 s.
        ScenePack::ObjectProperties record;
        record.set_name("DancerDummy");
        record.set_animtimeend(400);
        // Built by hand because AddCreature makes a plain dummy from a name alone; the names still
        // follow its "<name>Dummy" and "<name>" pairing.
        auto* dummy = new Object(record);
        D3DXMATRIX m;
        // D3DXMatrixTranslation returns its output pointer, so each call passes the freshly filled
        // m: x is 0, 2 and 4 at 0, 200 and 400 ms.
        for (int ms : {0, 200, 400}) dummy->AddMatrixFrame(ms, *D3DXMatrixTranslation(&m, 0.01f * ms, 0, 0));
        auto* body = new GeomObject("Dancer");
        dummy->AddChild(body);
        scene.AddObject(dummy);
        scene.AddObject(body);
    }
};

TEST_F(UnitsEndToEndTest, AHerdWalksMeetsDancesAndLeavesNothingBehind)
{
    const int objectsBefore = lua_Object::GetLiveCount();
    TestSupport::LogCapture log;
    ASSERT_EQ(Run(HerdScript), "");
    // East and West start 40 apart on y = 30 with swapped goals, so they must meet. Mayfly is
    // added before Gnat, so Gnat is still waiting for its turn when Mayfly deletes it.
    ASSERT_EQ(Run("manager:AddUnit('WalkerDummy', 'Walker', 'Walker', 'Walk') "
                  "east = manager:AddUnit('EastDummy', 'East', 'East', 'PassEast') "
                  "west = manager:AddUnit('WestDummy', 'West', 'West', 'PassWest') "
                  "east:SetPosition(10, 30, 0) west:SetPosition(50, 30, 0) "
                  "manager:AddUnit('DancerDummy', 'Dancer', 'Dancer', 'Dance') "
                  "Dancer:AddCoroutine('Count') "
                  "manager:AddUnit('MayflyDummy', 'Mayfly', 'Mayfly', 'Vanish') "
                  "manager:AddUnit('GnatDummy', 'Gnat', 'Gnat', 'Buzz')"),
            "");
    EXPECT_EQ(manager->GetUnitCount(), 6);
    EXPECT_EQ(CUnit::GetLiveCount(), unitsBefore + 6);

    Frame();
    // The mayfly went during its own step, the gnat before its turn came.
    EXPECT_TRUE(Bool("vanished"));
    // Buzz sets gnatRan on its first step, so nil proves that it never ran.
    EXPECT_TRUE(IsNil("gnatRan"));
    EXPECT_EQ(manager->GetUnitCount(), 4);
    // The units are destroyed within the same frame, not just dropped from the manager's list.
    EXPECT_EQ(CUnit::GetLiveCount(), unitsBefore + 4);
    ASSERT_EQ(Run("name = Mayfly:GetName()"), ""); // its script object stays, without a unit
    EXPECT_TRUE(log.Contains("the script object has no native object"));

    // At most 600 frames of 0.1 s, a minute on the test clock; the loop ends early once the walker
    // and both passers are done.
    for (int frame = 0; frame < 600; ++frame) {
        Frame();
        if (Bool("walkerDone")) {
            lua_getfield(L, LUA_GLOBALSINDEX, "arrived");
            lua_getfield(L, -1, "East");
            // East's value now lies on top of the table, hence -2. A missing entry is nil and
            // counts as not arrived; all three values are popped before the break, so the stack
            // stays level.
            lua_getfield(L, -2, "West");
            const bool both = lua_toboolean(L, -1) && lua_toboolean(L, -2);
            lua_pop(L, 3);
            if (both) break;
        }
    }
    ASSERT_TRUE(Bool("walkerDone")) << log.Messages();
    // Number and Bool read only plain globals, so table entries are copied out first.
    ASSERT_EQ(Run("fx, fy = followed[1], followed[2] mx, my = moved[1], moved[2] ax, ay = arced[1], arced[2] "
                  "tx, ty = trailed[1], trailed[2] "
                  "eastArrived, westArrived = arrived.East, arrived.West "
                  "eastAvoided, westAvoided = avoided.East, avoided.West"),
            "");
    EXPECT_NEAR(Number("fx"), 45.0, 1e-3);
    EXPECT_NEAR(Number("fy"), 15.0, 1e-3);
    EXPECT_NEAR(Number("mx"), 5.0, 1e-3);
    EXPECT_NEAR(Number("my"), 15.0, 1e-3);
    // The arc runs from (5, 15) to (15, 5), both 10 from the centre (5, 5).
    EXPECT_NEAR(Number("ax"), 15.0, 1e-3);
    EXPECT_NEAR(Number("ay"), 5.0, 1e-3);
    // The trail ends at its last point, (30, 10), checked only to half a unit.
    EXPECT_NEAR(Number("tx"), 30.0, 0.5);
    EXPECT_NEAR(Number("ty"), 10.0, 0.5);
    // Head-on, both stepped aside and both still reached their goals.
    EXPECT_TRUE(Bool("eastAvoided"));
    EXPECT_TRUE(Bool("westAvoided"));
    EXPECT_TRUE(Bool("eastArrived"));
    EXPECT_TRUE(Bool("westArrived"));

    // The set was played through: three, two, one, then used up; the step
    // drove the speed between its two values.
    ASSERT_EQ(Run("sizes = table.concat(setSizes, ',')"), "");
    // One size per frame, joined as in "3,3,2,1,0": two steps and a spin make three, and the last
    // character must be 0.
    const std::string sizes = String("sizes");
    EXPECT_NE(sizes.find("3,"), std::string::npos) << sizes;
    EXPECT_NE(sizes.find("2,"), std::string::npos) << sizes;
    EXPECT_NE(sizes.find("1,"), std::string::npos) << sizes;
    EXPECT_EQ(sizes.substr(sizes.size() - 1), "0") << sizes;
    // Count runs as a second coroutine on the dancer, next to Dance.
    EXPECT_GT(Number("ticks"), 10.0);
    EXPECT_FALSE(log.Contains("stack size error")) << log.Messages();
    EXPECT_FALSE(log.Contains("Stack size error")) << log.Messages();
    // Walk and Pass can finish while frames go on; a finished coroutine must not be resumed.
    EXPECT_FALSE(log.Contains("cannot resume dead coroutine"));

    // Closed here so the counts can be checked at once. Close clears L, so TearDown's own call
    // does nothing; no script helper may be used after this.
    Close();
    EXPECT_EQ(CUnit::GetLiveCount(), unitsBefore);
    EXPECT_EQ(lua_Object::GetLiveCount(), objectsBefore);
}

} // namespace
