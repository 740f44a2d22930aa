// The wind and the waves: the wind scale follows the noise between its two bounds, cards whose texture v is 0 move
// between two times while cards at v = 1 (the stalk) stay put, and leaves out of view are not drawn.
#include "LeavesFixture.h"

#include "Leaves/LeafController.h"

#include "Scene/Camera.h"
#include "Scene/Scene.h"
#include "Utils/Timer.h"

#include <cstdlib>

using namespace LeavesTest;

namespace {

// A swaying card on the left, an anchored one on the right, seen from 50 units above.
ScenePack::Scene TwoCards()
{
    ScenePack::Scene file;
    AddMaterial(&file, "Foliage");
    AddCard(&file, "Free01", -40, -20, -5, 20, 0, 0.0f);
    AddCard(&file, "Anchored01", 5, -20, 40, 20, 0, 1.0f);
    AddCamera(&file, 50.0f);
    return file;
}

// A strong, steady wind: one wave along x.
void Blow(Leaves* leaves)
{
    leaves->SetWaveDistort(6.0f, 6.0f, 0.0f);
    leaves->SetWaveDirX(D3DXVECTOR4(1, 0, 0, 0));
    leaves->SetWaveDirY(D3DXVECTOR4(0, 0, 0, 0));
    leaves->SetWaveSpeed(D3DXVECTOR4(0.25f, 0, 0, 0));
    leaves->SetWaveFrequency(0.01f);
    leaves->SetWindMinScale(1.0f);
    leaves->SetWindMaxScale(1.0f);
    leaves->SetLightingScaleBias(D3DXVECTOR4(0.2f, 0.7f, 0.2f, 0.0f));
}

int DifferentPixels(
        const std::vector<D3DCOLOR>& a, const std::vector<D3DCOLOR>& b, UINT x0, UINT x1, UINT height, UINT width)
{
    int count = 0;
    for (UINT y = 0; y < height; ++y)
        for (UINT x = x0; x < x1; ++x) {
            const D3DCOLOR p = a[y * width + x], q = b[y * width + x];
            if (std::abs(int(p & 0xFF) - int(q & 0xFF)) > 16 || std::abs(int(p >> 8 & 0xFF) - int(q >> 8 & 0xFF)) > 16)
                ++count;
        }
    return count;
}

class LeavesSway : public LeavesFixture {
protected:
    std::vector<D3DCOLOR> Frame(LeafController* controller, float seconds)
    {
        GetGlobalTimer()->SetTime(seconds);
        DrawFrame(controller);
        std::vector<D3DCOLOR> pixels;
        for (UINT y = 0; y < kHeight; ++y)
            for (UINT x = 0; x < kWidth; ++x) pixels.push_back(device.Pixel(x, y));
        return pixels;
    }
};

} // namespace

TEST_F(LeavesSway, TheWindScaleFollowsTheNoiseBetweenItsBounds)
{
    Load(TwoCards());
    LeafController controller(m_Scene.get());
    Leaves* leaves = controller.AddLeaves("Free01");
    ASSERT_NE(nullptr, leaves);
    leaves->SetWaveDistort(2.0f, 3.0f, 4.0f);
    // No change frequency: the noise is sampled at the origin, where it is 0, so the scale is the minimum.
    leaves->SetWindMinScale(0.25f);
    leaves->SetWindMaxScale(0.75f);
    leaves->SetWindChangeFrequency(0.0f);
    GetGlobalTimer()->SetTime(7.0f);
    leaves->UpdateWind();
    EXPECT_EQ(D3DXVECTOR4(0.5f, 0.5f, 0.5f, 0.5f), leaves->GetScaledDistortX());
    EXPECT_EQ(D3DXVECTOR4(1.0f, 1.0f, 1.0f, 1.0f), leaves->GetScaledDistortZ());
    // Equal bounds: a steady wind whatever the noise.
    leaves->SetWindMinScale(0.5f);
    leaves->SetWindMaxScale(0.5f);
    leaves->SetWindChangeFrequency(0.37f);
    for (float t : {1.3f, 4.1f, 9.7f}) {
        GetGlobalTimer()->SetTime(t);
        leaves->UpdateWind();
        EXPECT_FLOAT_EQ(1.5f, leaves->GetScaledDistortY().w);
    }
    // Otherwise it drifts, and stays within reach of its bounds.
    leaves->SetWindMaxScale(1.5f);
    float lowest = 1e9f, highest = -1e9f;
    for (int i = 0; i < 200; ++i) {
        GetGlobalTimer()->SetTime(float(i) * 0.61f);
        leaves->UpdateWind();
        lowest = std::min(lowest, leaves->GetScaledDistortX().x);
        highest = std::max(highest, leaves->GetScaledDistortX().x);
    }
    EXPECT_LT(lowest + 0.2f, highest);
    EXPECT_GE(lowest, 2.0f * (0.5f - 1.0f));
    EXPECT_LE(highest, 2.0f * (0.5f + 1.0f));
}

TEST_F(LeavesSway, CardsAwayFromTheStalkMoveBetweenTwoTimes)
{
    MountShaders(ShippedShaderFolder());
    Load(TwoCards());
    LeafController controller(m_Scene.get());
    Leaves* free = controller.AddLeaves("Free01");
    Leaves* anchored = controller.AddLeaves("Anchored01");
    ASSERT_NE(nullptr, free);
    ASSERT_NE(nullptr, anchored);
    Blow(free);
    Blow(anchored);
    const std::vector<D3DCOLOR> first = Frame(&controller, 0.0f);
    ASSERT_NE(nullptr, free->GetVertexShader());
    device.SaveFrame("LeavesSwayFirst.png");
    const std::vector<D3DCOLOR> second = Frame(&controller, 1.0f);
    device.SaveFrame("LeavesSwaySecond.png");
    // The free card (left half) has moved by some pixels along its edges; the anchored one (right half) has not.
    EXPECT_GT(DifferentPixels(first, second, 0, kWidth / 2, kHeight, kWidth), 200);
    EXPECT_EQ(0, DifferentPixels(first, second, kWidth / 2 + 4, kWidth, kHeight, kWidth));
    // Both drawn in the lit colour: the bias, with no lighting waves, on a white custom colour.
    EXPECT_TRUE(device.RegionNear(RECT {180, 110, 220, 150}, TestSupport::Rgb {178, 178, 178}, 12));
}

TEST_F(LeavesSway, LeavesOutOfViewAreNotDrawn)
{
    MountShaders(ShippedShaderFolder());
    Load(TwoCards());
    LeafController controller(m_Scene.get());
    Leaves* free = controller.AddLeaves("Free01");
    ASSERT_NE(nullptr, free);
    Blow(free);
    // Turned away: the camera looks up into the empty sky.
    Camera* camera = m_Scene->GetActiveCamera();
    camera->SetTargetPoint(0.0f, 0.0f, 100.0f);
    Frame(&controller, 0.5f);
    EXPECT_TRUE(device.RegionNear(RECT {0, 0, LONG(kWidth), LONG(kHeight)}, TestSupport::Rgb {0, 0, 0}, 4));
}
