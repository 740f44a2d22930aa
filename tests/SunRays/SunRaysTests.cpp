// The light shafts on a small generated scene: static rays leave the scene's drawing with materials of their own and
// fade by the camera's distance from their planes (on the device too: the added light follows the map's alpha);
// fading rays are held to their count, come and go over simulated time and vanish when seen along their axis.
#include "LogCapture.h"
#include "PlayersValuesFile.h"
#include "RayScene.h"

#include "SunRays/SunRays.h"
#include "SunRays/SunRaysValues.h"

#include "Scene/Material/Material.h"
#include "Graphics/ResourceManager.h"
#include "Graphics/TexMap/MapKinds.h"
#include "Scene/GeomObject.h"
#include "Scene/Mesh.h"
#include "Utils/TuningControl/TuningControl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>

namespace {

using RayTest::RaySceneTest;

uint8_t AlphaOf(GeomObject* object)
{
    return RayAlphaMap(object->GetMesh(0)->GetMaterial())->GetAlpha();
}

class SunRaysTest : public RaySceneTest {
protected:
    void SetUp() override
    {
        RaySceneTest::SetUp();
        if (IsSkipped()) return;
        Load(RayTest::RayScene());
    }

    // Values of one static ray at full strength that fades between 10 and 20 units from its plane.
    void TuneStaticRays(float alpha)
    {
        *tuning.GetValuePtr("Rays.Static.Alpha.Ray01") = alpha;
        *tuning.GetValuePtr("Rays.StaticRay.DisappearDist") = 10.0f;
        *tuning.GetValuePtr("Rays.StaticRay.StartDisappearDist") = 20.0f;
        rays.RegisterTuningValues(&tuning);
    }

    void DrawRays()
    {
        device.BeginFrame(D3DCOLOR_XRGB(0, 0, 0));
        scene->Update();
        rays.Update();
        rays.Render();
        device.EndFrame();
    }

