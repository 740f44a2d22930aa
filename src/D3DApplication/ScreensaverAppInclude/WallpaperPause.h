// Why the animated wallpaper is paused: the reasons that hold it (other
// programs' windows cover it or one is maximised, running on battery or
// battery saver, the session locked or disconnected, the display off), each
// counted only while its settings switch is on. One table row per reason names
// its switch, the switch's default, how the reason is found and the text the
// menu shows, so a new reason is one row (and its look in the pause watch,
// which does not build without it). Pausing is not the user's Stop: it changes
// nothing the menu shows or toggles.
#pragma once

#include "Utils/SettingsContract.h"
#include "Utils/SettingsTree.h"

#include <string>
#include <vector>

class CWallpaperPause {
public:
    enum Reason { kCovered, kMaximised, kOnBattery, kSessionLocked, kSessionDisconnected, kDisplayOff, kReasonCount };

    // How a reason is found. By a look: the watch can find it again at any moment (the cover, the power source), so
    // switched off it is forgotten and switched on it is looked at. By its notifications alone (the session, the
    // display): no look could find it again, so what they told is kept while its switch is off.
    enum class Found { kByLook, kByNotification };

    struct ReasonRow {
        Reason reason;
        const IntSetting* setting; // the live setting whose value above 0 lets the reason pause (rows may share one)
        int switchDefault;         // that setting's value when the settings hold none
        Found found;
        const char* text; // the reason in English after "Paused: ", and with it the key of its translation
    };
    struct ReasonTable {
        const ReasonRow* first;
        const ReasonRow* last;
        const ReasonRow* begin() const { return first; }
        const ReasonRow* end() const { return last; }
    };
    // The table, in the order the menu prefers when several reasons hold.
    static ReasonTable Reasons();
    static const ReasonRow& RowOf(Reason reason);
    // True for the reasons a look finds again at any moment.
    static bool CanLookAt(Reason reason) { return RowOf(reason).found == Found::kByLook; }
    // The switches' settings, each once.
    static std::vector<const IntSetting*> SwitchSettings();

    // Every switch at its default until ReadSwitches.
    CWallpaperPause();

    // Sets every switch of the table to its default in the settings.
    static void PutDefaultSwitches(CSettingsTree& settings);
    // Takes every reason's switch from the settings (the row's default where they hold no int);
    // true when that changed whether the wallpaper is paused.
    bool ReadSwitches(CSettingsTree& settings);
    bool IsSwitchedOn(Reason reason) const { return m_bSwitches[reason]; }
    // Records whether a reason holds now; true when that changed whether the wallpaper is paused.
    bool Set(Reason reason, bool holds);
    bool Holds(Reason reason) const { return m_bHolds[reason]; }
    bool IsPaused() const;
    // The reason the menu shows: the first in the table that holds and is switched on; kReasonCount when none.
    Reason Shown() const;
    // The line the menu and the tooltip show while paused ("Paused: ..."), in English; empty while not paused.
    std::string Describe() const;
    // The English text of a reason, after "Paused: ".
    static const char* ReasonText(Reason reason) { return RowOf(reason).text; }

private:
    bool m_bSwitches[kReasonCount] = {};
    bool m_bHolds[kReasonCount] = {};
};
