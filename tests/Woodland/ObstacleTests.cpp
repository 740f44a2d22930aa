// The cylinder obstacle: distance, containment, course and side tests in the ground plane, following its object,
// the messages for a missing object, and a boid heading for a trunk that turns away in time.
#include "Boids/Boids.h"
#include "Boids/Obstacle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "LogCapture.h"
#include "Scene/GeomObject.h"
#include "Scene/Scene.h"

namespace {

class ObstacleFrameClock : public CTimer {
public:
    double GetTime() override { return 0.0; }
};

// A trunk of radius 10 and height 50 standing at (100, 200, 5).
class CylinderTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_Scene.reset(new Scene(nullptr));
        m_pTrunk = new GeomObject("Trunk01");
        Place(100.0f, 200.0f, 5.0f);
        m_Scene->AddObject(m_pTrunk);
        m_Cylinder.reset(new CylinderObstacle(m_pTrunk, 50.0f, 10.0f));
    }

    void Place(float x, float y, float z)
    {
        D3DXMATRIX m;
        D3DXMatrixTranslation(&m, x, y, z);
        m_pTrunk->SetWorldMatrix(m);
    }

    std::unique_ptr<Scene> m_Scene;
    GeomObject* m_pTrunk = nullptr;
    std::unique_ptr<CylinderObstacle> m_Cylinder;
};

TEST_F(CylinderTest, DistanceAndContainmentIgnoreHeight)
{
    struct {
        D3DXVECTOR3 point;
        float distance;
        bool inside;
    } cases[] = {
            {{130.0f, 240.0f, 5.0f}, 40.0f, false}, // 30-40-50 triangle
            {{130.0f, 240.0f, 900.0f}, 40.0f, false}, {{104.0f, 197.0f, -50.0f}, -5.0f, true},
            {{110.0f, 200.0f, 5.0f}, 0.0f, false},   // on the surface: not inside
            {{100.0f, 200.0f, 30.0f}, -10.0f, true}, // on the axis
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << ", " << c.point.y << ", " << c.point.z);
        EXPECT_NEAR(m_Cylinder->GetDistance(c.point), c.distance, 1e-4f);
        EXPECT_EQ(m_Cylinder->Contains(c.point), c.inside);
    }
}

TEST_F(CylinderTest, CourseTestUsesTheConeThatTheRadiusSpans)
{
    const D3DXVECTOR3 from(100.0f, 100.0f, 0.0f); // 100 below the axis along y: the cone's half angle is atan(0.1)
    const float half = std::atan(0.1f);
    struct {
        float angle; // from +y, in the ground plane
        float climb;
        bool onCourse;
    } cases[] = {
            {0.0f, 0.0f, true},
            {half * 0.98f, 0.0f, true},
            {half * 1.02f, 0.0f, false},
            {-half * 0.98f, 0.0f, true},
            {0.0f, 5.0f, true}, // climbing does not matter, only the ground-plane part
            {3.14159f, 0.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.angle << ", climb " << c.climb);
        EXPECT_EQ(m_Cylinder->IsOnCourse(from, D3DXVECTOR3(std::sin(c.angle), std::cos(c.angle), c.climb)), c.onCourse);
    }
    EXPECT_TRUE(m_Cylinder->IsOnCourse(D3DXVECTOR3(100.0f, 200.0f, 0.0f), D3DXVECTOR3(1.0f, 0.0f, 0.0f)));
    EXPECT_FALSE(m_Cylinder->IsOnCourse(from, D3DXVECTOR3(0.0f, 0.0f, 1.0f)));
}

