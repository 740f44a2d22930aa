// The woodland's cameras: every camera's field of view corrected for the display's aspect ratio, the viewpoints the
// switcher moves between, the noise rocking of "MainCamera01", and the camera step of every frame.
#pragma once

#include "Cameras/CameraSwitcher.h"
#include "Cameras/CamerasValues.h"
#include "Scene/NoiseModifiers.h"

#include <map>
#include <string>

class Camera;
struct WoodlandContext;

class CamerasFeature {
public:
    void InitCameras(const WoodlandContext& context);
    // The switcher's "Camera." tuning values again, after a console edit.
    void ApplyCameraSettings(const WoodlandContext& context);
    // The camera part of a frame: planes from the tuning values, then one switcher step.
    void UpdateCamera(const WoodlandContext& context);
    // Scales the camera's first-seen field of view by the tuning value of the display's aspect entry.
    void ApplyAspectFovScale(const WoodlandContext& context, Camera* camera);

private:
    friend struct CVelmoraAppTestAccess;

    // The field of view each camera of this application's scene had when the aspect correction first saw it, by
    // camera name: corrections never compound, and a scene reloaded from the same file finds the same bases.
    std::map<std::string, float> m_BaseFieldsOfView;
    // The main camera's rocking and its moves between the viewpoints: attached to the camera as modifiers it does not
    // own, they go with the feature, after the main scene (the shell's clean-up deletes it) and after the bindings
    // below, which set them.
    CNoiseTranslation m_CameraTranslationNoise;
    CNoiseRotation m_CameraRotationNoise;
    CameraSwitcher m_CameraSwitcher;
    CameraRockingValues m_RockingValues;
    TuningControl::CSetsByKey<CameraAspectValues> m_AspectValues;
    ControlledCameraValues m_PlaneValues;
};
