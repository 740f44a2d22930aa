// The woodland's cameras: every camera's field of view corrected for the display's aspect ratio, the viewpoints the
// switcher moves between, the noise rocking of "MainCamera01", and the camera step of every frame. The switcher and
// the two rockings are the application's (the context hands them over); the bases and values are the feature's.
#pragma once

#include "Cameras/CamerasValues.h"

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
    CameraRockingValues m_RockingValues;
    TuningControl::CSetsByKey<CameraAspectValues> m_AspectValues;
    ControlledCameraValues m_PlaneValues;
};
