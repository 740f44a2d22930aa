// The woodland's scene application on a test's real device, set up as the shell would before loading the scene: its
// window, device and capabilities, a desktop of the frame's size, the embedded tuning values and the default settings
// with sound and music off, and the fixture the woodland's scene tests share. Only for the programs that link the
// scene application (VelmoraScene).
#pragma once

#include "RealDevice.h"
#include "App/VelmoraApp.h"
#include "ScreensaverAppTestAccess.h"
#include "VelmoraAppTestAccess.h"

#include "Graphics/ResourceManager.h"
#include "Scene/Camera.h"
#include "Scene/Scene.h"
#include "D3DApplicationTestAccess.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace TestSupport {

// An application of the test's own (a scene application with some steps replaced) set up on the device.
inline void SetUpWoodlandApp(CVelmoraApp& app, RealDevice& device, UINT width, UINT height)
{
    CD3DApplicationTestAccess::Window(app) = device.Window();
    CD3DApplicationTestAccess::D3D(app) = device.Direct3D();
    CD3DApplicationTestAccess::PresentParameters(app) = device.Params();
    CD3DApplicationTestAccess::PresentParamsInUse(app) = &CD3DApplicationTestAccess::PresentParameters(app);
    CD3DApplicationTestAccess::Device(app) = device.Device();
    CD3DApplicationTestAccess::Device(app)->GetDeviceCaps(&CD3DApplicationTestAccess::DeviceCaps(app));
    // The cache owns the player's device, as the framework sets it up.
    CResourceManager::Instance()->SetDeviceOwned(true);
    CD3DApplicationTestAccess::ScaleX(app) = float(width) / 1024.0f;
    CD3DApplicationTestAccess::ScaleY(app) = float(height) / 768.0f;
    CD3DApplicationTestAccess::Windowed(app) = true;
    CD3DApplicationTestAccess::NumAdapters(app) = 1;
    CD3DApplicationTestAccess::Adapters(app)[0].d3ddmDesktop.Width = width;
    CD3DApplicationTestAccess::Adapters(app)[0].d3ddmDesktop.Height = height;
    CScreensaverAppTestAccess::TuningControl(app).LoadFromResource();
    app.SetDefaultSettings();
    CScreensaverAppTestAccess::Settings(app).Get("DisableSound") = CSettingsValue(1);
    CScreensaverAppTestAccess::Settings(app).Get("DisableMusic") = CSettingsValue(1);
}

inline std::unique_ptr<CVelmoraApp> MakeWoodlandApp(RealDevice& device, UINT width, UINT height)
{
    auto app = std::make_unique<CVelmoraApp>(std::string());
    SetUpWoodlandApp(*app, device, width, height);
    return app;
}

// The application's device objects deleted and the application gone; the device stays the test's RealDevice's, which
// checks that nothing still holds it.
inline void DeleteWoodlandApp(std::unique_ptr<CVelmoraApp>& app)
{
    if (!app) return;
    app->DeleteDeviceObjects();
    CResourceManager::Instance()->SetDeviceOwned(false);
    CD3DApplicationTestAccess::Device(*app) = nullptr;
    CD3DApplicationTestAccess::D3D(*app) = nullptr;
    app.reset();
}

// The main camera at a viewpoint of the loaded scene, "Camera%02i_01", looking at its target "Camera_dummy%02i_01",
// with the camera switcher set aside so that the view stays there.
inline ::testing::AssertionResult LookFromViewpoint(CVelmoraApp& app, int viewpoint)
{
    char name[32];
    std::snprintf(name, sizeof(name), "Camera%02i_01", viewpoint);
    Camera* camera = CScreensaverAppTestAccess::MainScene(app)->GetCamera(name);
    std::snprintf(name, sizeof(name), "Camera_dummy%02i_01", viewpoint);
    Object* target = CScreensaverAppTestAccess::MainScene(app)->GetObject(name, Object::Any);
    Camera* main = CScreensaverAppTestAccess::MainScene(app)->GetCamera("MainCamera01");
    if (!camera || !target || !main)
        return ::testing::AssertionFailure() << "the scene lacks viewpoint " << viewpoint << " or its main camera";
    CVelmoraAppTestAccess::CameraSwitcher(app).SetCamera(nullptr);
    CScreensaverAppTestAccess::MainScene(app)->SetActiveCamera(main);
    const D3DXVECTOR3 eye = *camera->GetPosition();
    const D3DXVECTOR3 at = *target->GetPosition();
    main->SetPosition(eye.x, eye.y, eye.z);
    main->SetTargetPoint(at.x, at.y, at.z);
    return ::testing::AssertionSuccess();
}

// The fixture the woodland's scene tests share: the application on a real device of the fixture's size, made in
// SetUp (without a device the test skips, or fails under the harness) and deleted with its device objects in
// TearDown. Load reads the scene at a graphics quality; DrawFrame draws the loaded scene once into the frame.
class WoodlandAppTest : public ::testing::Test {
protected:
    WoodlandAppTest(UINT width, UINT height) : m_Width(width), m_Height(height) { }

    void SetUp() override
    {
        const ::testing::AssertionResult made = device.Create(m_Width, m_Height);
        if (!made) SKIP_OR_FAIL_WITHOUT_DEVICE() << made.message();
        BeforeTheApp();
        app = MakeWoodlandApp(device, m_Width, m_Height);
    }

    void TearDown() override
    {
        DeleteWoodlandApp(app);
        device.Release();
    }

    // What a fixture sets up once the device exists and before the application is made.
    virtual void BeforeTheApp() { }

    void Load(int quality)
    {
        CScreensaverAppTestAccess::Settings(*app).Get("GraphicsQuality") = CSettingsValue(quality);
        ASSERT_EQ(S_OK, app->InitDeviceObjects());
        ASSERT_NE(CScreensaverAppTestAccess::MainScene(*app), nullptr);
    }

    // The scene drawn as the shell draws it, into a frame cleared to the background colour, then read back.
    void DrawFrame()
    {
        device.BeginFrame(CScreensaverAppTestAccess::ClearColor(*app));
        app->RenderScene();
        device.EndFrame();
    }

    RealDevice device;
    std::unique_ptr<CVelmoraApp> app;

private:
    const UINT m_Width;
    const UINT m_Height;
};

} // namespace TestSupport
