// The volume law of the audio subsystem: percent of full loudness to a
// DirectSound attenuation in hundredths of a decibel and back (0 % is silence).
#pragma once

// A volume setting as a percent: below 0 gives 0, above 100 gives 100.
unsigned ClampPercent(long long percent);
// 0 gives -10000, above 100 counts as 100; otherwise floor(5000 x log10(p / 100) + 0.5), single precision.
long PercentToAttenuation(unsigned percent);
// -10000 gives 0; otherwise floor(100 x 10^(a / 5000) + 0.5), single precision.
unsigned AttenuationToPercent(long attenuation);
// A percent mapped into a volume range: truncate(p / 100 x (max - min) + min)
// unless the range is exactly 0..100.
unsigned MapVolumeToRange(unsigned percent, unsigned minimum, unsigned maximum);
