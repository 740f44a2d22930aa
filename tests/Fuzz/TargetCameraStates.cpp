// The debug cameras' state file: the records it holds, recalled one by one
// into a free-flying and an orbit camera that then build their views.

#include "FuzzTarget.h"

#include "Scene/ControlledCamera.h"

namespace TargetCameraStates {

// A free-flying camera that writes no state file when it ends.
class UnsavedCamera : public CControlledCamera {
public:
    UnsavedCamera() : CControlledCamera(false) { }
};

template <class CameraKind> void RecallAll(CameraKind& camera, const std::string& input)
{
    camera.LoadStatesFromMemory(input);
    for (int k = 0; k < CControlledCamera::StateCount; ++k) {
        if (!camera.RecallSavedState(k)) continue;
        camera.UpdateViewMatrix();
        camera.UpdateProjection();
    }
}

void Run(const std::string& input)
{
    UnsavedCamera freeCamera;
    RecallAll(freeCamera, input);
    CRoundControlledCamera orbitCamera(false);
    RecallAll(orbitCamera, input);
}

const Fuzz::Registration Registered({"camera-states", Fuzz::Format::Binary, {}, Run, {}, 4096});

} // namespace TargetCameraStates
