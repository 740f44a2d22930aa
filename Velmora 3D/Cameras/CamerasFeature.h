// The woodland's cameras: every camera's field of view corrected for the display's aspect ratio, the viewpoints the
// switcher moves between, the noise rocking of "MainCamera01", and the camera step of every frame.
#pragma once

#include "Cameras/CamerasValues.h"

#include <map>
#include <memory>
#include <string>

class CNoiseRotation;
class CNoiseTranslation;
class Camera;
class CameraSwitcher;
struct WoodlandContext;

class CamerasFeature {
public:
    CamerasFeature();
    ~CamerasFeature();

    void InitCameras(const WoodlandContext& context);
    // The switcher's "Camera." tuning values again, after a console edit.
    void ApplyCameraSettings(const WoodlandContext& context);
    // The camera part of a frame: planes from the tuning values, then one switcher step.
    void UpdateCamera(const WoodlandContext& context);

private:
    friend struct CVelmoraAppTestAccess;

    // Scales the camera's first-seen field of view by the tuning value of the display's aspect entry.
    void ApplyAspectFovScale(const WoodlandContext& context, Camera* camera);

    // Attached to the main camera as modifiers, which the camera does not own.
    std::unique_ptr<CNoiseTranslation> m_TranslationNoise;
    std::unique_ptr<CNoiseRotation> m_RotationNoise;
    std::unique_ptr<CameraSwitcher> m_Switcher;
    // The field of view each camera of this application's scene had when the aspect correction first saw it, by
    // camera name: corrections never compound, and a scene reloaded from the same file finds the same bases.
    std::map<std::string, float> m_BaseFieldsOfView;
    CameraRockingValues m_RockingValues;
    TuningControl::CSetsByKey<CameraAspectValues> m_AspectValues;
    ControlledCameraValues m_PlaneValues;
};
