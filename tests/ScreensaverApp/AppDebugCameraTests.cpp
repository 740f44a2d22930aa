// The debug camera keys of the screensaver application: F2 hands the view to
// the free-flying camera, whose own keys then never end the run, and F1 goes
// back to the scene's "Camera01".
#include "DebugCameraInputFake.h"
#include "ScreensaverTestApp.h"
#include "ScreensaverAppTestAccess.h"

#include "Scene/Camera.h"
#include "Scene/Scene.h"
#include "D3DApplicationTestAccess.h"

#include <gtest/gtest.h>

namespace {

// Adds a scene with two cameras to the application with a device. The input source, the debug
// camera and the current directory belong to the whole process, so they are set before the
// application starts and put back after it is gone.
class AppDebugCamera : public AppWithDevice {
protected:
    AppDebugCamera() : m_Folder("AppDebugCamera") { }

    void SetUp() override
    {
        char previous[MAX_PATH] = {};
        GetCurrentDirectoryA(MAX_PATH, previous);
        m_Previous = previous;
        // Files the application opens by relative name land in the scratch folder.
        ASSERT_TRUE(SetCurrentDirectoryA(m_Folder.Path().c_str()));
        CDebugCameraInput::Set(&input);
        CControlledCamera::SetInstance(nullptr);

        AppWithDevice::SetUp();
        // A failed assertion in the base SetUp only returns from that function, so without this
        // check the lines below would use an application that may not exist.
        if (HasFatalFailure()) return;
        Initialise();
        CD3DApplicationTestAccess::Active(*app) = true;
        CScreensaverAppTestAccess::FrameRendered(*app) = true;
        // Drops a close posted during start-up, which the first Ends() would otherwise take for
        // the answer to its own message.
        window->TakePostedClose();

        scene = new Scene(CD3DApplicationTestAccess::Device(*app));
        CScreensaverAppTestAccess::MainScene(*app) = scene;
        camera01 = new Camera("Camera01");
        scene->AddObject(camera01);
        mainCamera = new Camera("MainCamera01");
        scene->AddObject(mainCamera);
        // Starts on a camera other than "Camera01", so that a switch by F1 can be seen.
        scene->SetActiveCamera(mainCamera);
    }
    void TearDown() override
    {
        AppWithDevice::TearDown();
        CControlledCamera::SetInstance(nullptr);
        CDebugCameraInput::Set(nullptr);
        // Has to come before m_Folder is destroyed: Windows does not remove a directory that is a
        // process's current one.
        SetCurrentDirectoryA(m_Previous.c_str());
    }

    // Sends one message through the window procedure and tells whether it posted a close. Taking
    // the close also clears it, so calls don't affect one another.
    bool Ends(UINT msg, WPARAM wParam)
    {
        CD3DApplicationTestAccess::Active(*app) = true;
        SendMessageA(window->Window(), msg, wParam, 0);
        return window->TakePostedClose();
    }
    // Calls the handler directly and returns whether it took the key, whatever the rest of the
    // window procedure would do.
    bool CameraKey(WPARAM key, UINT msg = WM_KEYDOWN) { return app->HandleCameraKeys(window->Window(), msg, key, 0); }

    FakeDebugCameraInput input;
    Scene* scene = nullptr;
    Camera* camera01 = nullptr;
    Camera* mainCamera = nullptr;

private:
    TestSupport::ScratchFolder m_Folder;
    std::string m_Previous;
};

} // namespace

TEST_F(AppDebugCamera, F2HandsTheViewToTheDebugCameraWhoseKeysThenKeepTheRunGoing)
{
    EXPECT_TRUE(Ends(WM_KEYDOWN, VK_LEFT)) << "without the debug camera an arrow ends the run";

    EXPECT_TRUE(CameraKey(VK_F2));
    CControlledCamera* debugCamera = CControlledCamera::PeekInstance();
    // SetUp cleared the instance, so a camera found here was made by F2.
    ASSERT_NE(nullptr, debugCamera);
    EXPECT_EQ(debugCamera, scene->GetActiveCamera());
    EXPECT_EQ(&input, CDebugCameraInput::Get()) << "the shell keeps an input source it did not set";

    for (WPARAM key : {WPARAM(VK_LEFT), WPARAM(VK_INSERT), WPARAM('5'), WPARAM(VK_CONTROL), WPARAM(VK_CAPITAL)}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(Ends(WM_KEYDOWN, key));
    }
    EXPECT_FALSE(Ends(WM_RBUTTONDOWN, VK_RBUTTON)) << "the camera's mouse buttons too";
    EXPECT_TRUE(Ends(WM_KEYDOWN, 'X')) << "other keys still end the run";

    // F2 again keeps the same camera and view.
    input.Hold(VK_UP);
    // Moves the camera off its starting place first. A second F2 that made or reset a camera would
    // lose this position.
    CControlledCamera::PollInstance();
    const D3DXVECTOR3 moved = debugCamera->GetOwnPosition();
    EXPECT_TRUE(CameraKey(VK_F2));
    EXPECT_EQ(debugCamera, scene->GetActiveCamera());
    EXPECT_TRUE(moved == debugCamera->GetOwnPosition());
}

TEST_F(AppDebugCamera, F1GoesBackToCamera01AndOnlyKeyDownMessagesCount)
{
    EXPECT_FALSE(CameraKey(VK_F2, WM_KEYUP));
    EXPECT_EQ(mainCamera, scene->GetActiveCamera());
    EXPECT_FALSE(CameraKey('X'));
    EXPECT_TRUE(CameraKey(VK_F2));
    EXPECT_TRUE(CameraKey(VK_F1));
    EXPECT_EQ(camera01, scene->GetActiveCamera());
    EXPECT_TRUE(Ends(WM_KEYDOWN, VK_LEFT)) << "the debug camera's keys are its own only while it is active";

    // Without a "Camera01" the active camera stays; without a scene nothing is handled.
    scene->RemoveObject(camera01);
    // Renamed while outside the scene, so the scene takes it in under its new name.
    camera01->SetName("Camera02");
    scene->AddObject(camera01);
    scene->SetActiveCamera(mainCamera);
    // The key counts as handled even though no camera is found to switch to.
    EXPECT_TRUE(CameraKey(VK_F1));
    EXPECT_EQ(mainCamera, scene->GetActiveCamera());
    CScreensaverAppTestAccess::MainScene(*app) = nullptr;
    EXPECT_FALSE(CameraKey(VK_F2));
    // Puts the scene back so that TearDown meets the application as SetUp left it.
    CScreensaverAppTestAccess::MainScene(*app) = scene;
}
