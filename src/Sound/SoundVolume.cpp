// The percent / attenuation volume law shared by sounds, streams and music.
#include "Sound/SoundVolume.h"

#include <cmath>

unsigned ClampPercent(long long percent)
{
    // Clamping on the long long happens before the cast, so a huge or negative setting cannot wrap
    // into a valid percent.
    return percent < 0 ? 0u : percent > 100 ? 100u : static_cast<unsigned>(percent);
}

long PercentToAttenuation(unsigned percent)
{
    if (percent == 0) return -10000;
    // Above full loudness DirectSound refuses the (positive) attenuation on every call.
    if (percent > 100) percent = 100;
    // 50 gives 5000 x -0.30103 + 0.5 = -1504.65, floored to -1505.
    const float attenuation = std::floor(5000.0f * std::log10(static_cast<float>(percent) * 0.01f) + 0.5f);
    return attenuation < -10000.0f ? -10000 : static_cast<long>(attenuation);
}

unsigned AttenuationToPercent(long attenuation)
{
    // Tested apart because the formula would turn -10000 into 1, not silence.
    if (attenuation == -10000) return 0;
    const float percent = std::floor(100.0f * std::pow(10.0f, static_cast<float>(attenuation) * 0.0002f) + 0.5f);
    return static_cast<unsigned>(percent);
}

unsigned MapVolumeToRange(unsigned percent, unsigned minimum, unsigned maximum)
{
    if (percent > 100) percent = 100;
    if (minimum == 0 && maximum == 100) return percent;
    // Both ends become floats before the subtraction, so a maximum below the minimum gives a
    // negative span, not an unsigned wrap. 50 in 0..255 gives 127.5, cut to 127.
    const float span = static_cast<float>(maximum) - static_cast<float>(minimum);
    return static_cast<unsigned>(static_cast<float>(percent) * 0.01f * span + static_cast<float>(minimum));
}
