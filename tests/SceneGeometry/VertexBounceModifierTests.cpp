// The vertex-bounce modifier: weights by distance from the origin, swings that
// stay within each vertex's weighted reach and turn back on both sides of the
// rest position, axes without an amplitude left alone.
#include "Scene/VertexBounceModifier.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "MeshRecords.h"
#include "Scene/GeomObject.h"
#include "Scene/Mesh.h"

using namespace MeshRecords;

namespace {

// The global timer is shared by the whole process, so the fixture sets its time and step before
// each test and puts the step back afterwards.
class VertexBounceModifierTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetTimerTestingMode();
        GetGlobalTimer()->SetTime(0.0f);
        GetGlobalTimer()->SetSpeed(0.05f); // a frame step of 50 ms
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        // Corners at distances 1 (0, 1, 0) up to 5 (3, 4, 0) from the origin.
        object.reset(new GeomObject(ObjectRecord("Jelly", identity, {{Quad(0, 1, 3, 4, 0.0f)}}), nullptr));
        // Taken before any modifier runs. Later offsets are measured from here, since applying a
        // modifier changes the object's own positions.
        rest = Positions();
    }
    void TearDown() override { GetGlobalTimer()->SetSpeed(0.01f); }

    std::vector<D3DXVECTOR3> Positions() const { return VertexPositions(*object); }

    std::unique_ptr<GeomObject> object;
    std::vector<D3DXVECTOR3> rest;
};

} // namespace

TEST_F(VertexBounceModifierTest, VerticesSwingWithinTheirWeightedReachOnBothSides)
{
    // A fixed seed makes swings drawn from the C random generator repeat, so a failing bound fails
    // again on the next run.
    std::srand(3);
    VertexBounceModifier bounce(D3DXVECTOR3(0.5f, 0.0f, 2.0f), 0.001f, 0.004f);
    EXPECT_EQ("Undefined", bounce.GetName());
    EXPECT_TRUE(bounce.GetAxis(0).enabled);
    EXPECT_FALSE(bounce.GetAxis(1).enabled) << "no amplitude, no bounce";
    EXPECT_EQ(0.0f, bounce.GetAxis(2).amplitudeMin);
    EXPECT_EQ(2.0f, bounce.GetAxis(2).amplitudeMax);

    std::vector<float> lowest(rest.size(), 0.0f), highest(rest.size(), 0.0f);
    for (int frame = 0; frame < 400; ++frame) {
        GetGlobalTimer()->Update();
        // Runs after the timer's update, so each application sees a new 50 ms step; 400 of them
        // make 20 s.
        bounce.Apply(object.get());
        const std::vector<D3DXVECTOR3> now = Positions();
        ASSERT_EQ(rest.size(), now.size());
        for (size_t i = 0; i < now.size(); ++i) {
            SCOPED_TRACE(i);
            const float weight = bounce.GetWeight(0, i);
            // The weight scales the reach. The corner at distance 5 has weight 1 and may move 0.5
            // in x and 2 in z; the one at distance 1 has weight 0.2 and may move 0.1 and 0.4.
            EXPECT_LE(std::fabs(now[i].x - rest[i].x), 0.5f * weight + 1e-5f);
            EXPECT_EQ(rest[i].y, now[i].y) << "the disabled axis stays at rest";
            EXPECT_LE(std::fabs(now[i].z - rest[i].z), 2.0f * weight + 1e-5f);
            // Both extremes start at 0, the rest position, so they pass the later checks only if
            // the vertex really went to both sides.
            lowest[i] = std::min(lowest[i], now[i].z - rest[i].z);
            highest[i] = std::max(highest[i], now[i].z - rest[i].z);
        }
    }
    EXPECT_TRUE(object->GetMesh(0)->GetVertexBufferUsage() & D3DUSAGE_DYNAMIC) << "the range was made writable";
    for (size_t i = 0; i < rest.size(); ++i) {
        SCOPED_TRACE(i);
        const float distance = D3DXVec3Length(&rest[i]);
        // The farthest corner sets the scale: distance 5 gives weight 1, distance 1 gives 0.2.
        EXPECT_NEAR(distance / 5.0f, bounce.GetWeight(0, i), 1e-5f);
        // 20 s of swings at 1 to 4 units a second (times the weight): both sides are reached.
        EXPECT_LT(lowest[i], -0.05f * bounce.GetWeight(0, i));
        EXPECT_GT(highest[i], 0.05f * bounce.GetWeight(0, i));
    }
}

TEST_F(VertexBounceModifierTest, ObjectsWithoutMeshesAndPlainObjectsAreLeftAlone)
{
    VertexBounceModifier bounce(D3DXVECTOR3(1.0f, 1.0f, 1.0f), 0.001f, 0.002f);
    Object plain(std::string("Plain"));
    // Apply accepts any object, so it has to cope with one that has no geometry, and with null.
    // Getting through both calls is the check.
    bounce.Apply(&plain);
    bounce.Apply(nullptr);
    GeomObject empty("Empty");
    VertexBounceModifier other(D3DXVECTOR3(1.0f, 1.0f, 1.0f), 0.001f, 0.002f);
    GetGlobalTimer()->Update();
    other.Apply(&empty);
    // With no mesh there are no weights, and asking for the first one answers 0.
    EXPECT_EQ(0.0f, other.GetWeight(0, 0));
}
