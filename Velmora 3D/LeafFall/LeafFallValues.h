// The leaf falls' tuning values, each fall's under its name ("LeafFall" the far fall over the whole wood,
// "LeafFallNear" the near one in front of the viewpoints): the three presets of how many leaves fall and how often,
// the box they start in, their direction, speed and size, and the noise that drifts, tumbles and shakes each leaf.
#pragma once

#include "Utils/TuningControl/TuningControl.h"

#include <string>

inline constexpr char kFarLeafFall[] = "LeafFall";
inline constexpr char kNearLeafFall[] = "LeafFallNear";

struct LeafFallValues : TuningControl::CValueSet {
    explicit LeafFallValues(const std::string& fall = std::string()) : CValueSet("LeafFall", {{"fall", fall}}) { }

    // One preset: how many leaves, the range of seconds between two starts, and how long it lasts.
    struct Preset {
        TuningControl::CNumber leaves;
        TuningControl::CNumber minInterval;
        TuningControl::CNumber maxInterval;
        TuningControl::CNumber seconds;
    };
    Preset max {{this, "<fall>.Max.NumLeafs"}, {this, "<fall>.Max.MinInterval"}, {this, "<fall>.Max.MaxInterval"},
            {this, "<fall>.Max.LeavesTime"}};
    Preset min {{this, "<fall>.Min.NumLeafs"}, {this, "<fall>.Min.MinInterval"}, {this, "<fall>.Min.MaxInterval"},
            {this, "<fall>.Min.LeavesTime"}};
    Preset med {{this, "<fall>.Med.NumLeafs"}, {this, "<fall>.Med.MinInterval"}, {this, "<fall>.Med.MaxInterval"},
            {this, "<fall>.Med.LeavesTime"}};
    TuningControl::CVector<3> areaSize {this, "<fall>.AreaSize.", "xyz"};
    TuningControl::CVector<3> baseFallDirection {this, "<fall>.BaseFallDirection.", "xyz"};
    TuningControl::CNumber minSpeed {this, "<fall>.MinSpeed"};
    TuningControl::CNumber maxSpeed {this, "<fall>.MaxSpeed"};
    TuningControl::CNumber scale {this, "<fall>.Scale"};
};

// Each leaf's three noise generators: its drift off the fall direction, its tumbling and its shaking.
struct LeafFallNoiseValues : TuningControl::CValueSet {
    explicit LeafFallNoiseValues(const std::string& fall = std::string()) : CValueSet("LeafFall", {{"fall", fall}}) { }

    TuningControl::CVector<3> driftStrength {this, "<fall>.Noise.BaseFallDirection.Strength.", "xyz"};
    TuningControl::CVector<3> driftFrequency {this, "<fall>.Noise.BaseFallDirection.Frequency.", "xyz"};
    TuningControl::CVector<3> rotationStrength {this, "<fall>.Noise.Rotation.Strength.", "xyz"};
    TuningControl::CVector<3> rotationFrequency {this, "<fall>.Noise.Rotation.Frequency.", "xyz"};
    TuningControl::CVector<3> translationStrength {this, "<fall>.Noise.Translation.Strength.", "xyz"};
    TuningControl::CVector<3> translationFrequency {this, "<fall>.Noise.Translation.Frequency.", "xyz"};
};
