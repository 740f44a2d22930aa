// The leaves' tuning values: each group of the groups file sways with the wave values under "Leaves.<group>.", and
// "Leaves.AlphaRef" is the alpha test of the crowns the scene draws itself (a set-up the player does not run).
#pragma once

#include "Utils/TuningControl/TuningControl.h"

#include <string>

// One group's 27 wave values ("Leaves" for the shipped file's). A group the groups file names and the values file
// lacks sways with the code's own values.
struct LeavesGroupValues : TuningControl::CValueSet {
    explicit LeavesGroupValues(const std::string& group = std::string()) : CValueSet("Leaves", {{"group", group}})
    {
        MayBeAbsent();
    }

    // Each into all four components of its distortion vector.
    TuningControl::CVector<3> waveDistort {this, "Leaves.<group>.WaveDistort.", "XYZ"};
    TuningControl::CVector<4> waveDirX {this, "Leaves.<group>.WaveDirX.", "XYZW"};
    TuningControl::CVector<4> waveDirY {this, "Leaves.<group>.WaveDirY.", "XYZW"};
    TuningControl::CVector<4> waveSpeed {this, "Leaves.<group>.WaveSpeed.", "XYZW"};
    TuningControl::CVector<4> lightingWaveScale {this, "Leaves.<group>.LightingWaveScale.", "XYZW"};
    TuningControl::CVector<4> lightingScaleBias {this, "Leaves.<group>.LightingScaleBias.", "XYZW"};
    TuningControl::CNumber waveFrequency {this, "Leaves.<group>.WaveFrequency"};
    TuningControl::CNumber windChangeFrequency {this, "Leaves.<group>.Wind.ChangeFrequency"};
    TuningControl::CNumber windMaxScale {this, "Leaves.<group>.Wind.MaxScale"};
    TuningControl::CNumber windMinScale {this, "Leaves.<group>.Wind.MinScale"};
};

struct TreeLeavesValues : TuningControl::CValueSet {
    TreeLeavesValues() : CValueSet("Leaves") { }

    TuningControl::CNumber alphaRef {this, "Leaves.AlphaRef"};
};
