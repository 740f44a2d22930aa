// The vertex-noise modifier: no displacement until it is given an amplitude,
// the noise formula over the first-seen shape, distance weights, the camera
// fade, and objects it leaves alone.
#include "Scene/MaxNoiseModifier.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "MeshRecords.h"
#include "Scene/Camera.h"
#include "Scene/GeomObject.h"
#include "Scene/Mesh.h"
#include "Scene/PerlinNoise.h"

using namespace MeshRecords;

namespace {

class MaxNoiseModifierTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The clock is put in testing mode and at zero before its step is chosen, so each Update
        // adds a known 0.25 s.
        SetTimerTestingMode();
        GetGlobalTimer()->SetTime(0.0f);
        GetGlobalTimer()->SetSpeed(0.25f); // a frame step of 0.25 s
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        object.reset(new GeomObject(ObjectRecord("Blob", identity, {{Quad(-2, -1, 2, 3, 0.5f)}}), nullptr));
        object->UpdateWorldMatrix(identity);
        // Taken before any modifier has touched the object: the shape all later displacements are
        // measured from.
        rest = Positions();
    }
    void TearDown() override
    {
        // The clock and the current camera are shared beyond this fixture. Without the reset the
        // next test would inherit the long step, or a pointer to a camera that was local to a test
        // body.
        GetGlobalTimer()->SetSpeed(0.01f);
        Object::SetCurrentCamera(nullptr);
    }

    // One frame of the global clock, then the modifier.
    void Frame(MaxNoiseModifier& modifier)
    {
        // The clock must move first: a second Apply within the same frame changes nothing.
        GetGlobalTimer()->Update();
        modifier.Apply(object.get());
    }

    std::vector<D3DXVECTOR3> Positions() const { return VertexPositions(*object); }

    std::unique_ptr<GeomObject> object;
    std::vector<D3DXVECTOR3> rest;
};

void ExpectPositionsNear(const std::vector<D3DXVECTOR3>& expected, const std::vector<D3DXVECTOR3>& actual)
{
    // A fatal failure leaves only this helper, but it does so before the loop can index past the
    // shorter list.
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(expected[i].x, actual[i].x, 1e-5f);
        EXPECT_NEAR(expected[i].y, actual[i].y, 1e-5f);
        EXPECT_NEAR(expected[i].z, actual[i].z, 1e-5f);
    }
}

} // namespace

TEST_F(MaxNoiseModifierTest, WithoutAnAmplitudeNothingMoves)
{
    MaxNoiseModifier modifier;
    EXPECT_EQ("Undefined", modifier.GetName());
    EXPECT_EQ(D3DXVECTOR3(0, 0, 0), modifier.GetAmplitude());
    for (int i = 0; i < 3; ++i) Frame(modifier);
    EXPECT_TRUE(modifier.IsPrepared());
    // Shows that the modifier did update, so the unmoved vertices below come from the zero
    // amplitude and not from a skipped frame.
    EXPECT_GT(modifier.GetNoiseTime(), 0.0f) << "the noise ran";
    ExpectPositionsNear(rest, Positions());
    EXPECT_TRUE(object->GetMesh(0)->GetVertexBufferUsage() & D3DUSAGE_DYNAMIC) << "the range was made writable";
}

