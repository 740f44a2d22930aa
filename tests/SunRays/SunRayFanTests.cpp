// The ray fan round the sun: its pieces leave the scene, it turns at the tuned speed, its pieces are shortened in
// the tuned arc, its values are kept sane, and without its dummy it does nothing rather than crash.
#include "RayScene.h"

#include "SunRays/SunRay.h"

#include "Scene/GeomObject.h"
#include "Utils/TuningControl/TuningControl.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using RayTest::RaySceneTest;

constexpr float kPi = 3.14159274f;

float Radians(float degrees)
{
    return degrees * kPi / 180.0f;
}

TEST(SunRayFan, WithoutItsDummyItDoesNothing)
{
    TuningControl tuning;
    ASSERT_TRUE(tuning.LoadFromResource());
    SunRay fan;
    fan.CreateRayMeshes(nullptr);
    fan.RegisterTuningValues(&tuning);
    const float angle = fan.GetAngle();
    fan.Update(1.0f);
    fan.Render();
    EXPECT_EQ(fan.GetDummy(), nullptr);
    EXPECT_EQ(fan.GetPieceCount(), 0);
    EXPECT_FLOAT_EQ(fan.GetAngle(), angle);
    // The values are read with the fan's number all the same.
    EXPECT_FLOAT_EQ(*tuning.GetValuePtr("Rays.1.RotationSpeed"), 10.0f);
}

TEST(SunRayFan, PiecesInTheArcAreShortened)
{
    TuningControl tuning;
    ASSERT_TRUE(tuning.LoadFromResource());
    SunRay fan;
    fan.CreateRayMeshes(nullptr);
    fan.RegisterTuningValues(&tuning); // the player's: 0.1 at 245 degrees, arcs of 160 and 100 degrees
    struct Case {
        float heading;
        float scale;
    };
    const Case cases[] = {{245.0f, 0.1f}, {275.0f, 0.1f}, {180.0f, 0.55f}, {310.0f, 0.55f}, {325.0f, 1.0f},
            {90.0f, 1.0f}, {5.0f, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading);
        EXPECT_NEAR(fan.ScaleForHeading(Radians(c.heading)), c.scale, 1e-4f);
    }
}

TEST(SunRayFan, TheInnerArcStaysShorterThanTheOuterOne)
{
    TuningControl tuning;
    *tuning.GetValuePtr("Rays.1.ScaleArcLength") = 90.0f;
    *tuning.GetValuePtr("Rays.1.MinScaleArcLength") = 90.0f;
    SunRay fan;
    fan.CreateRayMeshes(nullptr);
    fan.RegisterTuningValues(&tuning);
    EXPECT_NEAR(fan.GetMinScaleArcLength(), fan.GetScaleArcLength() - 0.001f, 1e-6f);
    // At the inner arc's edge the ramp divides by its small width, not by zero.
    EXPECT_TRUE(std::isfinite(fan.ScaleForHeading(fan.GetScaleArcLength() / 2.0f - 0.0004f + Radians(245.0f))));
}

class SunRayFanScene : public RaySceneTest {
protected:
    void SetUp() override
    {
        RaySceneTest::SetUp();
        if (IsSkipped()) return;
        Load(RayTest::RayScene());
    }
};

TEST_F(SunRayFanScene, ThePiecesLeaveTheSceneAndOnlyTheFanDrawsThem)
{
    SunRay fan;
    fan.CreateRayMeshes(scene.get());
    EXPECT_EQ(fan.GetRayIndex(), 1);
    ASSERT_NE(fan.GetDummy(), nullptr);
    EXPECT_EQ(fan.GetDummy()->GetName(), "Dummy_Sunray01");
    ASSERT_EQ(fan.GetPieceCount(), 3);
    for (int j = 0; j < 3; ++j) {
        const std::string name = "Sunray01_0" + std::to_string(j + 1);
        EXPECT_EQ(fan.GetPiece(j).pObject->GetName(), name);
        EXPECT_EQ(scene->GetGeomObject(name), nullptr);
        // Still in the tree under the dummy.
        EXPECT_EQ(fan.GetPiece(j).pObject->GetParent(), fan.GetDummy());
    }
}

TEST_F(SunRayFanScene, TheFanTurnsAtTheTunedSpeedAndItsPiecesTakeTheirLength)
{
    TuningControl tuning;
    *tuning.GetValue("Rays.1.RotationSpeed", 0.0f) = 90.0f;
    *tuning.GetValue("Rays.1.Noise.NoiseStr", 0.0f) = 0.0f;
    SunRay fan;
    fan.CreateRayMeshes(scene.get());
    fan.RegisterTuningValues(&tuning);
    EXPECT_FLOAT_EQ(fan.GetRotationSpeed(), kPi / 2.0f);
    scene->GetRoot()->UpdateHierarchy();
    const float before = fan.GetAngle();
    fan.Update(0.5f);
    // The starting angle is random and may lie beyond a whole turn; the turn is taken modulo 2 pi.
    float turned = std::fmod(fan.GetAngle() - before, 2.0f * kPi);
    if (turned < 0.0f) turned += 2.0f * kPi;
    EXPECT_NEAR(turned, kPi / 4.0f, 1e-4f);

    // The dummy's local matrix is the turn about Y times the place it was found at.
    D3DXMATRIX turn, base, expected;
    D3DXMatrixRotationY(&turn, fan.GetAngle());
    D3DXMatrixTranslation(&base, 0.0f, 0.0f, 50.0f);
    expected = turn * base;
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(fan.GetDummy()->GetLocalMatrix()[i], expected[i], 1e-4f);

    // Each piece is stretched along its Z axis by the scale of its heading.
    for (int j = 0; j < fan.GetPieceCount(); ++j) {
        SCOPED_TRACE(j);
        const SunRayPiece& piece = fan.GetPiece(j);
        const D3DXMATRIX m = fan.GetDummy()->GetWorldMatrix() * piece.base;
        const float c = std::acos(std::fmax(-1.0f, std::fmin(1.0f, m._31)));
        const float heading = m._33 > 0.0f ? c : 2.0f * kPi - c;
        D3DXMATRIX stretch;
        D3DXMatrixScaling(&stretch, 1.0f, 1.0f, fan.ScaleForHeading(heading));
        const D3DXMATRIX local = stretch * piece.base;
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(piece.pObject->GetLocalMatrix()[i], local[i], 1e-4f);
    }
    fan.Render();
}

TEST_F(SunRayFanScene, ANoisyFanStaysFinite)
{
    TuningControl tuning;
    ASSERT_TRUE(tuning.LoadFromResource());
    SunRay fan;
    fan.CreateRayMeshes(scene.get());
    fan.RegisterTuningValues(&tuning);
    for (int frame = 0; frame < 50; ++frame) fan.Update(0.1f);
    for (int j = 0; j < fan.GetPieceCount(); ++j)
        for (int i = 0; i < 16; ++i) EXPECT_TRUE(std::isfinite(fan.GetPiece(j).pObject->GetLocalMatrix()[i]));
}

} // namespace