TEST_F(CylinderTest, AvoidDirectionPointsToTheSideAwayFromTheAxis)
{
    struct {
        D3DXVECTOR3 point;
        D3DXVECTOR3 heading;
        D3DXVECTOR3 expected;
    } cases[] = {
            // Flying along +y, the trunk to the right (+x): turn left (-x).
            {{90.0f, 150.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}},
            // The trunk to the left: turn right.
            {{110.0f, 150.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}},
            // A climbing heading gives the same sideways direction, made unit.
            {{110.0f, 150.0f, 0.0f}, {0.0f, 2.0f, 7.0f}, {1.0f, 0.0f, 0.0f}},
            // Straight at the axis: a side is still chosen.
            {{100.0f, 150.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}},
            // On the axis itself: a side, no NaN.
            {{100.0f, 200.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}},
            // A straight climb has no side: the zero vector.
            {{90.0f, 150.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << ", " << c.point.y << " heading " << c.heading.x << ", "
                                        << c.heading.y << ", " << c.heading.z);
        D3DXVECTOR3 out;
        m_Cylinder->GetAvoidDirection(&out, c.point, c.heading);
        EXPECT_NEAR(out.x, c.expected.x, 1e-5f);
        EXPECT_NEAR(out.y, c.expected.y, 1e-5f);
        EXPECT_NEAR(out.z, c.expected.z, 1e-5f);
    }
}

TEST_F(CylinderTest, FollowsItsObjectAndTakesItsSizeFromTheBounds)
{
    Place(0.0f, 0.0f, 0.0f);
    EXPECT_NEAR(m_Cylinder->GetDistance(D3DXVECTOR3(30.0f, 0.0f, 0.0f)), 20.0f, 1e-5f);
    EXPECT_EQ(m_Cylinder->GetPosition(), D3DXVECTOR3(0.0f, 0.0f, 0.0f));

    std::unique_ptr<CylinderObstacle> fromBounds(CylinderObstacle::Create(m_Scene.get(), "Trunk01"));
    ASSERT_NE(fromBounds, nullptr);
    D3DXVECTOR3 lo, hi;
    m_pTrunk->GetWorldBoundsMin(&lo, false);
    m_pTrunk->GetWorldBoundsMax(&hi, false);
    EXPECT_FLOAT_EQ(fromBounds->GetHeight(), hi.z - lo.z);
    EXPECT_FLOAT_EQ(fromBounds->GetRadius(), (hi.y - lo.y) / 2.0f);
    EXPECT_TRUE(fromBounds->IsEnabled());
}

TEST_F(CylinderTest, MissingObjectsAreLoggedAndNothingIsAdded)
{
    TestSupport::LogCapture log;
    EXPECT_EQ(CylinderObstacle::Create(m_Scene.get(), "NoTree"), nullptr);
    ObstacleFrameClock clock;
    Boids flock(m_Scene.get(), &clock);
    flock.AddCylinderObstacle("NoTree");
    EXPECT_EQ(flock.GetObstacleCount(), 0);
    EXPECT_EQ(log.Count("Error trying to add null as cylinder obstacle. No object with name \"NoTree\""), 2u);
    flock.AddCylinderObstacle("Trunk01");
    EXPECT_EQ(flock.GetObstacleCount(), 1);
    EXPECT_NE(flock.GetObstacle(0), nullptr);
    EXPECT_EQ(flock.GetObstacle(1), nullptr);
    EXPECT_EQ(flock.GetObstacle(-1), nullptr);
}

// A lone boid flies straight at the trunk; with avoidance on it never enters, with it off it flies through.
TEST_F(CylinderTest, BoidTurnsAwayFromATrunkAhead)
{
    m_Scene->AddObject(new GeomObject("Bat"));
    for (float correction : {0.0f, 6.0f}) {
        SCOPED_TRACE(correction);
        ObstacleFrameClock clock;
        Boids flock(m_Scene.get(), &clock);
        flock.SetAreaDimension(1e6f, 1e6f, 1e6f);
        flock.AddObstacle(std::unique_ptr<IObstacle>(new CylinderObstacle(m_pTrunk, 50.0f, 10.0f)));
        Boid* boid = flock.AddBoid("Bat", "Bat");
        ASSERT_NE(boid, nullptr);
        boid->SetCenterOfMassFactor(0.0f);
        boid->SetZAxisMovementFactor(1.0f);
        boid->SetObstacleCorrectionFactor(correction);
        boid->SetObstacleCheckDistance(40.0f);
        boid->SetSpeed(20.0f);
        boid->SetPosition(D3DXVECTOR3(101.0f, 120.0f, 5.0f));
        boid->SetHeading(D3DXVECTOR3(0.0f, 1.0f, 0.0f));
        bool entered = false;
        for (int step = 0; step < 200; ++step) {
            flock.Update(0.05f);
            entered = entered || flock.GetObstacle(0)->Contains(boid->GetPosition());
            ASSERT_TRUE(std::isfinite(boid->GetPosition().x));
        }
        EXPECT_EQ(entered, correction == 0.0f);
    }
}

// On the axis the side and push directions have no length; the boid must still fly on with a unit heading.
TEST(Obstacle, BoidOnTheAxisStaysFinite)
{
    std::unique_ptr<Scene> scene(new Scene(nullptr));
    scene->AddObject(new GeomObject("Trunk"));
    scene->AddObject(new GeomObject("Bat"));
    ObstacleFrameClock clock;
    Boids flock(scene.get(), &clock);
    flock.AddObstacle(std::unique_ptr<IObstacle>(new CylinderObstacle(scene->GetGeomObject("Trunk"), 50.0f, 10.0f)));
    Boid* boid = flock.AddBoid("Bat", "Bat");
    boid->SetPosition(D3DXVECTOR3(0.0f, 0.0f, 0.0f)); // exactly on the trunk's position
    boid->SetHeading(D3DXVECTOR3(0.0f, 1.0f, 0.0f));
    for (int step = 0; step < 20; ++step) {
        flock.Update(0.05f);
        const D3DXVECTOR3& p = boid->GetPosition();
        const D3DXVECTOR3& h = boid->GetHeading();
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << step;
        ASSERT_NEAR(D3DXVec3Length(&h), 1.0f, 1e-4f) << step;
    }
    EXPECT_FALSE(flock.GetObstacle(0)->Contains(boid->GetPosition()));
}

} // namespace
