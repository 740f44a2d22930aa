#pragma once

#include "Utils/Clock.h"

#include <cstdint>

// A clock in seconds (double precision); speeds are factors, 1 = real time.
class CTimer {
public:
    virtual void SetSpeed(float) { }
    virtual double GetSpeed() { return 0.0; }
    // Advances a global timer by one frame.
    virtual void Update() { }
    virtual double GetTime() = 0;
    virtual void SetTime(float) { }
    // Goes on from the time it shows, leaving out the time passed since its last update (a span nothing was
    // drawn in); unlike SetTime it keeps the time exact.
    virtual void Rebase() { }
    virtual double GetFrameTime() { return 0.0; }
    virtual double GetAverageFrameTime() { return 0.0; }
    virtual void SetFrameTime(float) { }
    virtual void Pause() { }
    virtual void Resume() { }
    virtual ~CTimer() = default;
};

// The performance counter (in testing mode the testing clock's milliseconds).
class CQueryPerformanceTimer : public CTimer {
public:
    CQueryPerformanceTimer();
    double GetTime() override;
    void SetTime(float fTime) override;

private:
    static int64_t CurrentCount();

    int64_t m_nStartCount;
    int64_t m_nFrequency;
    double m_dInverseFrequency;
    double m_dOffset = 0.0;
};

// The multimedia timer; each reading raises the timer resolution for its duration only.
class CMultimediaTimer : public CTimer {
public:
    CMultimediaTimer();
    void SetSpeed(float fSpeed) override;
    double GetTime() override;
    void SetTime(float fTime) override;

private:
    DWORD Read() const;

    DWORD m_dwStart;
    UINT m_nPeriod;
    float m_fOffset = 0.0f;
    float m_fSpeed = 1.0f;
};

// The per-frame global clock over a hardware timer: its time changes only in
// Update and SetTime, so it is constant within a frame.
template <class THardwareTimer> class CGlobalRealTimer : public CTimer {
public:
    CGlobalRealTimer() : m_dLastHardwareTime(m_HardwareTimer.GetTime()) { }

    void SetSpeed(float fSpeed) override { m_dSpeed = fSpeed; }
    double GetSpeed() override { return m_dSpeed; }

    void Update() override
    {
        if (m_bPaused) return;
        const double dHardwareTime = m_HardwareTimer.GetTime();
        ++m_nFrameCount;
        m_dFrameTime = (dHardwareTime - m_dLastHardwareTime) * m_dSpeed;
        m_dLastHardwareTime = dHardwareTime;
        m_dTime += m_dFrameTime;
    }

    double GetTime() override { return m_dTime; }

    void SetTime(float fTime) override
    {
        m_dTime = fTime;
        m_dAverageBase = fTime;
        m_dFrameTime = 0.0;
        m_dLastHardwareTime = m_HardwareTimer.GetTime();
        m_nFrameCount = 0;
    }

    void Rebase() override
    {
        m_dFrameTime = 0.0;
        m_dLastHardwareTime = m_HardwareTimer.GetTime();
    }

    double GetFrameTime() override { return m_dFrameTime; }
    void SetFrameTime(float fFrameTime) override { m_dFrameTime = fFrameTime; }

    // The mean frame time since the last SetTime. Paused spans never enter the
    // time, so they need no correction here.
    double GetAverageFrameTime() override
    {
        return m_nFrameCount == 0 ? 0.0 : (m_dTime - m_dAverageBase) / m_nFrameCount;
    }

    void Pause() override
    {
        m_bPaused = true;
        m_dFrameTime = 0.0;
    }

    void Resume() override
    {
        m_bPaused = false;
        m_dLastHardwareTime = m_HardwareTimer.GetTime();
    }

private:
    double m_dSpeed = 1.0;
    double m_dTime = 0.0;
    double m_dFrameTime = 0.0;
    THardwareTimer m_HardwareTimer;
    double m_dLastHardwareTime;
    bool m_bPaused = false;
    uint32_t m_nFrameCount = 0;
    double m_dAverageBase = 0.0;
};

// The testing-mode global clock: a fixed step per frame, so runs replay exactly.
class CGlobalDebugTimer : public CTimer {
public:
    // SetSpeed sets the step.
    void SetSpeed(float fStep) override { m_dStep = fStep; }
    void Update() override { m_dTime += m_dStep; }
    double GetTime() override { return m_dTime; }
    void SetTime(float fTime) override { m_dTime = fTime; }
    double GetFrameTime() override { return m_dStep; }

private:
    double m_dStep = 0.01f;
    double m_dTime = 0.0;
};

// A clock on a parent timer at its own speed. It advances only when read: each
// GetTime adds the parent time passed since the previous reading, times the speed.
class CLocalTimer : public CTimer {
public:
    CLocalTimer(float fSpeed, float fStartTime, CTimer* pParent);

    double GetTime() override;
    void SetTime(float fTime) override;
    // The span up to now counts at the old speed.
    void SetSpeed(float fSpeed) override;
    double GetSpeed() override { return m_fSpeed; }
    double GetFrameTime() override { return m_pParent->GetFrameTime() * m_fSpeed; }
    double GetAverageFrameTime() override { return m_pParent->GetAverageFrameTime() * m_fSpeed; }

private:
    float m_fSpeed;
    double m_dTime;
    double m_dLastParentTime;
    CTimer* m_pParent;
};

// A local clock at speed 1 from time 0 whose speed change also applies to the
// parent time not yet read, and whose time can jump.
class CAdjustableLocalTimer : public CTimer {
public:
    explicit CAdjustableLocalTimer(CTimer* pParent);

    double GetTime() override;
    void SetTime(float fTime) override;
    void SetSpeed(float fSpeed) override { m_fSpeed = fSpeed; }
    double GetSpeed() override { return m_fSpeed; }
    double GetFrameTime() override { return m_pParent->GetFrameTime() * m_fSpeed; }

    void AddTime(float fSeconds) { m_dTime += fSeconds; }

private:
    float m_fSpeed = 1.0f;
    double m_dTime = 0.0;
    double m_dLastParentTime;
    CTimer* m_pParent;
};

// 0 normal, 1 testing. Set before anything asks for the global timer.
void SetTimerTestingMode();
int GetTimerMode();

// The process-wide global clock, created on first use: the testing clock in
// testing mode, else a real one over the performance counter (or, without one,
// the multimedia timer).
CTimer* GetGlobalTimer();
