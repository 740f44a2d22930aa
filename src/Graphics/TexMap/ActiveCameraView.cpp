// The published active camera.
#include "Graphics/TexMap/ActiveCameraView.h"

namespace {
// Holds one unowned camera pointer that the setter replaces and both getters read, null while none
// is set.
ViewCamera* ActiveCamera = nullptr;
}

void SetActiveViewCamera(ViewCamera* camera)
{
    ActiveCamera = camera;
}

ViewCamera* GetActiveViewCamera()
{
    return ActiveCamera;
}

const D3DXMATRIX* GetActiveCameraView()
{
    return ActiveCamera ? &ActiveCamera->GetViewMatrix() : nullptr;
}
