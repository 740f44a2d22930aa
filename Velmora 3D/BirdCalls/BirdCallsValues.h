// The woodland sounds' tuning values, "Sounds.": the ambient bed's loudness, and for each bird call of the table (by
// its name, "Cuckoo") the distance its loudness falls off from, the pause between calls, how many sound at once and,
// for a call that repeats, how many times at most.
#pragma once

#include "Utils/TuningControl/TuningControl.h"

#include <string>

struct AmbientSoundValues : TuningControl::CValueSet {
    AmbientSoundValues() : CValueSet("Sounds") { }

    // Percent, 0 to 100.
    TuningControl::CNumber maxVolume {this, "Sounds.Ambient.MaxVolume"};
};

struct BirdCallValues : TuningControl::CValueSet {
    explicit BirdCallValues(const std::string& call = std::string()) : CValueSet("Sounds", {{"call", call}}) { }

    TuningControl::CNumber minDistance {this, "Sounds.<call>.MinDistance"};
    // Seconds.
    TuningControl::CNumber minTime {this, "Sounds.<call>.MinTime"};
    TuningControl::CNumber maxTime {this, "Sounds.<call>.MaxTime"};
    TuningControl::CNumber channels {this, "Sounds.<call>.NumSimultaneousSounds"};
};

// Only a call that repeats has it.
struct RepeatingCallValues : TuningControl::CValueSet {
    explicit RepeatingCallValues(const std::string& call = std::string()) : CValueSet("Sounds", {{"call", call}}) { }

    TuningControl::CNumber maxRepeats {this, "Sounds.<call>.MaxLoopRange"};
};
