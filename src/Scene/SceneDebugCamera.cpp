// The scene's switch to the debug camera.
#include "Scene/Scene.h"

#include "Scene/ControlledCamera.h"

void Scene::UseControlledCamera()
{
    m_pActiveCamera = CControlledCamera::GetInstance(m_pActiveCamera);
}
