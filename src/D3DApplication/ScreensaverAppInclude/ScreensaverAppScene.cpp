// The screensaver application's calls into the main scene: deleting it,
// giving its cameras a new aspect ratio, and the positions the sounds follow.
#include "D3DApplication/ScreensaverAppInclude/ScreensaverApp.h"

#include "D3DApplication/ScreensaverAppInclude/ObjectCallbacks.h"
#include "Scene/Camera.h"
#include "Scene/Scene.h"

// The pointer is cleared because the methods below test it: once the scene is gone they do nothing
// or return false.
void CScreensaverApp::DeleteMainScene()
{
    delete m_pMainScene;
    m_pMainScene = nullptr;
}

void CScreensaverApp::SetAllCameraAspects(float* pAspect)
{
    if (!m_pMainScene || !pAspect) return;
    // The pattern matches every object name. The callback receives the address of the ratio, not
    // its value, as an integer.
    m_pMainScene->ForEachObjectMatching(".*", SetCameraAspectCallback, reinterpret_cast<intptr_t>(pAspect));
}

// Returns false and leaves the output untouched when there is no scene, no name or no such object.
bool CScreensaverApp::GetSceneObjectPosition(const char* name, D3DXVECTOR3* pPosition)
{
    if (!m_pMainScene || !name) return false;
    Object* object = m_pMainScene->GetObject(name, Object::Any);
    if (!object) return false;
    *pPosition = *object->GetPosition();
    return true;
}

bool CScreensaverApp::GetListenerFrame(D3DXVECTOR3* pPosition, D3DXVECTOR3* pFront, D3DXVECTOR3* pTop)
{
    if (!m_pMainScene) return false;
    Camera* camera = m_pMainScene->GetActiveCamera();
    if (!camera) return false;
    *pPosition = *camera->GetPosition();
    // The matrix is brought up to date before it is read. Its third column is the camera's viewing
    // direction in world space.
    camera->UpdateViewMatrix();
    const D3DXMATRIX& view = camera->GetViewMatrix();
    *pFront = D3DXVECTOR3(view._13, view._23, view._33);
    *pTop = camera->GetUpVector();
    return true;
}
