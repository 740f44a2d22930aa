// The bird-call scheduler's arming, firing and follow-up of playing calls, and its default output on DirectSound.
#include "BirdCalls/SoundScheduler.h"

#include <cstdlib>

#include "Scene/Object.h"
#include "Sound/SoundObject.h"
#include "Utils/NumericUtils.h"

namespace {

class DirectSoundOutput : public SoundSchedulerOutput {
public:
    void SetPosition(SoundObject* sound, const D3DXVECTOR3& position) override { sound->SetPosition(position); }
    void PlayTimes(SoundObject* sound, unsigned plays) override { sound->PlayBufferTimes(plays); }
    bool IsPlaying(SoundObject* sound) override
    {
        IDirectSoundBuffer* buffer = sound->GetBuffer();
        DWORD status = 0;
        return buffer && SUCCEEDED(buffer->GetStatus(&status)) && (status & DSBSTATUS_PLAYING);
    }
};

DirectSoundOutput& DefaultOutput()
{
    static DirectSoundOutput output;
    return output;
}

// A call due longer ago than this was missed, not late: no frame ran while it was due (the clock jumped, as over a
// sleep it counted). It is not played then: its channel waits anew, so the calls of every channel never start at once.
constexpr double kMissedCallSeconds = 5.0;

} // namespace

SoundScheduler::SoundScheduler(CTimer* parentClock, SoundSchedulerOutput* output)
    : m_pParentClock(parentClock ? parentClock : GetGlobalTimer()), m_pOutput(output ? output : &DefaultOutput())
{ }

void SoundScheduler::SetDelayRange(float shortest, float longest)
{
    m_fShortestDelay = shortest;
    m_fLongestDelay = longest;
}

void SoundScheduler::SetRepeatRange(int most)
{
    m_nFewestPlays = 1;
    // The values file may hold 0 or less; the repeat draw divides by the range.
    m_nMostPlays = most < m_nFewestPlays ? m_nFewestPlays : most;
}

void SoundScheduler::SetChannelCount(int n)
{
    m_nChannelCount = n < 0 ? 0 : n;
    // Asked for late: an owner built before the global clock is chosen must not choose it.
    if (!m_pParentClock) m_pParentClock = GetGlobalTimer();
    if (size_t(m_nChannelCount) < m_Timers.size()) {
        m_Timers.erase(m_Timers.begin() + m_nChannelCount, m_Timers.end());
    } else {
        while (m_Timers.size() < size_t(m_nChannelCount)) m_Timers.emplace_back(1.0f, 0.0f, m_pParentClock);
    }
    for (CLocalTimer& timer : m_Timers) Arm(timer);
}

void SoundScheduler::Arm(CLocalTimer& timer)
{
    const float fraction = RandomFraction();
    timer.SetTime(-(m_fShortestDelay + fraction * (m_fLongestDelay - m_fShortestDelay)));
}

void SoundScheduler::Update()
{
    if (m_Places.GetCount() == 0 || m_Sounds.GetCount() == 0) return;
    for (CLocalTimer& timer : m_Timers) {
        const double overdue = timer.GetTime();
        if (!(overdue > 0.0)) continue;
        Arm(timer);
        if (overdue > kMissedCallSeconds) continue;
        SoundObject* sound = m_Sounds.GetNext();
        Object* place = m_Places.GetNext();
        m_Playing.emplace_back(sound, place);
        m_pOutput->SetPosition(sound, *place->GetPosition());
        const int range = m_nMostPlays - m_nFewestPlays + 1;
        m_pOutput->PlayTimes(sound, unsigned(m_nFewestPlays + std::rand() % range));
    }
    // Calls follow their places while they play; a stopped one is forgotten.
    for (auto it = m_Playing.begin(); it != m_Playing.end();) {
        if (m_pOutput->IsPlaying(it->first)) {
            m_pOutput->SetPosition(it->first, *it->second->GetPosition());
            ++it;
        } else {
            it = m_Playing.erase(it);
        }
    }
}
