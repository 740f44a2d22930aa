// The woodland's sound layer on the shell's audio: the looping ambient bed and the bird calls of the table at the
// scene's bird markers with their tuning values. The music is the application's (App/VelmoraMusic.cpp).
#include "BirdCalls/BirdCallsFeature.h"

#include "BirdCalls/BirdCalls.h"
#include "BirdCalls/SoundCounts.h"
#include "BirdCalls/SoundScheduler.h"
#include "Scene/Scene.h"
#include "Sound/SoundDecodeAhead.h"
#include "Sound/SoundObject.h"
#include "Woodland/WoodlandContext.h"

namespace {
// Bird calls fade with distance from their minimum distance on; nothing is cut off.
constexpr float kBirdMaxDistance = 1000000.0f;
} // namespace

BirdCallsFeature::BirdCallsFeature() : m_BirdCallSchedulers(kBirdCallCount) { }

BirdCallsFeature::~BirdCallsFeature() = default;

void BirdCallsFeature::DecodeSoundsAhead()
{
    // In the order InitBirdCalls loads them.
    std::vector<CSoundDecodeAhead::Request> sounds = {{kAmbientSoundFile, SoundObject::kOgg}};
    for (const BirdCall& call : kBirdCalls)
        for (const char* file : call.files)
            if (file) sounds.push_back({file, SoundObject::kOgg});
    CSoundDecodeAhead::Start(sounds);
}

void BirdCallsFeature::InitBirdCalls(const WoodlandContext& context)
{
    if (!context.soundsReady || m_pAmbientSound) return;
    m_pAmbientSound = context.loadSound(kAmbientSoundFile, false, false);
    std::vector<Object*> markers;
    if (context.mainScene) markers = context.mainScene->GetObjectsMatching(kBirdMarkerPattern);
    for (size_t i = 0; i < kBirdCallCount; ++i) {
        for (Object* marker : markers) m_BirdCallSchedulers[i].AddPosition(marker);
        for (const char* file : kBirdCalls[i].files)
            if (file) m_BirdCallSchedulers[i].AddSound(context.loadSound(file, true, false));
    }
    ApplySoundSettings(context);
}

void BirdCallsFeature::ApplySoundSettings(const WoodlandContext& context)
{
    TuningControl& tuning = context.tuning;
    // Looked up whether or not the sound loaded: a run without sound still checks the names against the values file.
    m_AmbientValues.Bind(tuning);
    if (m_pAmbientSound)
        m_pAmbientSound->SetMaxVolume(static_cast<unsigned>(ClampedCount(m_AmbientValues.maxVolume.Get(), 0, 100)));
    for (size_t i = 0; i < kBirdCallCount; ++i) {
        const BirdCall& call = kBirdCalls[i];
        const BirdCallValues& values = m_CallValues.For(tuning, call.name);
        SoundScheduler& scheduler = m_BirdCallSchedulers[i];
        for (int sound = 0; sound < scheduler.GetSoundCount(); ++sound)
            scheduler.GetSound(sound)->SetObjectProperties(values.minDistance.Get(), kBirdMaxDistance);
        scheduler.SetDelayRange(ClampedDelay(values.minTime.Get()), ClampedDelay(values.maxTime.Get()));
        scheduler.SetChannelCount(ClampedCount(values.channels.Get(), 0, kMaxBirdChannels));
        if (call.repeats)
            scheduler.SetRepeatRange(
                    ClampedCount(m_RepeatValues.For(tuning, call.name).maxRepeats.Get(), 1, kMaxCallRepeats));
    }
}

void BirdCallsFeature::UpdateBirdCalls(const WoodlandContext& context)
{
    if (!context.soundsReady) return;
    if (!m_bAmbientStarted) {
        m_bAmbientStarted = true;
        if (m_pAmbientSound) m_pAmbientSound->PlayBuffer(true);
    }
    for (SoundScheduler& scheduler : m_BirdCallSchedulers) scheduler.Update();
}
