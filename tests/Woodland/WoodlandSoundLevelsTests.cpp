// Our sounds as mastered, decoded from the player's resources and carried through the default volumes (the settings,
// the ambient bed's range, the volume law): the bed reaches the speaker comfortably loud, the calls stand out of it,
// and nothing is clipped in the files; and the calls' places in our scene lie near enough to every viewpoint, for
// their nearest distances, that they keep most of that level.
#include "App/VelmoraApp.h"
#include "ScreensaverAppTestAccess.h"

#include "Scene/Camera.h"
#include "Scene/GeomObject.h"
#include "Scene/Object.h"
#include "Scene/Scene.h"
#include "Sound/OggSoundRead.h"
#include "Sound/SoundVolume.h"
#include "Utils/TuningControl/TuningControl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Level {
    double rmsDb = -200.0;  // over all channels, dBFS
    double peakDb = -200.0; // dBFS
};

double Decibels(double amplitude)
{
    return 20.0 * std::log10(std::max(amplitude, 1e-10));
}

// The whole sound as the player decodes it (16-bit PCM).
Level Measure(const char* name)
{
    COggSoundRead reader;
    if (FAILED(reader.Open(0, name))) return Level();
    std::vector<BYTE> pcm(reader.GetSize());
    unsigned read = 0;
    if (FAILED(reader.Read(unsigned(pcm.size()), pcm.data(), &read)) || read == 0) return Level();
    double sum = 0.0;
    int peak = 0;
    const size_t samples = read / 2;
    for (size_t i = 0; i < samples; ++i) {
        int16_t v;
        std::memcpy(&v, &pcm[2 * i], 2);
        sum += double(v) * v;
        peak = std::max(peak, std::abs(int(v)));
    }
    Level level;
    level.rmsDb = Decibels(std::sqrt(sum / samples) / 32768.0);
    level.peakDb = Decibels(peak / 32768.0);
    return level;
}

// DirectSound's attenuation for a volume percent, in dB.
double VolumeDb(unsigned percent)
{
    return PercentToAttenuation(percent) / 100.0;
}

class WoodlandSoundLevels : public ::testing::Test {
protected:
    void SetUp() override
    {
        CScreensaverAppTestAccess::TuningControl(*app).LoadFromResource();
        app->SetDefaultSettings();
    }
    int Setting(const char* name) { return CScreensaverAppTestAccess::Settings(*app).Get(name).GetInt(); }
    float Value(const char* name) { return *CScreensaverAppTestAccess::TuningControl(*app).GetValuePtr(name); }

    std::unique_ptr<CVelmoraApp> app = std::make_unique<CVelmoraApp>(std::string());
};

TEST_F(WoodlandSoundLevels, TheBedIsComfortablyLoudAtTheDefaultsAndTheCallsStandOutOfIt)
{
    // The sounds' volume and the bed's range at their defaults, through the volume law (48 %: about -16 dB).
    const unsigned sounds = unsigned(Setting("SoundsVolumePercentage"));
    const unsigned bedPercent = MapVolumeToRange(sounds, 0, unsigned(Value("Sounds.Ambient.MaxVolume")));
    ASSERT_GT(bedPercent, 0u);
    const Level bed = Measure("ambient01.ogg");
    const double bedAtSpeaker = bed.rmsDb + VolumeDb(bedPercent);
    EXPECT_GE(bedAtSpeaker, -27.0) << "bed " << bed.rmsDb << " dBFS in the file, " << VolumeDb(bedPercent) << " dB";
    EXPECT_LE(bedAtSpeaker, -22.0) << "bed " << bed.rmsDb << " dBFS in the file, " << VolumeDb(bedPercent) << " dB";
    EXPECT_LE(bed.peakDb, -0.3) << "the bed's loudest sample, decoded";

    // A call at its nearest distance plays at the sounds' volume; from the scene's places it comes a few dB softer.
    const struct {
        const char* name;
        double overBed; // dB its RMS stands over the bed's at the speaker, at least
    } calls[] = {{"woodpecker01.ogg", 8.0}, {"woodpecker02.ogg", 6.0}, {"cuckoo01.ogg", 11.0}};
    for (const auto& call : calls) {
        SCOPED_TRACE(call.name);
        const Level level = Measure(call.name);
        const double atSpeaker = level.rmsDb + VolumeDb(sounds);
        EXPECT_GE(atSpeaker - bedAtSpeaker, call.overBed) << level.rmsDb << " dBFS in the file";
        EXPECT_LE(atSpeaker, -8.0) << "calls come in under the bed's ceiling's worth of room";
        EXPECT_LE(level.peakDb, -0.3) << "the loudest sample, decoded";
    }
}

// DirectSound's distance law: full level within the nearest distance, then 6 dB less for each doubling.
TEST_F(WoodlandSoundLevels, TheCallsPlacesInTheTreesAreHeardFromEveryViewpoint)
{
    std::unique_ptr<Scene> scene(new Scene(nullptr));
    scene->LoadScene("Velmora.SSS", nullptr);
    scene->GetRoot()->UpdateHierarchy();
    std::vector<D3DXVECTOR3> places;
    for (int i = 1; i <= 10; ++i) {
        char name[32];
        std::snprintf(name, sizeof(name), "Dummy_birdsound%02i", i);
        if (Object* place = scene->GetObject(name, Object::Any)) places.push_back(*place->GetPosition());
    }
    ASSERT_EQ(10u, places.size());
    const struct {
        const char* value;
        double meanDb, farthestDb; // the mean power over the places, and the farthest place, at least
    } calls[] = {{"Sounds.Woodpecker.MinDistance", -4.5, -10.0}, {"Sounds.Cuckoo.MinDistance", -3.5, -8.0}};
    for (int i = 1; i <= 8; ++i) {
        char name[32];
        std::snprintf(name, sizeof(name), "Camera%02i_01", i);
        Camera* viewpoint = scene->GetCamera(name);
        ASSERT_NE(nullptr, viewpoint) << name;
        const D3DXVECTOR3 ear = *viewpoint->GetPosition();
        for (const auto& call : calls) {
            SCOPED_TRACE(std::string(name) + " " + call.value);
            const double nearest = Value(call.value);
            double power = 0.0, farthest = 0.0;
            for (const D3DXVECTOR3& place : places) {
                const D3DXVECTOR3 apart = place - ear;
                const double gain = std::min(1.0, nearest / std::max(1e-3, double(D3DXVec3Length(&apart))));
                power += gain * gain / places.size();
                farthest = std::min(gain, farthest == 0.0 ? 1.0 : farthest);
            }
            EXPECT_GE(10.0 * std::log10(power), call.meanDb);
            EXPECT_GE(Decibels(farthest), call.farthestDb);
        }
    }
}

} // namespace
