// Noise rotation, translation and scale and the constant-speed rotation on a plain
// scene object, driven by the testing clock.
#include "Scene/NoiseModifiers.h"
#include "Scene/Object.h"
#include "Scene/PerlinNoise.h"
#include "Scene/RotationModifier.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

constexpr float kModifierPi = 3.1415927f;

void ExpectModifierMatrixNear(const D3DXMATRIX& expected, const D3DXMATRIX& actual)
{
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(expected[i], actual[i], 1e-4f) << "element " << i;
}

class ModifierTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetTimerTestingMode();
        GetGlobalTimer()->SetTime(0.0f);
        object = std::make_unique<Object>("Rocking");
        D3DXMATRIX turn, move;
        D3DXMatrixRotationZ(&turn, 0.3f);
        D3DXMatrixTranslation(&move, 5, 6, 7);
        start = turn * move;
        object->SetWorldMatrix(start);
    }
    std::unique_ptr<Object> object;
    D3DXMATRIX start;
};

TEST_F(ModifierTest, NoiseRotationTurnsAboutTheObjectsOwnAxes)
{
    CNoiseRotation still;
    EXPECT_EQ("NoiseRotation", still.GetName());
    still.Apply(object.get()); // no axis enabled: all three turns are identities
    ExpectModifierMatrixNear(start, object->GetWorldMatrix());

    CNoiseRotation rocking;
    rocking.SetStrength(0.0f, 0.0f, 2.0f);
    rocking.SetStartOffset(0.4f);
    rocking.SetPositionScale(0.1f);
    GetGlobalTimer()->SetTime(1.0f);
    rocking.Apply(object.get());
    // z = PerlinNoise(t, scaled position x, scaled position y): the position is the world translation.
    const float angle = 2.0f * PerlinNoise(1.4f, 0.5f, 0.6f);
    ASSERT_NE(0.0f, angle);
    D3DXMATRIX turn;
    D3DXMatrixRotationZ(&turn, angle);
    ExpectModifierMatrixNear(turn * start, object->GetWorldMatrix());
    // The translation row stays where it was.
    EXPECT_NEAR(5.0f, object->GetWorldMatrix()._41, 1e-5f);
}

