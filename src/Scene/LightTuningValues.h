// The tuning values of one light of a scene, under the scene's prefix and the light's tuning name ("Scene.D01."):
// its attenuation, range, switch, shader smoothing and colour. A light the values file lacks starts at its own.
#pragma once

#include "Utils/TuningControl/TuningControl.h"

#include <string>

struct LightTuningValues : TuningControl::CValueSet {
    // The scene's prefix without its closing '.' ("Scene").
    explicit LightTuningValues(const std::string& scene = std::string(), const std::string& light = std::string())
        : CValueSet("Scene", {{"scene", scene}, {"light", light}})
    { }

    TuningControl::CVector<3> attenuation {this, "<scene>.<light>.Attenuation", {"Const", "Linear", "Quadratic"}};
    TuningControl::CNumber range {this, "<scene>.<light>.Range"};
    TuningControl::CSwitch enabled {this, "<scene>.<light>.Enable"};
    TuningControl::CNumber shaderAttenuationSmooth {this, "<scene>.<light>.ShaderAttenuationSmooth"};
    TuningControl::CColor color {this, "<scene>.<light>.Color.", "rgb"};
};
