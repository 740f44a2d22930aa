// The cameras' tuning values: the switcher's glide and rest times, the main camera's noise rocking, the field of
// view's scale for each display shape ("Camera."), and the planes every frame gives the camera ("ControlledCamera.").
#pragma once

#include "Utils/TuningControl/TuningControl.h"

#include <string>

struct CameraSwitcherValues : TuningControl::CValueSet {
    CameraSwitcherValues() : CValueSet("Camera") { }

    TuningControl::CNumber glideSeconds {this, "Camera.InterpolationTime"};
    TuningControl::CNumber restMin {this, "Camera.WaitInPositionMin"};
    TuningControl::CNumber restMax {this, "Camera.WaitInPositionMax"};
};

// The rocking's strengths, which the rocking setting scales, and frequencies.
struct CameraRockingValues : TuningControl::CValueSet {
    CameraRockingValues() : CValueSet("Camera") { }

    TuningControl::CVector<3> translationStrength {this, "Camera.Translation.Strength.", "xyz"};
    TuningControl::CVector<3> translationFrequency {this, "Camera.Translation.Frequency.", "xyz"};
    TuningControl::CVector<3> rotationStrength {this, "Camera.Rotation.Strength.", "xyz"};
    TuningControl::CVector<3> rotationFrequency {this, "Camera.Rotation.Frequency.", "xyz"};
};

// The scale of one display shape ("16_9"), looked up for the shape of the display in use.
struct CameraAspectValues : TuningControl::CValueSet {
    explicit CameraAspectValues(const std::string& aspect = std::string()) : CValueSet("Camera", {{"aspect", aspect}})
    { }

    TuningControl::CNumber fovScale {this, "Camera.Aspect_<aspect>.FOVScale"};
};

// Read by the camera step of every frame.
struct ControlledCameraValues : TuningControl::CValueSet {
    ControlledCameraValues() : CValueSet("Cameras") { }

    TuningControl::CNumber nearPlane {this, "ControlledCamera.NearPlane"};
    TuningControl::CNumber farPlane {this, "ControlledCamera.FarPlane"};
};
