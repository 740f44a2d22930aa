// The glow pass's tuning values under its prefix ("Glow."): the blur's strength and passes, the advanced blur, the
// margins of the screen part it works on, and its switches.
#pragma once

#include "Utils/TuningControl/TuningControl.h"

#include <string>

struct GlowValues : TuningControl::CValueSet {
    explicit GlowValues(const std::string& glow = std::string()) : CValueSet("Glow", {{"glow", glow}}) { }

    TuningControl::CNumber totalBlur {this, "<glow>.TotalBlur"};
    TuningControl::CNumber adds {this, "<glow>.NumAdds"};
    TuningControl::CSwitch advanced {this, "<glow>.UseAdvancedSettings"};
    // The advanced blur's displacement, iterations and taps, taken together.
    TuningControl::CVector<3> advancedBlur {this, "<glow>.", {"Disp", "IterNum", "StepNum"}};
    // Left, top, right and bottom, as fractions of the screen.
    TuningControl::CVector<4> viewportExtents {this, "<glow>.ViewportExtents.", {"Left", "Top", "Right", "Bottom"}};
    TuningControl::CSwitch textureSpaceOptimization {this, "<glow>.UseTextureSpaceOptimization"};
    TuningControl::CSwitch drawSource {this, "<glow>.DrawSource"};
    TuningControl::CNumber modulateFactor {this, "<glow>.ModulateFactor"};
};