// Applied twice at one time and place (the scene's two walks a frame) a noise modifier may use the matrix it made the
// first time; applied at another time or place it turns and shifts by the noise of that time and place.
TEST_F(ModifierTest, NoiseModifiersFollowTheNoiseOfEachTimeAndPlace)
{
    CNoiseRotation rocking;
    rocking.SetStrength(0.5f, 1.0f, 2.0f);
    rocking.SetPositionScale(0.1f);
    CNoiseTranslation drifting;
    drifting.SetStrength(10.0f, 4.0f, 3.0f);
    const struct {
        const char* when;
        float seconds;
        float x; // the object's place along x
    } cases[] = {{"first", 1.0f, 5.0f}, {"again", 1.0f, 5.0f}, {"later", 1.5f, 5.0f}, {"moved", 1.5f, 8.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        GetGlobalTimer()->SetTime(c.seconds);
        D3DXMATRIX placed = start;
        placed._41 = c.x;
        object->SetWorldMatrix(placed);
        rocking.Apply(object.get());
        // The angles: x = noise(y, z, t), y = noise(x, t, z), z = noise(t, x, y) of the scaled place.
        const float px = 0.1f * c.x, py = 0.1f * 6.0f, pz = 0.1f * 7.0f, t = c.seconds;
        D3DXMATRIX rx, ry, rz;
        D3DXMatrixRotationX(&rx, 0.5f * PerlinNoise(py, pz, t));
        D3DXMatrixRotationY(&ry, 1.0f * PerlinNoise(px, t, pz));
        D3DXMatrixRotationZ(&rz, 2.0f * PerlinNoise(t, px, py));
        const D3DXMATRIX turned = ry * rx * rz * placed;
        ExpectModifierMatrixNear(turned, object->GetWorldMatrix());

        drifting.Apply(object.get());
        D3DXMATRIX shift;
        D3DXMatrixTranslation(
                &shift, 10.0f * PerlinNoise(0, 0, t), 4.0f * PerlinNoise(0, t, 0), 3.0f * PerlinNoise(t, 0, 0));
        ExpectModifierMatrixNear(turned * shift, object->GetWorldMatrix());
    }
}

TEST_F(ModifierTest, NoiseTranslationShiftsInWorldSpace)
{
    CNoiseTranslation drifting;
    EXPECT_EQ("NoiseTranslation", drifting.GetName());
    drifting.SetStrength(10.0f, 0.0f, 3.0f);
    drifting.SetFrequency(0.5f);
    GetGlobalTimer()->SetTime(2.6f);
    drifting.Apply(object.get());
    // Clocks at half speed: 1.3 s. The translation does not follow the position.
    const float x = 10.0f * PerlinNoise(0, 0, 1.3f), z = 3.0f * PerlinNoise(1.3f, 0, 0);
    ASSERT_NE(0.0f, std::fabs(x) + std::fabs(z));
    D3DXMATRIX shift;
    D3DXMatrixTranslation(&shift, x, 0.0f, z);
    ExpectModifierMatrixNear(start * shift, object->GetWorldMatrix());
}

TEST_F(ModifierTest, NoiseScaleScalesAlongTheObjectsOwnAxes)
{
    NoiseScaleModifier breathing;
    EXPECT_EQ("Undefined", breathing.GetName());
    // Noise mapped to [0, 1], then into [1, 2] on every axis.
    breathing.SetRange(D3DXVECTOR3(2.0f, 2.0f, 2.0f), D3DXVECTOR3(1.0f, 1.0f, 1.0f));
    GetGlobalTimer()->SetTime(1.3f);
    breathing.Apply(object.get());
    auto ranged = [](float noise) { return 1.0f + (noise + 1.0f) * 0.5f; };
    const D3DXVECTOR3 s(ranged(PerlinNoise(0, 0, 1.3f)), ranged(PerlinNoise(0, 1.3f, 0)), ranged(PerlinNoise(1.3f, 0, 0)));
    ASSERT_NE(s.x, s.z);
    D3DXMATRIX scale;
    D3DXMatrixScaling(&scale, s.x, s.y, s.z);
    ExpectModifierMatrixNear(scale * start, object->GetWorldMatrix());
    EXPECT_NEAR(5.0f, object->GetWorldMatrix()._41, 1e-5f) << "the object stays where it stands";
}

TEST_F(ModifierTest, RotationModifierTurnsAtItsSpeed)
{
    CRotationModifier rotation;
    EXPECT_EQ("Undefined", rotation.GetName());
    rotation.SetMode(CRotationModifier::ModeOwnAxis);
    rotation.SetSpeed(kModifierPi / 180.0f);
    rotation.Reset();
    GetGlobalTimer()->SetTime(1.0f);
    rotation.Apply(object.get());
    EXPECT_NEAR(kModifierPi / 180.0f, rotation.GetAngle(), 1e-6f);
    D3DXMATRIX degree;
    D3DXMatrixRotationZ(&degree, kModifierPi / 180.0f);
    ExpectModifierMatrixNear(degree * start, object->GetWorldMatrix());

    // About the world axis through the origin.
    object->SetWorldMatrix(start);
    rotation.SetMode(CRotationModifier::ModeWorldAxis);
    rotation.SetAngle(kModifierPi / 2);
    rotation.Apply(object.get());
    D3DXMATRIX quarter;
    D3DXMatrixRotationZ(&quarter, kModifierPi / 2);
    ExpectModifierMatrixNear(start * quarter, object->GetWorldMatrix());
    EXPECT_NEAR(-6.0f, object->GetWorldMatrix()._41, 1e-4f);

    // Speed 0 stops it: the world matrix stays as the hierarchy left it.
    object->SetWorldMatrix(start);
    rotation.SetSpeed(0.0f);
    EXPECT_TRUE(rotation.IsStopped());
    GetGlobalTimer()->SetTime(5.0f);
    rotation.Apply(object.get());
    ExpectModifierMatrixNear(start, object->GetWorldMatrix());
    // Other modes change nothing.
    rotation.SetSpeed(1.0f);
    rotation.SetMode(7);
    rotation.Apply(object.get());
    ExpectModifierMatrixNear(start, object->GetWorldMatrix());
}

TEST_F(ModifierTest, AFreshRotationTurnsOneRadianPerSecondFromARandomPhase)
{
    CRotationModifier rotation;
    rotation.SetMode(CRotationModifier::ModeOwnAxis);
    rotation.SetAxis(CRotationModifier::AxisX);
    rotation.Apply(object.get());
    const float first = rotation.GetAngle();
    EXPECT_GE(first, 0.0f);
    EXPECT_LT(first, 6.2831855f);
    object->SetWorldMatrix(start);
    GetGlobalTimer()->SetTime(0.25f);
    rotation.Apply(object.get());
    const float second = rotation.GetAngle();
    EXPECT_NEAR(0.25f, std::fmod(second - first + 6.2831855f, 6.2831855f), 1e-3f);
    D3DXMATRIX turn;
    D3DXMatrixRotationX(&turn, second);
    ExpectModifierMatrixNear(turn * start, object->GetWorldMatrix());
}

} // namespace
