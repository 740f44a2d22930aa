// The sound device's rest in a wallpaper pause, put off until the pause has
// lasted a few seconds: a window that blinks over the wallpaper (a flashing
// notification, a launcher shown for a moment) pauses it again and again, and
// releasing and reopening DirectSound at each blink made the music stutter.
// The window's timer only wakes the check; the application's real-time clock
// decides, so a timer that comes early never rests the device before its time.
#pragma once

#include <windows.h>

class CTimer;

class CSoundRestDelay {
public:
    static constexpr UINT_PTR kTimerId = 0x7652; // beside the pause watch's timers
    // Five seconds: well past a blink or a glance at a full-screen window, to which the pause's own look adds up to
    // 1.25 s; short beside the minutes a pause for the battery, a lock or a program lasts, whose cost the rest saves
    // (the device open costs about a hundredth of a core here, the paused run a quarter of that).
    static constexpr double kSeconds = 5.0;

    // A pause began now: the timer is set on the window. False when no timer could be set (rest at once then).
    bool Arm(HWND window, CTimer* clock);
    // The pause or the run ended: the timer goes.
    void Disarm();
    // The timer's message: true, once, when the pause has lasted the delay (the timer goes then); a timer that came
    // early is set again for what is left.
    bool OnTimer();
    bool IsArmed() const { return m_hWindow != nullptr; }

private:
    bool SetTimerFor(double seconds);

    HWND m_hWindow = nullptr;
    CTimer* m_pClock = nullptr;
    double m_fArmedAt = 0.0;
};
