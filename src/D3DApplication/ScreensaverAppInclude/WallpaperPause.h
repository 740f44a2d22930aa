// Why the animated wallpaper is paused: the reasons that hold it (covered by
// other programs' windows, running on battery or battery saver, the session
// locked or disconnected, the display off), each counted only while its
// settings switch is on. Pausing is
// not the user's Stop: it changes nothing the menu shows or toggles.
#pragma once

#include <string>

class CWallpaperPause {
public:
    enum Reason { kCovered, kOnBattery, kSessionLocked, kSessionDisconnected, kDisplayOff, kReasonCount };

    // The switches of the settings values: covered, battery, and the session and display together.
    void SetSwitches(bool covered, bool battery, bool sessionAndDisplay);
    bool IsSwitchedOn(Reason reason) const;
    // Records whether a reason holds now; true when that changed whether the wallpaper is paused.
    bool Set(Reason reason, bool holds);
    bool Holds(Reason reason) const { return m_bHolds[reason]; }
    bool IsPaused() const;
    // The line the menu and the tooltip show while paused ("Paused: ..."); empty while not paused.
    std::string Describe() const;
    // The English text of a reason, after "Paused: ".
    static const char* ReasonText(Reason reason);

private:
    bool m_bSwitches[kReasonCount] = {true, true, true, true, true};
    bool m_bHolds[kReasonCount] = {};
};
