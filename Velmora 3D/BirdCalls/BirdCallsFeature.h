// The woodland's bird calls over the looping ambient bed: each call sounds now and then from the scene's bird markers
// through a scheduler of its own, with its sound files and the "Sounds." tuning values of its name.
#pragma once

#include "BirdCalls/BirdCallsValues.h"

#include <vector>

class SoundObject;
class SoundScheduler;
struct WoodlandContext;

class BirdCallsFeature {
public:
    BirdCallsFeature();
    ~BirdCallsFeature();

    // Starts decoding the woodland's sounds on a worker thread, for InitBirdCalls to take.
    static void DecodeSoundsAhead();
    // The ambient bed and the calls at the markers, once the shell's sound is ready; a second run keeps the first's.
    void InitBirdCalls(const WoodlandContext& context);
    // Re-reads the "Sounds." tuning values into the ambient sound, the bird sounds and their schedulers.
    void ApplySoundSettings(const WoodlandContext& context);
    // Once a frame: the ambient bed starts on the first, the schedulers pick their next calls.
    void UpdateBirdCalls(const WoodlandContext& context);

private:
    friend struct CVelmoraAppTestAccess;

    // One a row of kBirdCalls.
    std::vector<SoundScheduler> m_BirdCallSchedulers;
    // Kept by the shell's sounds, which release it.
    SoundObject* m_pAmbientSound = nullptr;
    bool m_bAmbientStarted = false;
    AmbientSoundValues m_AmbientValues;
    TuningControl::CSetsByKey<BirdCallValues> m_CallValues;
    TuningControl::CSetsByKey<RepeatingCallValues> m_RepeatValues;
};
