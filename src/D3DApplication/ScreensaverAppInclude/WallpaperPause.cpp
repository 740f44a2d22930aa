// The wallpaper's pause reasons and the text that says which one holds.
#include "D3DApplication/ScreensaverAppInclude/WallpaperPause.h"

void CWallpaperPause::SetSwitches(bool covered, bool battery, bool sessionAndDisplay)
{
    m_bSwitches[kCovered] = covered;
    m_bSwitches[kOnBattery] = battery;
    m_bSwitches[kSessionLocked] = sessionAndDisplay;
    m_bSwitches[kSessionDisconnected] = sessionAndDisplay;
    m_bSwitches[kDisplayOff] = sessionAndDisplay;
}

bool CWallpaperPause::IsSwitchedOn(Reason reason) const
{
    return m_bSwitches[reason];
}

bool CWallpaperPause::Set(Reason reason, bool holds)
{
    const bool wasPaused = IsPaused();
    m_bHolds[reason] = holds;
    return IsPaused() != wasPaused;
}

bool CWallpaperPause::IsPaused() const
{
    for (int reason = 0; reason < kReasonCount; ++reason)
        if (m_bHolds[reason] && m_bSwitches[reason]) return true;
    return false;
}

std::string CWallpaperPause::Describe() const
{
    for (int reason = 0; reason < kReasonCount; ++reason)
        if (m_bHolds[reason] && m_bSwitches[reason])
            return std::string("Paused: ") + ReasonText(static_cast<Reason>(reason));
    return std::string();
}

const char* CWallpaperPause::ReasonText(Reason reason)
{
    switch (reason) {
    case kCovered: return "a full-screen program is running";
    case kOnBattery: return "the computer runs on battery";
    case kSessionLocked: return "the session is locked";
    case kSessionDisconnected: return "the session is disconnected";
    case kDisplayOff: return "the display is off";
    default: return "";
    }
}
