// The screensaver application's debug camera keys: F1 returns to the scene's
// "Camera01", F2 hands the view to the free-flying debug camera, whose own
// keys then never end the run. The camera reads the shell's DirectInput mouse.
#include "D3DApplication/ScreensaverAppInclude/ScreensaverApp.h"

#include "D3DApplication/d3dapp/DirectInputMouse.h"
#include "Scene/ControlledCamera.h"
#include "Scene/DebugCameraInput.h"
#include "Scene/Scene.h"

namespace {

// The window-system input with the shell's DirectInput mouse.
class CShellDebugCameraInput : public CDebugCameraInput {
public:
    bool ReadMouseTotals(int32_t totals[4]) override { return ReadDirectInputMouse(totals); }
};

void UseShellMouse()
{
    static CShellDebugCameraInput s_Input;
    // A source set by someone else (a test) stays.
    if (CDebugCameraInput::Get() == CDebugCameraInput::GetPlain()) CDebugCameraInput::Set(&s_Input);
}

} // namespace

bool CScreensaverApp::IsDebugCameraKey(WPARAM key)
{
    if (!m_pMainScene) return false;
    Camera* camera = m_pMainScene->GetActiveCamera();
    CControlledCamera* debugCamera = CControlledCamera::PeekInstance();
    if (!camera || camera != debugCamera || camera->GetName() != "ControlledCamera") return false;
    return debugCamera->IsHandledKey(static_cast<int>(key));
}

bool CScreensaverApp::HandleCameraKeys(HWND, UINT msg, WPARAM wParam, LPARAM)
{
    if (msg != WM_KEYDOWN || !m_pMainScene) return false;
    switch (wParam) {
    case VK_F1:
        if (Camera* camera = m_pMainScene->GetCamera("Camera01")) m_pMainScene->SetActiveCamera(camera);
        return true;
    case VK_F2:
        UseShellMouse();
        m_pMainScene->UseControlledCamera();
        return true;
    default: return false;
    }
}
