// The settings dialog's three switches of the animated wallpaper's pause: behind
// full-screen programs, on battery, and while the session is locked or the display off.
#include "SettingsDlg.h"

#include "ModuleSettings.h"
#include "Resources/ModuleResources.h"

namespace {

const struct {
    int nId;
    const char* szSetting;
} kPauseSwitches[] = {
        {IDC_PAUSE_COVERED, "PauseWhenCovered"},
        {IDC_PAUSE_ON_BATTERY, "PauseOnBattery"},
        {IDC_PAUSE_WHEN_LOCKED, "PauseWhenLocked"},
};

} // namespace

void CSettingsDlg::InitPauseSwitches()
{
    for (const auto& Switch : kPauseSwitches) SetChecked(Switch.nId, GetSettingInt(m_Settings, Switch.szSetting) > 0);
}

bool CSettingsDlg::OnPauseSwitch(int nId)
{
    for (const auto& Switch : kPauseSwitches) {
        if (Switch.nId != nId) continue;
        SetSettingInt(m_Settings, Switch.szSetting, IsChecked(nId) ? 1 : 0);
        return true;
    }
    return false;
}