    SunRays rays;
    TuningControl tuning;
};

TEST_F(SunRaysTest, StaticRaysLeaveTheScenesDrawingWithMaterialsOfTheirOwn)
{
    rays.Create(scene.get(), "Ray\\d+");
    ASSERT_EQ(rays.GetStaticRayCount(), 2);
    Material* shared = scene->GetMaterial("LightShaft_White");
    for (const char* name : {"Ray01", "Ray02"}) {
        SCOPED_TRACE(name);
        GeomObject* ray = scene->GetGeomObject(name);
        ASSERT_NE(ray, nullptr);
        EXPECT_FALSE(ray->IsVisible());
        EXPECT_EQ(ray->GetZWriteEnable(), 0u);
        Material* own = ray->GetMesh(0)->GetMaterial();
        EXPECT_NE(own, shared);
        EXPECT_EQ(own, scene->GetMaterial(std::string("LightShaft_White") + name));
        EXPECT_EQ(own->GetEffectPattern(), "LightShaft.*");
    }
    // The fading rays' names do not match the static pattern.
    EXPECT_TRUE(scene->GetGeomObject("bb_Ray01")->IsVisible());
}

TEST_F(SunRaysTest, StaticAlphaIsHeldTo255AndTheTextureDrifts)
{
    rays.Create(scene.get(), "Ray\\d+");
    *tuning.GetValuePtr("Rays.AnimTexture.y") = 0.04f;
    *tuning.GetValuePtr("Rays.AnimTexture.ScalingX") = 1.0f;
    *tuning.GetValuePtr("Rays.AnimTexture.ScalingY") = 1.0f;
    const TestSupport::LogCapture log;
    TuneStaticRays(300.0f);
    EXPECT_FLOAT_EQ(rays.GetStaticRay(0).fAlphaFactor, 1.0f);
    EXPECT_EQ(AlphaOf(scene->GetGeomObject("Ray01")), 255);
    // Ray02 has no value of its own: the log says so, and it reads 0, not a strength of the code's.
    EXPECT_TRUE(log.Contains("ERROR: Rays: the values file lacks the tuning value \"Rays.Static.Alpha.Ray02\""))
            << log.Messages();
    EXPECT_FLOAT_EQ(*tuning.GetValuePtr("Rays.Static.Alpha.Ray02"), 0.0f);
    EXPECT_EQ(AlphaOf(scene->GetGeomObject("Ray02")), 0);
    DiffuseMap* map = RayAlphaMap(scene->GetGeomObject("Ray01")->GetMesh(0)->GetMaterial());
    EXPECT_FLOAT_EQ(map->GetTransformAnimation().y, 0.04f);
    EXPECT_FLOAT_EQ(rays.GetDisappearDistance(), 10.0f);
    EXPECT_FLOAT_EQ(rays.GetStartDisappearDistance(), 20.0f);
}

TEST_F(SunRaysTest, AStaticRayFadesAsTheCameraNearsItsPlane)
{
    rays.Create(scene.get(), "Ray\\d+");
    rays.SetScene(scene.get());
    struct Case {
        float height;
        int alpha;
    };
    // Full beyond 20 units, gone within 10, linear between; the camera in the plane sees nothing.
    const Case cases[] = {{25.0f, 255}, {20.0f, 255}, {17.5f, 191}, {15.0f, 127}, {10.0f, 0}, {5.0f, 0}, {0.0f, 0}};
    TuneStaticRays(255.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        PlaceCamera(D3DXVECTOR3(0.0f, 0.0f, c.height), D3DXVECTOR3(0.0f, 0.01f, -1.0f));
        rays.UpdateStaticRays();
        EXPECT_NEAR(AlphaOf(scene->GetGeomObject("Ray01")), c.alpha, 1);
    }
    // The byte is the truncated product of fade, alpha factor and 255.
    TuneStaticRays(101.0f);
    PlaceCamera(D3DXVECTOR3(0.0f, 0.0f, 15.0f), D3DXVECTOR3(0.0f, 0.01f, -1.0f));
    rays.UpdateStaticRays();
    EXPECT_EQ(AlphaOf(scene->GetGeomObject("Ray01")), 50);
}

TEST_F(SunRaysTest, TheAddedLightFollowsTheRaysAlphaOnTheDevice)
{
    rays.Create(scene.get(), "Ray\\d+");
    rays.SetScene(scene.get());
    TuneStaticRays(255.0f);
    const RECT middle = {118, 118, 138, 138};
    struct Case {
        float height;
        int grey;
    };
    // The quad covers the middle of the view from these heights; white light added over black at the ray's alpha.
    const Case cases[] = {{3.0f, 0}, {15.0f, 127}, {20.0f, 255}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        PlaceCamera(D3DXVECTOR3(0.0f, 0.0f, c.height), D3DXVECTOR3(0.0f, 0.01f, 0.0f));
        DrawRays();
        EXPECT_TRUE(device.RegionNear(middle, TestSupport::Rgb {c.grey, c.grey, c.grey}, 10));
        // Shown only for its own draw.
        EXPECT_FALSE(scene->GetGeomObject("Ray01")->IsVisible());
    }
    device.SaveFrame("SunRaysStaticRay.png");
}

TEST_F(SunRaysTest, TheNumberOfFadingRaysIsHeldToTheRaysThereAre)
{
    rays.CreateFadingRays(scene.get(), "bb_Ray\\d+");
    ASSERT_EQ(rays.GetFadingRayCount(), 4);
    struct Case {
        int minimum, maximum;
        int expectedMin, expectedMax;
    };
    // Negative bounds count as unsigned numbers: all the rays there are.
    const Case cases[] = {{26, 27, 4, 4}, {1, 2, 1, 2}, {3, 1, 1, 1}, {-1, 2, 2, 2}, {0, -5, 0, 4}, {2, 2, 2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.minimum << ".." << c.maximum);
        rays.SetNumSimultaneousRays(c.minimum, c.maximum);
        EXPECT_EQ(rays.GetMinRays(), c.expectedMin);
        EXPECT_EQ(rays.GetMaxRays(), c.expectedMax);
        EXPECT_GE(rays.GetCurrentRays(), c.expectedMin);
        EXPECT_LE(rays.GetCurrentRays(), c.expectedMax);
    }
}

TEST_F(SunRaysTest, WithoutFadingRaysNoneIsEverStarted)
{
    SunRays empty;
    empty.SetScene(scene.get());
    empty.SetNumSimultaneousRays(5, 9);
    EXPECT_EQ(empty.GetMinRays(), 0);
    EXPECT_EQ(empty.GetMaxRays(), 0);
    EXPECT_EQ(empty.GetCurrentRays(), 0);
    Clock(100.0f);
    empty.Update();
    empty.Render();
}

TEST_F(SunRaysTest, FadingRaysComeAndGoOverSimulatedTime)
{
    std::srand(7);
    rays.CreateFadingRays(scene.get(), "bb_Ray\\d+");
    rays.SetLifeTime(3.0f, 3.0f);
    rays.SetShowTime(1.0f, 1.0f);
    rays.SetHideTime(1.0f, 1.0f);
    rays.SetNumSimultaneousRays(2, 2);
    // Seen from the side, across their axes: nothing hides them.
    PlaceCamera(D3DXVECTOR3(-125.0f, -60.0f, 0.0f), D3DXVECTOR3(-125.0f, 0.0f, 0.0f));
    std::set<GeomObject*> shown;
    std::set<int> alphas;
    for (int step = 0; step <= 40; ++step) {
        Clock(0.25f * float(step));
        DrawRays();
        int active = 0;
        for (int i = 0; i < rays.GetFadingRayCount(); ++i) {
            FadingRay* ray = rays.GetFadingRay(i);
            EXPECT_FALSE(ray->GetObject()->IsVisible());
            if (!ray->IsActive()) continue;
            ++active;
            shown.insert(ray->GetObject());
            alphas.insert(AlphaOf(ray->GetObject()));
            EXPECT_FLOAT_EQ(ray->GetMaxAlpha(), 1.0f);
        }
        EXPECT_LE(active, 2) << "at step " << step;
    }
    // Rays ended and others took their place; their alpha rose and fell through the fades.
    EXPECT_GT(shown.size(), 2u);
    EXPECT_TRUE(alphas.count(0) || alphas.count(63)) << "no ray faded in";
    EXPECT_TRUE(alphas.count(127));
    EXPECT_TRUE(alphas.count(255));
}

TEST_F(SunRaysTest, AFadingRayFollowsItsFadesAndEnds)
{
    FadingRay ray(scene->GetGeomObject("bb_Ray01"));
    struct Case {
        float fadeIn, fadeOut, life, t, alpha;
        bool active;
    };
    // When the fades overlap, the fade-out decides once it has begun.
    const Case cases[] = {{1, 1, 3, 0.5f, 0.5f, true}, {1, 1, 3, 2.0f, 1.0f, true}, {1, 1, 3, 2.75f, 0.25f, true},
            {1, 1, 3, 3.5f, 0.0f, false}, {1.5f, 1.5f, 2, 1.0f, 1.0f / 1.5f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        Clock(10.0f);
        ray.Start(c.fadeIn, c.fadeOut, c.life);
        Clock(10.0f + c.t);
        ray.UpdateAlpha();
        EXPECT_EQ(ray.IsActive(), c.active);
        if (c.active) {
            EXPECT_NEAR(ray.GetAlpha(), c.alpha, 1e-4f);
        }
    }
}

TEST_F(SunRaysTest, AFadingRaySeenAlongItsAxisDisappears)
{
    rays.CreateFadingRays(scene.get(), "bb_Ray\\d+");
    rays.SetStartDisappearAngle(30.0f);
    rays.SetDisappearAngle(15.0f);
    EXPECT_FLOAT_EQ(rays.GetStartDisappearAngle(), 30.0f * 3.14159274f / 180.0f);
    struct Case {
        float degrees;
        float maxAlpha;
    };
    // Degrees between the ray's axis (+Z) and the direction to the camera.
    const Case cases[] = {{0.0f, 0.0f}, {10.0f, 0.0f}, {22.5f, 0.5f}, {45.0f, 1.0f}, {90.0f, 1.0f}, {170.0f, 1.0f}};
    GeomObject* first = scene->GetGeomObject("bb_Ray01");
    const D3DXVECTOR3 at = *first->GetPosition();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        const float a = D3DXToRadian(c.degrees);
        PlaceCamera(at + D3DXVECTOR3(0.0f, 30.0f * std::sin(a), 30.0f * std::cos(a)), at);
        rays.Update();
        for (int i = 0; i < rays.GetFadingRayCount(); ++i)
            if (rays.GetFadingRay(i)->GetObject() == first) {
                EXPECT_NEAR(rays.GetFadingRay(i)->GetMaxAlpha(), c.maxAlpha, 1e-3f);
            }
    }
}

// Each name the sun rays declare is in the player's values file (a ray's own alpha for some ray), of the kind the rays
// read it as.
TEST(SunRaysValues, EveryDeclaredNameIsInThePlayersValuesFile)
{
    EXPECT_TRUE((TestSupport::DeclaredInPlayersValues<SunRaysValues, StaticRaysValues, StaticRayValues,
            SunRayFanValues>()));
}

} // namespace
