// The bat flock: each steering rule on small hand-placed flocks, the pause and dt = 0 rules, the transform written
// into the scene object, the random draws that place a boid, the split of long frames into bounded steps (checked
// against a twin flock stepped by hand), and that coincident boids never produce NaN.
#include "Boids/Boids.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "LogCapture.h"
#include "Scene/GeomObject.h"
#include "Scene/Scene.h"
#include "Utils/FormatString.h"

namespace {

// A parent clock whose frame time the test sets; its time stands still.
class FrameClock : public CTimer {
public:
    double GetTime() override { return 0.0; }
    double GetFrameTime() override { return m_dFrameTime; }
    // The frame length that UpdateSmoothed splits into steps. It stays 0 unless a test sets it
    // before that call.
    double m_dFrameTime = 0.0;
};

D3DXVECTOR3 Unit(float x, float y, float z)
{
    D3DXVECTOR3 v(x, y, z);
    D3DXVec3Normalize(&v, &v);
    return v;
}

// EXPECT_NEAR accepts a difference equal to the tolerance, so passing 0.0f asks for exactly equal
// components. Tests use that where a vector must not have been touched at all.
void ExpectVectorNear(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// False as soon as one component is NaN or infinite.
bool IsFinite(const D3DXVECTOR3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A scene with geometry objects "Bat01".."BatNN" and a flock over it whose boids steer by no rule until a test
// switches one on.
class BoidsTest : public testing::Test {
protected:
    void SetUp() override { m_Scene.reset(new Scene(nullptr)); }

    // Builds a new flock in m_Flock and destroys the one held there, so a reference from an
    // earlier call dangles unless that flock was moved out first. The scene stays the same, and a
    // later flock takes up the objects of the earlier one by name.
    Boids& MakeFlock(int count)
    {
        m_Flock.reset(new Boids(m_Scene.get(), &m_Clock));
        for (int i = 1; i <= count; ++i) {
            const std::string name = FormatString("Bat%02i", i);
            // A test may call MakeFlock several times on one scene, so an object is added only if
            // its name is not there yet.
            if (!m_Scene->GetGeomObject(name)) m_Scene->AddObject(new GeomObject(name));
            Boid* boid = m_Flock->AddBoid(name, name);
            EXPECT_NE(boid, nullptr);
            // The weights can only be cleared after AddBoid, which has by then drawn the boid's
            // random heading and its place in the default area.
            boid->SetCenterOfMassFactor(0.0f);
            boid->SetCollisionFactor(0.0f);
            boid->SetAreaDimensionsFactor(0.0f);
            boid->SetFlockDirectionFactor(0.0f);
            boid->SetObstacleCorrectionFactor(0.0f);
            // A factor of 1 leaves the climb undamped, so a heading set by a test keeps its z
            // part.
            boid->SetZAxisMovementFactor(1.0f);
        }
        // Far from every placed boid, so the area rule only acts where a test wants it to.
        m_Flock->SetAreaDimension(1e6f, 1e6f, 1e6f);
        return *m_Flock;
    }

    // Members are destroyed in reverse order, so the flock goes before the scene and the clock it
    // was given pointers to. Keep this order.
    FrameClock m_Clock;
    std::unique_ptr<Scene> m_Scene;
    std::unique_ptr<Boids> m_Flock;
};

TEST_F(BoidsTest, AddBoidNeedsBothObjectsAndPlacesTheBoidInTheArea)
{
    m_Scene->AddObject(new GeomObject("Segir02"));
    m_Scene->AddObject(new Object("Plain"));
    Boids flock(m_Scene.get(), &m_Clock);
    // The area must be set before AddBoid, since the boid is placed at random inside the area in
    // force at that moment. The IsInArea check below relies on it.
    flock.SetAreaPosition(-100.0f, 400.0f, 290.0f);
    flock.SetAreaDimension(600.0f, 400.0f, 110.0f);
    {
        TestSupport::LogCapture log;
        EXPECT_EQ(flock.AddBoid("Missing", "Segir02"), nullptr);
        EXPECT_EQ(flock.AddBoid("Segir02", "Missing"), nullptr);
        EXPECT_EQ(flock.AddBoid("Plain", "Plain"), nullptr); // the first name must be a geometry object
        // A refused boid returns null and logs nothing, and the count of 0 afterwards shows that
        // no half-made boid was kept.
        EXPECT_TRUE(log.Messages().empty()) << log.Messages();
    }
    EXPECT_EQ(flock.GetBoidCount(), 0);

    // Any object type may be the moved object.
    Boid* boid = flock.AddBoid("Segir02", "Plain");
    ASSERT_NE(boid, nullptr);
    EXPECT_EQ(boid->GetMovedObject(), m_Scene->GetObject("Plain", Object::Any));
    EXPECT_EQ(flock.GetBoidCount(), 1);
    EXPECT_EQ(flock.GetBoid(0), boid);
    // An index past the end or below zero gives null.
    EXPECT_EQ(flock.GetBoid(1), nullptr);
    EXPECT_EQ(flock.GetBoid(-1), nullptr);
    EXPECT_TRUE(flock.IsInArea(boid->GetPosition()));
    EXPECT_NEAR(D3DXVec3Length(&boid->GetHeading()), 1.0f, 1e-5f);
    // This value and the two below are the defaults of a new boid. Other tests lean on them, such
    // as the neighbour at 150 that lies outside the separation radius of 100.
    EXPECT_FLOAT_EQ(boid->GetSpeed(), 100.0f);
    EXPECT_FLOAT_EQ(boid->GetCollisionCheckRadius(), 100.0f);
    EXPECT_FLOAT_EQ(boid->GetZAxisMovementFactor(), 0.98f);
}

TEST_F(BoidsTest, RandomDrawsFollowAFixedOrder)
{
    // Noise clock, position and heading take seven draws; the place in the area takes the next three, x, y, z.
    std::srand(4242);
    // Records the first ten values of the seed. Seeding again with the same number makes the flock
    // consume exactly these, so each can be matched to its use by index. An extra or reordered
    // draw in the boid's set-up breaks this test.
    std::vector<int> draws;
    for (int i = 0; i < 10; ++i) draws.push_back(std::rand());
    std::srand(4242);
    Boids& flock = MakeFlock(1);
    const D3DXVECTOR3 c(0.0f, 0.0f, 0.0f), dim(300.0f, 300.0f, 200.0f); // the placement saw the default area
    // Maps a draw of 0 to -1 and a draw of 32767 to +1 on each axis, then normalises. Draws 4 to 6
    // belong to the heading.
    const D3DXVECTOR3 expectedHeading = Unit(
            -1.0f + 2.0f * draws[4] / 32767.0f, -1.0f + 2.0f * draws[5] / 32767.0f, -1.0f + 2.0f * draws[6] / 32767.0f);
    ExpectVectorNear(flock.GetBoid(0)->GetHeading(), expectedHeading);
    // Draws 7 to 9 spread the boid over the area: on x, a draw of 0 gives -150 and 32767 gives
    // +150.
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_NEAR(flock.GetBoid(0)->GetPosition()[axis],
                c[axis] - dim[axis] / 2.0f + draws[size_t(7 + axis)] / 32767.0f * dim[axis], 1e-3f);
}

// One rule on a hand-placed flock: boid 0 starts heading along +y at the origin; dt = 1 and the rule's weight 1.
struct RuleCase {
    const char* name;
    // Entry i describes boid i + 1 and pairs with entry i of the headings, so both lists must have
    // the same length.
    std::vector<D3DXVECTOR3> others;   // positions of the other boids
    std::vector<D3DXVECTOR3> headings; // their headings
    // Plain function pointers suffice because the lambdas in the table capture nothing.
    void (*enable)(Boids& flock);      // switches the rule on (weights of 1)
    void (*apply)(Boid& boid);         // runs the rule on boid 0
    D3DXVECTOR3 expected;              // boid 0's heading afterwards
};

// Each expected heading is the start (0, 1, 0) plus a unit correction, normalised again. For
// cohesion the centre lies towards +x, so (0, 1, 0) + (1, 0, 0) gives Unit(1, 1, 0), whatever the
// distance. With neighbours at 10 and -40 the nearer one wins, and the normalised push is again
// the full (-1, 0, 0). Where no correction arises, the heading stays as it was.
const std::vector<RuleCase>& RuleCases()
{
    static const std::vector<RuleCase> cases = {
            {"cohesion turns towards the flock centre", {{20.0f, 0.0f, 0.0f}}, {{0.0f, 1.0f, 0.0f}},
                    [](Boids& f) { f.SetCenterOfMassFactorAll(1.0f); }, [](Boid& b) { b.SteerToCentre(1.0f); },
                    Unit(1.0f, 1.0f, 0.0f)},
            {"separation turns away from a close neighbour", {{10.0f, 0.0f, 0.0f}}, {{0.0f, 1.0f, 0.0f}},
                    [](Boids& f) { f.SetCollisionFactorAll(1.0f); }, [](Boid& b) { b.SteerAwayFromNeighbours(1.0f); },
                    Unit(-1.0f, 1.0f, 0.0f)},
            {"separation weighs the nearer neighbour more", {{10.0f, 0.0f, 0.0f}, {-40.0f, 0.0f, 0.0f}},
                    {{0.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}}, [](Boids& f) { f.SetCollisionFactorAll(1.0f); },
                    [](Boid& b) { b.SteerAwayFromNeighbours(1.0f); }, Unit(-1.0f, 1.0f, 0.0f)},
            {"separation ignores a boid beyond its radius", {{150.0f, 0.0f, 0.0f}}, {{0.0f, 1.0f, 0.0f}},
                    [](Boids& f) { f.SetCollisionFactorAll(1.0f); }, [](Boid& b) { b.SteerAwayFromNeighbours(1.0f); },
                    Unit(0.0f, 1.0f, 0.0f)},
            {"separation skips a boid on the very same spot", {{0.0f, 0.0f, 0.0f}}, {{0.0f, 1.0f, 0.0f}},
                    [](Boids& f) { f.SetCollisionFactorAll(1.0f); }, [](Boid& b) { b.SteerAwayFromNeighbours(1.0f); },
                    Unit(0.0f, 1.0f, 0.0f)},
            {"alignment follows the neighbours' heading", {{30.0f, 0.0f, 0.0f}}, {{1.0f, 0.0f, 0.0f}},
                    [](Boids& f) { f.SetFlockDirectionFactorAll(1.0f); }, [](Boid& b) { b.SteerWithNeighbours(1.0f); },
                    Unit(1.0f, 1.0f, 0.0f)},
            {"alignment ignores a boid beyond its radius", {{200.0f, 0.0f, 0.0f}}, {{1.0f, 0.0f, 0.0f}},
                    [](Boids& f) { f.SetFlockDirectionFactorAll(1.0f); }, [](Boid& b) { b.SteerWithNeighbours(1.0f); },
                    Unit(0.0f, 1.0f, 0.0f)},
            {"alignment with opposite headings that cancel changes nothing",
                    {{30.0f, 0.0f, 0.0f}, {-30.0f, 0.0f, 0.0f}}, {{1.0f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}},
                    [](Boids& f) { f.SetFlockDirectionFactorAll(1.0f); }, [](Boid& b) { b.SteerWithNeighbours(1.0f); },
                    Unit(0.0f, 1.0f, 0.0f)},
    };
    return cases;
}

TEST_F(BoidsTest, EachRuleTurnsTheHeadingByAWeightedUnitCorrection)
{
    for (const RuleCase& c : RuleCases()) {
        SCOPED_TRACE(c.name);
        // A new flock for each case, so the weight switched on by one case does not act in the
        // next.
        Boids& flock = MakeFlock(int(c.others.size()) + 1);
        flock.GetBoid(0)->SetPosition(D3DXVECTOR3(0.0f, 0.0f, 0.0f));
        flock.GetBoid(0)->SetHeading(D3DXVECTOR3(0.0f, 1.0f, 0.0f));
        for (size_t i = 0; i < c.others.size(); ++i) {
            flock.GetBoid(int(i) + 1)->SetPosition(c.others[i]);
            flock.GetBoid(int(i) + 1)->SetHeading(c.headings[i]);
        }
        c.enable(flock);
        // The rules are called directly here and not through Update, so the centre has to be
        // recomputed from the hand-set positions before cohesion can steer towards it.
        flock.UpdateCentre();
        c.apply(*flock.GetBoid(0));
        ExpectVectorNear(flock.GetBoid(0)->GetHeading(), c.expected);
    }
}

// With a dimension of 100 around the origin the faces lie at -50 and +50, so x = 50 is the
// boundary itself and already counts as outside. The correction there is (-1, 0, 0), which turns
// (0, 1, 0) into Unit(-1, 1, 0).
TEST_F(BoidsTest, AreaRuleActsOnTheBoundaryAndOutsideOnly)
{
    struct {
        D3DXVECTOR3 position;
        D3DXVECTOR3 expected;
    } cases[] = {
            {{0.0f, 0.0f, 0.0f}, Unit(0.0f, 1.0f, 0.0f)},   // inside
            {{50.0f, 0.0f, 0.0f}, Unit(-1.0f, 1.0f, 0.0f)}, // on the +x face: outside
            {{0.0f, 0.0f, -80.0f}, Unit(0.0f, 1.0f, 1.0f)}, // below
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.position.x << ", " << c.position.y << ", " << c.position.z);
        Boids& flock = MakeFlock(1);
        // Replaces the huge area from MakeFlock, inside which the rule would not act on these
        // positions.
        flock.SetAreaDimension(100.0f, 100.0f, 100.0f);
        flock.SetAreaDimensionsFactorAll(1.0f);
        Boid* boid = flock.GetBoid(0);
        boid->SetPosition(c.position);
        boid->SetHeading(D3DXVECTOR3(0.0f, 1.0f, 0.0f));
        boid->SteerIntoArea(1.0f);
        ExpectVectorNear(boid->GetHeading(), c.expected);
    }
}

TEST_F(BoidsTest, EmptyFlockKeepsItsCentreAndASingleBoidFindsNoNeighbours)
{
    Boids& empty = MakeFlock(0);
    empty.Update(0.5f);
    // With no boids there is no mean position to take, so the centre stays where it was instead of
    // becoming 0 / 0.
    ExpectVectorNear(empty.GetCentre(), D3DXVECTOR3(0.0f, 0.0f, 0.0f));

    Boids& flock = MakeFlock(1);
    flock.SetCollisionFactorAll(5.0f);
    flock.SetFlockDirectionFactorAll(5.0f);
    Boid* boid = flock.GetBoid(0);
    const D3DXVECTOR3 heading = boid->GetHeading();
    boid->SteerAwayFromNeighbours(1.0f);
    boid->SteerWithNeighbours(1.0f);
    // Both rules have a weight of 5, yet the heading must be exactly unchanged: a boid does not
    // count itself as a neighbour.
    ExpectVectorNear(boid->GetHeading(), heading, 0.0f);
    flock.Update(0.25f);
    // Update takes the centre before it moves the boids. The boid has since flown 100 x 0.25 = 25
    // units along its heading, so stepping back by that much gives the centre it was measured at.
    ExpectVectorNear(flock.GetCentre(), boid->GetPosition() - heading * 100.0f * 0.25f, 1e-3f);
}

// The z part of the heading is multiplied by the factor, the result is normalised, and only then
// does the boid move along it. With a factor of 0.5, (0, 1, 1) becomes the direction of (0, 1,
// 0.5), although the step is half a second: the factor applies once per step and is not scaled by
// time. The distance is 40 x 0.5 = 20 units.
TEST_F(BoidsTest, StepMovesAlongTheHeadingAtItsSpeedAndDampsTheClimb)
{
    struct {
        float zFactor;
        D3DXVECTOR3 expectedHeading;
    } cases[] = {{1.0f, Unit(0.0f, 1.0f, 1.0f)}, {0.0f, Unit(0.0f, 1.0f, 0.0f)}, {0.5f, Unit(0.0f, 1.0f, 0.5f)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zFactor);
        Boids& flock = MakeFlock(1);
        Boid* boid = flock.GetBoid(0);
        boid->SetZAxisMovementFactor(c.zFactor);
        boid->SetSpeed(40.0f);
        boid->SetPosition(D3DXVECTOR3(1.0f, 2.0f, 3.0f));
        boid->SetHeading(D3DXVECTOR3(0.0f, 1.0f, 1.0f));
        flock.Update(0.5f);
        ExpectVectorNear(boid->GetHeading(), c.expectedHeading);
        ExpectVectorNear(boid->GetPosition(), D3DXVECTOR3(1.0f, 2.0f, 3.0f) + c.expectedHeading * 20.0f, 1e-4f);
    }
}

// Multiplying z by 0 would leave (0, 0, 0), which has no direction to normalise. Heading, position
// and all 16 matrix elements must still be finite, as one NaN would carry over into every later
// step.
TEST_F(BoidsTest, AStraightClimbDampedToNothingKeepsItsHeading)
{
    Boids& flock = MakeFlock(1);
    Boid* boid = flock.GetBoid(0);
    boid->SetZAxisMovementFactor(0.0f);
    boid->SetHeading(D3DXVECTOR3(0.0f, 0.0f, 1.0f));
    flock.Update(0.1f);
    EXPECT_TRUE(IsFinite(boid->GetHeading()));
    EXPECT_TRUE(IsFinite(boid->GetPosition()));
    const D3DXMATRIX& m = boid->GetMovedObject()->GetLocalMatrix();
    for (int i = 0; i < 16; ++i) EXPECT_TRUE(std::isfinite(m[i])) << i;
}

TEST_F(BoidsTest, PausedBoidsAndZeroStepsNeitherSteerNorMoveButRebuildTheMatrix)
{
    Boids& flock = MakeFlock(2);
    flock.SetCenterOfMassFactorAll(3.0f);
    Boid* paused = flock.GetBoid(0);
    Boid* flying = flock.GetBoid(1);
    // The step of 0 takes nothing off the pause, and the two steps of 0.1 leave 0.25 - 0.2 = 0.05.
    // The third step is longer than what remains, so the pause ends at exactly 0 and not below,
    // and the boid already moves in that same step.
    paused->SetPauseTime(0.25f);
    const D3DXVECTOR3 pausedAt = paused->GetPosition(), pausedHeading = paused->GetHeading();
    const D3DXVECTOR3 flyingAt = flying->GetPosition(), flyingHeading = flying->GetHeading();

    flock.Update(0.0f); // dt = 0: nobody steers or moves
    ExpectVectorNear(flying->GetPosition(), flyingAt, 0.0f);
    ExpectVectorNear(flying->GetHeading(), flyingHeading, 0.0f);
    // Even a step of 0 writes the boid's position into the matrix of its object, so a boid that is
    // only placed is drawn in the right spot.
    EXPECT_FLOAT_EQ(flying->GetMovedObject()->GetLocalMatrix()._41, flyingAt.x);
    EXPECT_FLOAT_EQ(flying->GetMovedObject()->GetLocalMatrix()._43, flyingAt.z);

    flock.Update(0.1f);
    flock.Update(0.1f);
    ExpectVectorNear(paused->GetPosition(), pausedAt, 0.0f);
    ExpectVectorNear(paused->GetHeading(), pausedHeading, 0.0f);
    EXPECT_NEAR(paused->GetPauseTime(), 0.05f, 1e-6f);
    EXPECT_NE(flying->GetPosition(), flyingAt);
    flock.Update(0.1f); // the pause runs out: it flies again and the pause stays at 0
    EXPECT_NE(paused->GetPosition(), pausedAt);
    EXPECT_EQ(paused->GetPauseTime(), 0.0f);
}

TEST_F(BoidsTest, MatrixIsScaleThenHeadingFrameThenPositionAndClearsTheStaticMark)
{
    Boids& flock = MakeFlock(1);
    Boid* boid = flock.GetBoid(0);
    // The child stands for a part attached to the bat. Moving the parent moves it as well, so the
    // static mark has to be cleared on both.
    GeomObject* child = new GeomObject("BatWing");
    boid->GetMovedObject()->AddChild(child);
    m_Scene->AddObject(child);
    boid->GetMovedObject()->SetStatic(true);
    child->SetStatic(true);
    boid->SetScale(2.0f);
    boid->SetPosition(D3DXVECTOR3(5.0f, 6.0f, 7.0f));
    boid->SetHeading(D3DXVECTOR3(1.0f, 0.0f, 0.0f));
    // Called directly, without Update, so no steering or movement changes the hand-set position
    // and heading before the matrix is compared.
    boid->UpdateMatrix();
    // Model x turns into the side (0, -1, 0), y into the heading, z stays up; rows are scaled by 2.
    const D3DXMATRIX expected(0, -2, 0, 0, 2, 0, 0, 0, 0, 0, 2, 0, 5, 6, 7, 1);
    const D3DXMATRIX& m = boid->GetMovedObject()->GetLocalMatrix();
    // Indexing runs row by row, so the translation sits in elements 12 to 14.
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(m[i], expected[i], 1e-5f) << i;
    EXPECT_FALSE(boid->GetMovedObject()->IsStatic());
    EXPECT_FALSE(child->IsStatic());
}

// The noise is added to the matrix translation and each axis has its own scale. The y scale of 0
// must leave y exactly at 20, while x may stray by 2 and z by 3, with one percent of leeway on
// each bound.
TEST_F(BoidsTest, NoiseWobblesTheDrawnPositionWithinItsScaleOnly)
{
    Boids& flock = MakeFlock(1);
    Boid* boid = flock.GetBoid(0);
    boid->SetPosition(D3DXVECTOR3(10.0f, 20.0f, 30.0f));
    flock.SetNoiseScaleAll(2.0f, 0.0f, 3.0f);
    flock.SetNoiseFrequencyAll(0.37f, 0.37f, 0.37f);
    flock.EnableNoiseAll(true);
    boid->UpdateMatrix();
    const D3DXMATRIX& m = boid->GetMovedObject()->GetLocalMatrix();
    EXPECT_LE(std::fabs(m._41 - 10.0f), 2.0f * 1.01f);
    EXPECT_FLOAT_EQ(m._42, 20.0f);
    EXPECT_LE(std::fabs(m._43 - 30.0f), 3.0f * 1.01f);
    EXPECT_TRUE(m._41 != 10.0f || m._43 != 30.0f); // the clock starts at a random time, rarely a lattice point
    ExpectVectorNear(boid->GetPosition(), D3DXVECTOR3(10.0f, 20.0f, 30.0f), 0.0f); // the wobble is drawn only
}

// With all boids on one spot no rule finds a direction: separation has zero distances, cohesion
// has the centre on the boid itself, and the opposed headings cancel in the alignment. Normalising
// any of these zero vectors without a check could bring in NaN.
TEST_F(BoidsTest, CoincidentBoidsNeverProduceNaN)
{
    Boids& flock = MakeFlock(4);
    flock.SetCenterOfMassFactorAll(1.0f);
    flock.SetCollisionFactorAll(2.0f);
    flock.SetFlockDirectionFactorAll(1.0f);
    flock.SetAreaDimensionsFactorAll(4.0f);
    flock.SetAreaDimension(100.0f, 100.0f, 100.0f);
    for (int i = 0; i < flock.GetBoidCount(); ++i) {
        flock.GetBoid(i)->SetPosition(D3DXVECTOR3(3.0f, 3.0f, 3.0f));
        flock.GetBoid(i)->SetHeading(D3DXVECTOR3(i % 2 ? 1.0f : -1.0f, 0.0f, 0.0f)); // half each way
    }
    flock.UpdateCentre(); // all on the flock centre too: the cohesion rule has no direction either
    for (int step = 0; step < 200; ++step) {
        flock.Update(0.05f);
        for (int i = 0; i < flock.GetBoidCount(); ++i) {
            ASSERT_TRUE(IsFinite(flock.GetBoid(i)->GetPosition())) << "step " << step << " boid " << i;
            // The length check catches what the finite check cannot: a heading collapsed to zero
            // is finite but has no direction left.
            ASSERT_NEAR(D3DXVec3Length(&flock.GetBoid(i)->GetHeading()), 1.0f, 1e-4f);
        }
        ASSERT_TRUE(IsFinite(flock.GetCentre()));
    }
}

TEST_F(BoidsTest, FlockStaysNearItsAreaWithTheShippedValues)
{
    // A fixed seed makes headings and places repeat from run to run, so the bounds below do not
    // pass or fail by chance.
    std::srand(99);
    Boids& flock = MakeFlock(10);
    flock.SetAreaPosition(-100.0f, 400.0f, 290.0f);
    flock.SetAreaDimension(600.0f, 400.0f, 110.0f);
    // MakeFlock placed the boids in the default area around the origin, so they are placed again
    // inside the area just set.
    for (int i = 0; i < flock.GetBoidCount(); ++i) flock.GetBoid(i)->SetPosition(flock.GetRandomPointInArea());
    flock.SetCenterOfMassFactorAll(1.0f);
    flock.SetCollisionFactorAll(2.0f);
    flock.SetCollisionCheckRadiusAll(70.0f);
    flock.SetAreaDimensionsFactorAll(4.0f);
    flock.SetFlockDirectionCheckRadiusAll(20.0f);
    flock.SetZAxisMovementFactorAll(0.98f);
    flock.SetSpeedAll(40.0f);
    for (int step = 0; step < 2000; ++step) flock.Update(0.04f); // 80 s at 25 frames a second
    for (int i = 0; i < flock.GetBoidCount(); ++i) {
        const D3DXVECTOR3 offset = flock.GetBoid(i)->GetPosition() - flock.GetAreaPosition();
        SCOPED_TRACE(i);
        // Half the area's size on each axis plus a margin of 100. The area rule only turns a boid
        // that is already outside, so it overshoots while it comes round; at a speed of 40 the
        // margin is 2.5 seconds of straight flight.
        EXPECT_LT(std::fabs(offset.x), 300.0f + 100.0f);
        EXPECT_LT(std::fabs(offset.y), 200.0f + 100.0f);
        EXPECT_LT(std::fabs(offset.z), 55.0f + 100.0f);
    }
}

// The frame update against a twin flock (same seed, same set-up) stepped by hand with the expected steps.
TEST_F(BoidsTest, FrameUpdateSplitsLongFramesIntoBoundedSteps)
{
    struct Case {
        bool smoothed;
        float maxDelta;
        int maxUpdates;
        float frameTime;
        // The step lengths expected after the measuring step, in order. Together they add up to
        // the frame time.
        std::vector<float> steps;
    };
    // The number of steps follows from frame time and delta. 1.0 at a delta of 0.3 gives three
    // whole steps and a rest of about 0.1, written as a subtraction to follow the float rounding.
    // 1.0 at 0.1 would need ten steps, but with five allowed the frame is divided evenly into 0.2
    // each, so no time is lost.
    const Case cases[] = {
            {false, 0.1f, 10, 1.0f, {1.0f}},                             // not smoothed: one step
            {true, 0.5f, 10, 0.4f, {0.4f}},                              // short frame: one step
            {true, 0.3f, 10, 1.0f, {0.3f, 0.3f, 0.3f, 1.0f - 3 * 0.3f}}, // whole deltas, then the rest
            {true, 0.1f, 5, 1.0f, {0.2f, 0.2f, 0.2f, 0.2f, 0.2f}},       // ten deltas, five allowed: fifths
            {true, 0.1f, 0, 1.0f, {1.0f}},                               // 0 updates stores 1
            {true, 0.0f, 4, 1.0f, {0.25f, 0.25f, 0.25f, 0.25f}},         // no usable delta: the most steps allowed
    };
    // Applied to both flocks so that they differ only in how they are stepped. Positions are set
    // outright, for example (60, 48, -40) for boid 4, while the headings still come from the
    // random draws.
    auto setUp = [](Boids& flock) {
        flock.SetAreaDimension(100.0f, 100.0f, 100.0f);
        flock.SetCenterOfMassFactorAll(1.0f);
        flock.SetCollisionFactorAll(2.0f);
        flock.SetAreaDimensionsFactorAll(4.0f);
        flock.SetFlockDirectionFactorAll(1.0f);
        flock.SetZAxisMovementFactorAll(0.9f);
        for (int i = 0; i < flock.GetBoidCount(); ++i)
            flock.GetBoid(i)->SetPosition(D3DXVECTOR3(float(i * 15), float(i * i * 3), float(40 - i * 20)));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
                testing::Message() << "delta " << c.maxDelta << ", max " << c.maxUpdates << ", frame " << c.frameTime);
        // Seeded before each of the two flocks, so both draw the same headings. Any other use of
        // rand between a seed and its MakeFlock would make the twins differ.
        std::srand(7);
        Boids& flock = MakeFlock(5);
        setUp(flock);
        flock.SetUsageSmoothedUpdate(c.smoothed);
        flock.SetMaxUpdates(c.maxUpdates);
        flock.SetMaxUpdateDelta(c.maxDelta);
        EXPECT_TRUE(flock.IsMeasurePending());
        // The flock is moved out because the next MakeFlock would destroy it. From here on both
        // flocks drive the same scene objects, which is why the comparison reads the positions and
        // headings of the boids and not the matrices.
        std::unique_ptr<Boids> flockUnderTest = std::move(m_Flock);

        std::srand(7);
        Boids& twin = MakeFlock(5);
        setUp(twin);
        // The first UpdateSmoothed after a boid was added runs an extra step of 0 to time it. The
        // twin takes the same step so that both go through the same sequence.
        twin.Update(0.0f); // the measuring step
        for (float step : c.steps) twin.Update(step);

        m_Clock.m_dFrameTime = c.frameTime;
        flockUnderTest->UpdateSmoothed();
        EXPECT_FALSE(flockUnderTest->IsMeasurePending());
        // The measurement may raise the delta but never lowers it below the value that was set.
        EXPECT_GE(flockUnderTest->GetMaxUpdateDelta(), c.maxDelta);
        for (int i = 0; i < twin.GetBoidCount(); ++i) {
            ExpectVectorNear(flockUnderTest->GetBoid(i)->GetPosition(), twin.GetBoid(i)->GetPosition(), 1e-3f);
            ExpectVectorNear(flockUnderTest->GetBoid(i)->GetHeading(), twin.GetBoid(i)->GetHeading(), 1e-5f);
        }
    }
}

TEST_F(BoidsTest, MeasuringRaisesTheMaximumDeltaToTwiceTheMeasuredCost)
{
    Boids& flock = MakeFlock(3);
    // Starting from 0, the measured cost alone decides the new delta. The comparison below also
    // holds if the clock was too coarse and measured 0.
    flock.SetMaxUpdateDelta(0.0f);
    flock.UpdateSmoothed();
    EXPECT_GE(flock.GetMeasuredUpdateDuration(), 0.0f);
    EXPECT_FLOAT_EQ(flock.GetMaxUpdateDelta(), 2.0f * flock.GetMeasuredUpdateDuration());
    EXPECT_FALSE(flock.IsMeasurePending());
    flock.AddBoid("Bat01", "Bat02"); // every new boid asks for a new measurement
    EXPECT_TRUE(flock.IsMeasurePending());
}

// The speed of 40 and the collision radius of 70 differ from the defaults of 100, so a boid that a
// setter skipped would still show its old value.
TEST_F(BoidsTest, SettersForAllReachEveryBoid)
{
    Boids& flock = MakeFlock(3);
    flock.SetSpeedAll(40.0f);
    flock.SetScaleAll(0.6f);
    flock.SetCollisionCheckRadiusAll(70.0f);
    flock.SetFlockDirectionCheckRadiusAll(20.0f);
    flock.SetObstacleCheckDistanceAll(1.0f);
    for (int i = 0; i < flock.GetBoidCount(); ++i) {
        const Boid* b = flock.GetBoid(i);
        EXPECT_FLOAT_EQ(b->GetSpeed(), 40.0f);
        EXPECT_FLOAT_EQ(b->GetScale(), 0.6f);
        EXPECT_FLOAT_EQ(b->GetCollisionCheckRadius(), 70.0f);
        EXPECT_FLOAT_EQ(b->GetFlockDirectionCheckRadius(), 20.0f);
        EXPECT_FLOAT_EQ(b->GetObstacleCheckDistance(), 1.0f);
    }
}

} // namespace
