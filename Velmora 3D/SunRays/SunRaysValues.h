// The sun rays' tuning values, "Rays.": how long the fading rays live, show and hide and how many show at once, the
// angles and distances at which rays fade from the view, the texture animation and strength of the static rays, and
// the turning fan round the sun ("Rays.1.").
#pragma once

#include "Utils/TuningControl/TuningControl.h"

#include <string>

struct SunRaysValues : TuningControl::CValueSet {
    SunRaysValues() : CValueSet("Rays") { }

    TuningControl::CNumber lifeMin {this, "Rays.LifeTime.Min"};
    TuningControl::CNumber lifeMax {this, "Rays.LifeTime.Max"};
    TuningControl::CNumber showMin {this, "Rays.ShowTime.Min"};
    TuningControl::CNumber showMax {this, "Rays.ShowTime.Max"};
    TuningControl::CNumber hideMin {this, "Rays.HideTime.Min"};
    TuningControl::CNumber hideMax {this, "Rays.HideTime.Max"};
    TuningControl::CNumber fewestRays {this, "Rays.NumSimultaneousRays.Min"};
    TuningControl::CNumber mostRays {this, "Rays.NumSimultaneousRays.Max"};
    TuningControl::CNumber changeRaysSeconds {this, "Rays.ChangeNumRaysTime"};
    TuningControl::CNumber startDisappearAngle {this, "Rays.StardDisappearAngle"};
    TuningControl::CNumber disappearAngle {this, "Rays.DisappearAngle"};
};

// The static rays' texture animation and the distances from their plane over which they fade.
struct StaticRaysValues : TuningControl::CValueSet {
    StaticRaysValues() : CValueSet("Rays") { }

    TuningControl::CNumber rotation {this, "Rays.AnimTexture.RotZ"};
    TuningControl::CNumber rotationCenterX {this, "Rays.AnimTexture.RotCenterX"};
    TuningControl::CNumber rotationCenterY {this, "Rays.AnimTexture.RotCenterY"};
    TuningControl::CNumber scrollX {this, "Rays.AnimTexture.x"};
    TuningControl::CNumber scrollY {this, "Rays.AnimTexture.y"};
    TuningControl::CNumber scalingX {this, "Rays.AnimTexture.ScalingX"};
    TuningControl::CNumber scalingY {this, "Rays.AnimTexture.ScalingY"};
    TuningControl::CNumber disappearDistance {this, "Rays.StaticRay.DisappearDist"};
    TuningControl::CNumber startDisappearDistance {this, "Rays.StaticRay.StartDisappearDist"};
};

// One static ray's strength (0 to 255), by its object's name ("Ray01").
struct StaticRayValues : TuningControl::CValueSet {
    explicit StaticRayValues(const std::string& ray = std::string()) : CValueSet("Rays", {{"ray", ray}}) { }

    TuningControl::CNumber alpha {this, "Rays.Static.Alpha.<ray>"};
};

// One ray fan by its number ("1"): its turning speed, the arc in which its pieces are shortened, and its noise.
struct SunRayFanValues : TuningControl::CValueSet {
    explicit SunRayFanValues(const std::string& fan = std::string()) : CValueSet("Rays", {{"fan", fan}}) { }

    // Degrees a second.
    TuningControl::CNumber rotationSpeed {this, "Rays.<fan>.RotationSpeed"};
    TuningControl::CNumber minScale {this, "Rays.<fan>.MinScale"};
    // Degrees, as the two arcs.
    TuningControl::CNumber minScaleAngle {this, "Rays.<fan>.MinScaleAngle"};
    TuningControl::CNumber scaleArcLength {this, "Rays.<fan>.ScaleArcLength"};
    TuningControl::CNumber minScaleArcLength {this, "Rays.<fan>.MinScaleArcLength"};
    TuningControl::CNumber noiseFrequency {this, "Rays.<fan>.Noise.NoiseFreq"};
    TuningControl::CNumber noiseScale {this, "Rays.<fan>.Noise.NoiseScale"};
    TuningControl::CNumber noiseStrength {this, "Rays.<fan>.Noise.NoiseStr"};
};
