// Whole numbers the sound schedule takes from tuning values: a value that is not a number, or lies outside what the
// schedulers can use, is held inside their range instead of reaching them (a count of calls below 1, a negative
// or huge number of channels).
#pragma once

#include "Utils/NumericUtils.h"

// A number of seconds to wait: never negative, not a number counts as none.
inline float ClampedDelay(float value)
{
    return value > 0.0f ? value : 0.0f;
}

// Bird calls that may sound at once from one scheduler, and how often one call may repeat.
constexpr int kMaxBirdChannels = 16;
constexpr int kMaxCallRepeats = 100;
