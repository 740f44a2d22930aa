// The delayed rest of the sound device in a wallpaper pause.
#include "D3DApplication/ScreensaverAppInclude/SoundRestDelay.h"

#include "Utils/Timer.h"

#include <cmath>

bool CSoundRestDelay::Arm(HWND window, CTimer* clock)
{
    Disarm();
    if (!window || !clock) return false;
    m_hWindow = window;
    m_pClock = clock;
    m_fArmedAt = clock->GetTime();
    if (SetTimerFor(kSeconds)) return true;
    m_hWindow = nullptr;
    return false;
}

void CSoundRestDelay::Disarm()
{
    if (!m_hWindow) return;
    KillTimer(m_hWindow, kTimerId);
    m_hWindow = nullptr;
}

bool CSoundRestDelay::OnTimer()
{
    if (!m_hWindow) return false;
    const double now = m_pClock->GetTime();
    // A clock set back (the framework starts it anew with the first frame, after a pause taken at the start) counts
    // from there.
    if (now < m_fArmedAt) m_fArmedAt = now;
    const double left = kSeconds - (now - m_fArmedAt);
    // A timer's own rounding may bring it a millisecond before the clock says so: that counts as due.
    if (left > 0.001 && SetTimerFor(left)) return false;
    Disarm();
    return true;
}

bool CSoundRestDelay::SetTimerFor(double seconds)
{
    const UINT ms = static_cast<UINT>(std::ceil(seconds * 1000.0));
    return SetTimer(m_hWindow, kTimerId, ms > 0 ? ms : 1, nullptr) != 0;
}
