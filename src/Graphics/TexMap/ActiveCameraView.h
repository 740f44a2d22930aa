// The camera most recently activated, published by the scene each frame for
// the maps that follow the camera (environment and projection), and what those
// maps need of a camera. Null until a camera is active.
#pragma once

#include <d3dx9.h>

// A scene camera as the maps see it: a view matrix it can recompute. The maps
// sit below the scene model, so they reach its cameras through this.
class ViewCamera {
public:
    // Recomputes the view matrix from the camera's current world transform.
    virtual void UpdateViewMatrix() = 0;
    virtual const D3DXMATRIX& GetViewMatrix() const = 0;

protected:
    ~ViewCamera() = default;
};

// The camera is not owned: it must live until replaced or cleared.
void SetActiveViewCamera(ViewCamera* camera);
ViewCamera* GetActiveViewCamera();
// The active camera's view matrix as it stands; null without an active camera.
const D3DXMATRIX* GetActiveCameraView();
