// The wallpaper's pause reasons as a table, and the text that says which one holds.
#include "D3DApplication/ScreensaverAppInclude/WallpaperPause.h"

#include <algorithm>
#include <iterator>

namespace {

using Row = CWallpaperPause::ReasonRow;
using Found = CWallpaperPause::Found;

// A reason's switch is its setting of the settings contract, with the framework's default there.
constexpr Row ReasonOf(CWallpaperPause::Reason reason, const IntSetting& setting, Found found, const char* text)
{
    return {reason, &setting, setting.framework.value, found, text};
}

// A maximised window shares the full-screen switch: to a user both are a program in front of the wallpaper.
constexpr Row kReasons[] = {
        ReasonOf(CWallpaperPause::kCovered, Setting::PauseWhenCovered, Found::kByLook,
                "a full-screen program is running"),
        ReasonOf(CWallpaperPause::kMaximised, Setting::PauseWhenCovered, Found::kByLook, "a program is maximised"),
        ReasonOf(CWallpaperPause::kOnBattery, Setting::PauseOnBattery, Found::kByLook, "the computer runs on battery"),
        ReasonOf(CWallpaperPause::kSessionLocked, Setting::PauseWhenLocked, Found::kByNotification,
                "the session is locked"),
        ReasonOf(CWallpaperPause::kSessionDisconnected, Setting::PauseWhenLocked, Found::kByNotification,
                "the session is disconnected"),
        ReasonOf(CWallpaperPause::kDisplayOff, Setting::PauseWhenLocked, Found::kByNotification, "the display is off"),
};
static_assert(std::size(kReasons) == CWallpaperPause::kReasonCount, "every reason has its row");

// The settings dialog's switches act at once, as the README says: each is a live row the pause watch owns.
constexpr bool SwitchesAreLive()
{
    for (const Row& row : kReasons)
        if (!row.setting->live) return false;
    return true;
}
static_assert(SwitchesAreLive(), "a pause switch is a live setting");

constexpr bool RowsInReasonOrder()
{
    for (size_t i = 0; i < std::size(kReasons); ++i)
        if (kReasons[i].reason != static_cast<CWallpaperPause::Reason>(i)) return false;
    return true;
}
static_assert(RowsInReasonOrder(), "the rows follow the reasons' order");

} // namespace

CWallpaperPause::CWallpaperPause()
{
    for (const Row& row : kReasons) m_bSwitches[row.reason] = row.switchDefault > 0;
}

CWallpaperPause::ReasonTable CWallpaperPause::Reasons()
{
    return {std::begin(kReasons), std::end(kReasons)};
}

const Row& CWallpaperPause::RowOf(Reason reason)
{
    return kReasons[reason];
}

std::vector<const IntSetting*> CWallpaperPause::SwitchSettings()
{
    std::vector<const IntSetting*> settings;
    for (const Row& row : kReasons)
        if (std::find(settings.begin(), settings.end(), row.setting) == settings.end()) settings.push_back(row.setting);
    return settings;
}

void CWallpaperPause::PutDefaultSwitches(CSettingsTree& settings)
{
    for (const Row& row : kReasons) PutSetting(settings, *row.setting, row.switchDefault);
}

bool CWallpaperPause::ReadSwitches(CSettingsTree& settings)
{
    const bool wasPaused = IsPaused();
    for (const Row& row : kReasons) {
        const int value = HasSetting(settings, *row.setting) ? GetSetting(settings, *row.setting) : row.switchDefault;
        m_bSwitches[row.reason] = value > 0;
    }
    return IsPaused() != wasPaused;
}

bool CWallpaperPause::Set(Reason reason, bool holds)
{
    const bool wasPaused = IsPaused();
    m_bHolds[reason] = holds;
    return IsPaused() != wasPaused;
}

CWallpaperPause::Reason CWallpaperPause::Shown() const
{
    for (const Row& row : kReasons)
        if (m_bHolds[row.reason] && m_bSwitches[row.reason]) return row.reason;
    return kReasonCount;
}

bool CWallpaperPause::IsPaused() const
{
    return Shown() != kReasonCount;
}

std::string CWallpaperPause::Describe() const
{
    const Reason shown = Shown();
    return shown == kReasonCount ? std::string() : std::string("Paused: ") + ReasonText(shown);
}
