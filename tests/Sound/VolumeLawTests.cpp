// The volume law, the range mapping and the speaker texts.
#include "Sound/DirectSoundDevice.h"
#include "Sound/SoundVolume.h"

#include <gtest/gtest.h>

// The expected numbers fit an attenuation of 5000 * log10(percent / 100), rounded to the nearest
// hundredth of a decibel. For 50 % that is 5000 * -0.30103 = -1505, and for 20 % it is -3494.85,
// so -3495. Zero has no logarithm and takes the floor of -10000.
TEST(VolumeLaw, PercentAndAttenuationConvertBothWays)
{
    const struct {
        unsigned percent;
        long attenuation;
    } toAttenuation[] = {{0, -10000}, {1, -10000}, {10, -5000}, {50, -1505}, {100, 0}, {20, -3495}};
    for (const auto& c : toAttenuation) {
        SCOPED_TRACE(c.percent);
        EXPECT_EQ(c.attenuation, PercentToAttenuation(c.percent));
    }
    // The way back isn't an exact inverse at the floor: 0 % and 1 % both become -10000, and -10000
    // reads as 0 %.
    const struct {
        long attenuation;
        unsigned percent;
    } toPercent[] = {{-10000, 0}, {-5000, 10}, {0, 100}, {-1505, 50}};
    for (const auto& c : toPercent) {
        SCOPED_TRACE(c.attenuation);
        EXPECT_EQ(c.percent, AttenuationToPercent(c.attenuation));
    }
}

TEST(VolumeLaw, SettingsAboveFullLoudnessAreFullLoudness)
{
    // DirectSound refuses a positive attenuation: a stored 150 % would fail on every call.
    EXPECT_EQ(0, PercentToAttenuation(150));
    // The largest unsigned value shows a limit applied too late, after a multiplication has
    // wrapped or a conversion has turned it negative.
    EXPECT_EQ(0, PercentToAttenuation(~0u));
    // Without the clamp, 150 % of a range of 20 would give 30.
    EXPECT_EQ(20u, MapVolumeToRange(150, 0, 20));
    EXPECT_EQ(100u, MapVolumeToRange(150, 0, 100));
    // The input is a signed 64-bit number. The low 32 bits of 1LL << 40 are zero, so narrowing
    // before clamping would yield 0 instead of 100.
    const long long settings[][2] = {{-20, 0}, {0, 0}, {55, 55}, {100, 100}, {150, 100}, {1LL << 40, 100}};
    for (const auto& c : settings) {
        SCOPED_TRACE(c[0]);
        EXPECT_EQ(static_cast<unsigned>(c[1]), ClampPercent(c[0]));
    }
}

TEST(VolumeLaw, PercentMapsIntoARange)
{
    EXPECT_EQ(20u, MapVolumeToRange(100, 0, 20));
    EXPECT_EQ(10u, MapVolumeToRange(50, 0, 20));
    EXPECT_EQ(73u, MapVolumeToRange(73, 0, 100));
    // A lower bound above zero shifts the result: 10 + 50 % of the 90 between the bounds is 55.
    EXPECT_EQ(55u, MapVolumeToRange(50, 10, 100));
}

TEST(SpeakerConfig, EachConfigurationHasItsText)
{
    // DSSPEAKER_COMBINED keeps the configuration in the low byte and the arc in bits 16 to 23, so
    // both must be separated before a text is chosen. An arc of 15 gets no second sentence, yet
    // the line break after the first stays.
    const struct {
        DWORD config;
        const char* text;
    } cases[] = {
            {DSSPEAKER_HEADPHONE, "The audio is played through headphones."},
            {DSSPEAKER_MONO, "The audio is played through a single speaker."},
            {DSSPEAKER_COMBINED(DSSPEAKER_STEREO, 20),
                    "The audio is played through stereo speakers.\nThe speakers are directed over an arc of 20 "
                    "degrees."},
            {DSSPEAKER_COMBINED(DSSPEAKER_STEREO, 180),
                    "The audio is played through stereo speakers.\nThe speakers are directed over an arc of 180 "
                    "degrees."},
            {DSSPEAKER_COMBINED(DSSPEAKER_STEREO, 15), "The audio is played through stereo speakers.\n"},
            {DSSPEAKER_7POINT1,
                    "The audio is played through a speaker arrangement of seven surround speakers with a subwoofer."},
            {8, "unknown speaker config"},
            {9, "unknown speaker config"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.config);
        EXPECT_EQ(c.text, DescribeSpeakerConfig(c.config));
    }
}
