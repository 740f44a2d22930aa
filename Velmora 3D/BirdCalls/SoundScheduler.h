// SoundScheduler: bird calls now and then from places in the scene. Each channel is a clock that, once its random
// wait is over, plays a sound chosen by least use at a marker chosen the same way; a call follows its marker while
// it plays. A call missed while the clock jumped is not played late.
#pragma once

#include <d3dx9math.h>

#include <utility>
#include <vector>

#include "Woodland/RandomSelector.h"
#include "Utils/Timer.h"

class Object;
class SoundObject;

// What the scheduler does to its sounds; the default drives SoundObject and DirectSound, tests record the calls.
class SoundSchedulerOutput {
public:
    virtual void SetPosition(SoundObject* sound, const D3DXVECTOR3& position) = 0;
    virtual void PlayTimes(SoundObject* sound, unsigned plays) = 0;
    // Whether the sound's buffer still plays.
    virtual bool IsPlaying(SoundObject* sound) = 0;

protected:
    ~SoundSchedulerOutput() = default;
};

class SoundScheduler {
public:
    // The channels' clocks run on the given parent (by default the global timer, asked for at the first
    // SetChannelCount); output null means DirectSound.
    explicit SoundScheduler(CTimer* parentClock = nullptr, SoundSchedulerOutput* output = nullptr);
    SoundScheduler(const SoundScheduler&) = delete;
    SoundScheduler& operator=(const SoundScheduler&) = delete;

    // The wait between two calls of one channel; used from each channel's next arming on.
    void SetDelayRange(float shortest, float longest);
    // Each call plays 1 to most times; a most below 1 counts as 1.
    void SetRepeatRange(int most);
    // Keeps n channels (a negative n as none) and restarts every wait.
    void SetChannelCount(int n);
    void AddPosition(Object* place) { m_Places.Add(place); }
    void AddSound(SoundObject* sound)
    {
        m_Sounds.Add(sound);
        m_SoundList.push_back(sound);
    }
    int GetSoundCount() const { return m_Sounds.GetCount(); }
    int GetPositionCount() const { return m_Places.GetCount(); }
    SoundObject* GetSound(int index) const { return m_SoundList[size_t(index)]; }

    void Update();

    int GetChannelCount() const { return m_nChannelCount; }
    int GetMostPlays() const { return m_nMostPlays; }
    // The calls that may still be playing, in start order.
    const std::vector<std::pair<SoundObject*, Object*>>& GetPlaying() const { return m_Playing; }

private:
    void Arm(CLocalTimer& timer);

    float m_fShortestDelay = 0.0f;
    float m_fLongestDelay = 0.0f;
    int m_nFewestPlays = 1;
    int m_nMostPlays = 1;
    int m_nChannelCount = 0;
    std::vector<CLocalTimer> m_Timers;
    std::vector<std::pair<SoundObject*, Object*>> m_Playing;
    RandomSelector<Object*> m_Places;
    RandomSelector<SoundObject*> m_Sounds;
    std::vector<SoundObject*> m_SoundList;
    CTimer* m_pParentClock;
    SoundSchedulerOutput* m_pOutput;
};
