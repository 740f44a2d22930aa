// The wallpaper's pause reasons as a table, and the text that says which one holds.
#include "D3DApplication/ScreensaverAppInclude/WallpaperPause.h"

#include "Utils/SettingsContract.h"

#include <iterator>

namespace {

using Row = CWallpaperPause::ReasonRow;

// A reason's switch is its setting of the settings contract, with the framework's default there.
constexpr Row ReasonOf(CWallpaperPause::Reason reason, const IntSetting& setting, const char* text)
{
    return {reason, setting.name, setting.framework.value, text};
}

// A maximised window shares the full-screen switch: to a user both are a program in front of the wallpaper.
constexpr Row kReasons[] = {
        ReasonOf(CWallpaperPause::kCovered, Setting::PauseWhenCovered, "a full-screen program is running"),
        ReasonOf(CWallpaperPause::kMaximised, Setting::PauseWhenCovered, "a program is maximised"),
        ReasonOf(CWallpaperPause::kOnBattery, Setting::PauseOnBattery, "the computer runs on battery"),
        ReasonOf(CWallpaperPause::kSessionLocked, Setting::PauseWhenLocked, "the session is locked"),
        ReasonOf(CWallpaperPause::kSessionDisconnected, Setting::PauseWhenLocked, "the session is disconnected"),
        ReasonOf(CWallpaperPause::kDisplayOff, Setting::PauseWhenLocked, "the display is off"),
};
static_assert(std::size(kReasons) == CWallpaperPause::kReasonCount, "every reason has its row");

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

void CWallpaperPause::PutDefaultSwitches(CSettingsTree& settings)
{
    for (const Row& row : kReasons) settings.Get(row.setting) = CSettingsValue(row.switchDefault);
}

bool CWallpaperPause::ReadSwitches(CSettingsTree& settings)
{
    const bool wasPaused = IsPaused();
    for (const Row& row : kReasons) {
        const int value = settings.HasValue(row.setting, CSettingsValue::TYPE_INT) ? settings.Get(row.setting).GetInt()
                                                                                   : row.switchDefault;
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
