// The settings dialog's three switches of the animated wallpaper's pause: behind
// full-screen programs, on battery, and while the session is locked or the display off.
#include "SettingsDlg.h"

#include "ModuleSettings.h"
#include "Resources/ModuleResources.h"

namespace {

const struct {
    int nId;
    const IntSetting& Value;
} kPauseSwitches[] = {
        {IDC_PAUSE_COVERED, Setting::PauseWhenCovered},
        {IDC_PAUSE_ON_BATTERY, Setting::PauseOnBattery},
        {IDC_PAUSE_WHEN_LOCKED, Setting::PauseWhenLocked},
};

} // namespace

void CSettingsDlg::InitPauseSwitches()
{
    for (const auto& Switch : kPauseSwitches) SetChecked(Switch.nId, GetSetting(m_Settings, Switch.Value) > 0);
}

bool CSettingsDlg::OnPauseSwitch(int nId)
{
    for (const auto& Switch : kPauseSwitches) {
        if (Switch.nId != nId) continue;
        PutSetting(m_Settings, Switch.Value, IsChecked(nId) ? 1 : 0);
        return true;
    }
    return false;
}