TEST_F(MaxNoiseModifierTest, EachVertexMovesByNoiseOverItsRestPosition)
{
    MaxNoiseModifier modifier;
    const D3DXVECTOR3 amplitude(0.5f, 2.0f, 3.0f);
    modifier.SetParameters(0.3f, 2.0f, 1.5f, amplitude, false);
    Frame(modifier);
    Frame(modifier);
    // Two frames of 0.25 s at speed 2, plus the offset.
    const float t = 2 * 0.25f * 2.0f + 1.5f;
    // Here t is 2 x 0.25 x 2 + 1.5 = 2.5.
    std::vector<D3DXVECTOR3> expected;
    for (const D3DXVECTOR3& r : rest) {
        const D3DXVECTOR3 q = r * 0.3f;
        // Each axis is displaced by noise over the other two rest coordinates, scaled by 0.3, with
        // time as the third noise input. x, for example, takes its noise from y and z.
        expected.push_back(D3DXVECTOR3(r.x + PerlinNoise(q.y, q.z, t) * amplitude.x,
                r.y + PerlinNoise(q.x, q.z, t) * amplitude.y, r.z + PerlinNoise(q.x, q.y, t) * amplitude.z));
    }
    ExpectPositionsNear(expected, Positions());
    // If the formula gave zero everywhere, a modifier that did nothing would pass the check above.
    bool moved = false;
    for (size_t i = 0; i < rest.size(); ++i) moved = moved || !(expected[i] == rest[i]);
    EXPECT_TRUE(moved) << "the case must move something";

    // No new frame: nothing changes; preparing again starts from the first-seen shape.
    modifier.Apply(object.get());
    ExpectPositionsNear(expected, Positions());
    modifier.SetWeighted(false);
    // With no amplitude the vertices must come back to rest. They would stay displaced if each
    // frame added to the last result or took the moved shape as its new base.
    modifier.SetAmplitude(D3DXVECTOR3(0, 0, 0));
    Frame(modifier);
    ExpectPositionsNear(rest, Positions());
}

TEST_F(MaxNoiseModifierTest, WeightsGrowWithTheSquareOfTheDistanceFromTheOrigin)
{
    MaxNoiseModifier modifier;
    modifier.SetWeighted(true);
    modifier.Prepare(object.get());
    float largest = 0.0f;
    // The farthest vertex sets the scale and so has weight 1; one at half that distance has 0.5 x
    // 0.5 = 0.25. The quad lies at z = 0.5, so the divisor can't be zero.
    for (const D3DXVECTOR3& r : rest) largest = std::max(largest, D3DXVec3Length(&r));
    for (size_t i = 0; i < rest.size(); ++i) {
        const float ratio = D3DXVec3Length(&rest[i]) / largest;
        EXPECT_NEAR(ratio * ratio, modifier.GetRestWeight(0, i), 1e-6f);
    }
    // The first argument picks the mesh and the object has just one, so 3 is out of range and
    // yields 0.
    EXPECT_EQ(0.0f, modifier.GetRestWeight(3, 0)) << "past the data";
}

TEST_F(MaxNoiseModifierTest, TheCameraFadeAndTheObjectKindGateTheUpdate)
{
    MaxNoiseModifier modifier;
    modifier.SetAmplitude(D3DXVECTOR3(5, 5, 5));
    // Full effect up to distance 10, none from 20 on, linear between them.
    modifier.SetDistanceFade(true, 10.0f, 20.0f);
    Frame(modifier);
    ExpectPositionsNear(rest, Positions()); // no active camera: no update

    Camera eye("Eye");
    Object::SetCurrentCamera(&eye);
    D3DXMATRIX at;
    // The object stands at the origin, so the camera is 25 away, past the far distance.
    D3DXMatrixTranslation(&at, 0, 0, 25);
    eye.SetWorldMatrix(at);
    Frame(modifier);
    ExpectPositionsNear(rest, Positions()); // beyond the far distance

    // At 15 the factor is (20 - 15) / (20 - 10) = 0.5.
    D3DXMatrixTranslation(&at, 0, 0, 15);
    eye.SetWorldMatrix(at);
    Frame(modifier);
    const std::vector<D3DXVECTOR3> half = Positions();
    // Read from the modifier, not computed from the frame count, so the check doesn't depend on
    // whether the two gated frames advanced the noise.
    const float t = modifier.GetNoiseTime();
    // The rest position goes in unscaled: no scale was set, and the default leaves coordinates as
    // they are.
    const D3DXVECTOR3 q = rest[0];
    EXPECT_NEAR(rest[0].x + PerlinNoise(q.y, q.z, t) * 5.0f * 0.5f, half[0].x, 1e-5f) << "halfway: half the effect";

    // A plain Object has no geometry to displace; Apply must accept it and leave its matrix as it
    // was.
    Object plain("Plain");
    const D3DXMATRIX before = plain.GetWorldMatrix();
    modifier.Apply(&plain);
    EXPECT_TRUE(before == plain.GetWorldMatrix());
}
