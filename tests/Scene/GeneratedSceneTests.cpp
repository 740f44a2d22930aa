// Our generated main scene, loaded from this program's resources through the
// main storage as the player loads it: its objects, lights, cameras and
// animation are what the generator wrote.
#include "Scene/Camera.h"
#include "Scene/GeomObject.h"
#include "Scene/Light.h"
#include "Scene/Scene.h"

#include "LogCapture.h"
#include "Utils/Timer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>

namespace {

class GeneratedScene : public ::testing::Test {
protected:
    void SetUp() override
    {
        GetGlobalTimer()->SetTime(0.0f);
        scene.reset(new Scene(nullptr));
        count = scene->ParseSceneFile("Velmora.SSS");
        scene->LoadScene("Velmora.SSS", nullptr);
    }
    std::unique_ptr<Scene> scene;
    int32_t count = 0;
};

TEST_F(GeneratedScene, LoadsFromTheResourcesWithEveryNamedPart)
{
    TestSupport::LogCapture log;
    std::unique_ptr<Scene> again(new Scene(nullptr));
    again->LoadScene("Velmora.SSS", nullptr);
    EXPECT_FALSE(log.Contains("FAILED")) << log.Messages();
    EXPECT_FALSE(log.Contains("matrix frame")) << "every record has a whole matrix frame";
    EXPECT_EQ(3 + 3 + 13 + 9 + 3, count);

    Camera* main = scene->GetCamera("MainCamera01");
    ASSERT_NE(nullptr, main);
    EXPECT_EQ(scene->GetRoot(), main->GetParent());
    EXPECT_EQ(main, scene->GetActiveCamera());
    for (int i = 1; i <= 8; ++i) {
        char camera[32], dummy[32];
        std::snprintf(camera, sizeof(camera), "Camera%02i_01", i);
        std::snprintf(dummy, sizeof(dummy), "Camera_dummy%02i_01", i);
        SCOPED_TRACE(camera);
        EXPECT_NE(nullptr, scene->GetCamera(camera));
        EXPECT_NE(nullptr, scene->GetObject(dummy, Object::Any));
    }
    for (const char* name : {"Ground01", "Stone01", "Stone02", "Tree01", "Bird01"})
        EXPECT_NE(nullptr, scene->GetGeomObject(name)) << name;
    EXPECT_EQ(D3DCOLOR(0xFF4D4D59), scene->GetAmbientColor());
}

TEST_F(GeneratedScene, LightsAndCamerasCarryTheGeneratorsValues)
{
    Light* omni = scene->GetLight("Omni01");
    Light* direct = scene->GetLight("Direct02");
    Light* d01 = scene->GetLight("D01");
    ASSERT_TRUE(omni && direct && d01);
    EXPECT_EQ(D3DLIGHT_POINT, omni->m_Light.Type);
    EXPECT_FLOAT_EQ(3000.0f, omni->m_Light.Range);
    EXPECT_FLOAT_EQ(400.0f, omni->m_Light.Position.z);
    EXPECT_EQ(D3DLIGHT_DIRECTIONAL, direct->m_Light.Type);
    EXPECT_FLOAT_EQ(0.3f, direct->m_Light.Diffuse.r);
    EXPECT_LT(direct->GetDirection().z, 0.0f) << "shines downward";
    EXPECT_FLOAT_EQ(0.261176f, d01->m_Light.Diffuse.g);
    EXPECT_EQ(3u, scene->GetLights().size());

    Camera* viewpoint = scene->GetCamera("Camera01_01");
    EXPECT_NEAR(0.8f, viewpoint->GetFOV(), 1e-5f);
    EXPECT_NEAR(4.0f / 3.0f, viewpoint->GetAspectRatio(), 1e-5f);
    EXPECT_NEAR(1.0f, viewpoint->GetNearPlane(), 1e-3f);
    EXPECT_NEAR(5000.0f, viewpoint->GetFarPlane(), 5.0f);
    EXPECT_NEAR(300.0f, viewpoint->GetPosition()->x, 1e-3f);
    // The viewpoint looks at its dummy.
    const D3DXVECTOR3 target = *scene->GetObject("Camera_dummy01_01", Object::Any)->GetPosition();
    D3DXVECTOR3 inView;
    D3DXVec3TransformCoord(&inView, &target, &viewpoint->GetViewMatrix());
    viewpoint->UpdateViewMatrix();
    D3DXVec3TransformCoord(&inView, &target, &viewpoint->GetViewMatrix());
    EXPECT_NEAR(0.0f, inView.x, 1e-2f);
    EXPECT_NEAR(0.0f, inView.y, 1e-2f);
    EXPECT_GT(inView.z, 0.0f);
}

TEST_F(GeneratedScene, TheBirdFliesItsCircleOnTheKeyFrameGrid)
{
    GeomObject* bird = scene->GetGeomObject("Bird01");
    ASSERT_NE(nullptr, bird);
    ASSERT_EQ(31u, bird->GetMatrixFrameCount());
    ASSERT_EQ(31u, bird->GetStepTable().size());
    for (int32_t k = 0; k < 31; ++k) EXPECT_EQ(k, bird->GetStepTable()[size_t(k)]);
    EXPECT_NEAR(0.5f, bird->GetKeyTimes()[15], 1e-6f);
    EXPECT_FLOAT_EQ(60.0f, bird->GetPosition()->x) << "at its first key after loading";

    bird->StartAnimation(0, 1000, 1.0f, -1, false, false, 0.0f);
    GetGlobalTimer()->SetTime(0.5f);
    scene->Update();
    EXPECT_NEAR(-60.0f, bird->GetPosition()->x, 1e-3f);
    EXPECT_NEAR(0.0f, bird->GetPosition()->y, 1e-3f);
    EXPECT_FLOAT_EQ(80.0f, bird->GetPosition()->z);
    GetGlobalTimer()->SetTime(0.25f + 1.0f);
    scene->Update();
    EXPECT_NEAR(0.0f, bird->GetPosition()->x, 0.5f) << "a quarter round, second pass";
    EXPECT_NEAR(60.0f, bird->GetPosition()->y, 0.5f);
}

} // namespace
