// The woodland's scene application on a test's real device, set up as the shell would before loading the scene: its
// window, device and capabilities, a desktop of the frame's size, the embedded tuning values and the default settings
// with sound and music off. Only for the programs that link the scene application (VelmoraScene).
#pragma once

#include "RealDevice.h"
#include "App/VelmoraApp.h"
#include "ScreensaverAppTestAccess.h"
#include "VelmoraAppTestAccess.h"

#include "Graphics/ResourceManager.h"
#include "Scene/Camera.h"
#include "Scene/Scene.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace TestSupport {

inline std::unique_ptr<CVelmoraApp> MakeWoodlandApp(RealDevice& device, UINT width, UINT height)
{
    auto app = std::make_unique<CVelmoraApp>(std::string());
    app->m_hWnd = device.Window();
    app->m_pD3D = device.Direct3D();
    app->m_d3dpp = device.Params();
    app->m_pPresentParams = &app->m_d3dpp;
    app->m_pd3dDevice = device.Device();
    app->m_pd3dDevice->GetDeviceCaps(&app->m_d3dCaps);
    // The cache owns the player's device, as the framework sets it up.
    CResourceManager::Instance()->SetDeviceOwned(true);
    app->m_fScaleX = float(width) / 1024.0f;
    app->m_fScaleY = float(height) / 768.0f;
    app->m_bWindowed = true;
    app->m_dwNumAdapters = 1;
    app->m_Adapters[0].d3ddmDesktop.Width = width;
    app->m_Adapters[0].d3ddmDesktop.Height = height;
    CScreensaverAppTestAccess::TuningControl(*app).LoadFromResource();
    app->SetDefaultSettings();
    CScreensaverAppTestAccess::Settings(*app).Get("DisableSound") = CSettingsValue(1);
    CScreensaverAppTestAccess::Settings(*app).Get("DisableMusic") = CSettingsValue(1);
    return app;
}

// The application's device objects deleted and the application gone; the device stays the test's RealDevice's, which
// checks that nothing still holds it.
inline void DeleteWoodlandApp(std::unique_ptr<CVelmoraApp>& app)
{
    if (!app) return;
    app->DeleteDeviceObjects();
    CResourceManager::Instance()->SetDeviceOwned(false);
    app->m_pd3dDevice = nullptr;
    app->m_pD3D = nullptr;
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

} // namespace TestSupport
