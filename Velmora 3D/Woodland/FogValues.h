// The woodland's fog values, "Fog.": the mode, the linear range and the colour the grass and the leaves fog their own
// programs with, each at a density of its own. The device fog of every frame reads its own set (App/WoodlandValues.h).
#pragma once

#include "Utils/TuningControl/TuningControl.h"

struct FogValues : TuningControl::CValueSet {
    FogValues() : CValueSet("Fog") { }

    // 0 (none) to 3 (linear), as FogModeFromValue reads it.
    TuningControl::CNumber mode {this, "Fog.Mode"};
    TuningControl::CNumber linearStart {this, "Fog.LinearStart"};
    TuningControl::CNumber linearEnd {this, "Fog.LinearEnd"};
    // The grass's and the leaves' programs'.
    TuningControl::CColor color {this, "Fog.Color.", "rgb"};
    TuningControl::CNumber grassDensity {this, "Fog.GrassDensity"};
    TuningControl::CNumber grassVolumeStart {this, "Fog.VolLinearStart"};
    TuningControl::CNumber grassVolumeEnd {this, "Fog.VolLinearEnd"};
    TuningControl::CNumber leavesDensity {this, "Fog.LeavesDensity"};
};
