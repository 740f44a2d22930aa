// The settings dialog's message map and the handlers of its controls.
#include "SettingsDlg.h"

#include "ModuleNames.h"
#include "ModuleSettings.h"
#include "PlaylistDlg.h"
#include "Resources/ModuleResources.h"
#include "RunAtStartup.h"
#include "SettingsLabels.h"

#include "Utils/LanguageManager.h"

#include <commctrl.h>
#include <shellapi.h>

// Routes the dialog's messages to handlers that copy a changed control into m_Settings at once and
// adjust the controls depending on it. Those changes stay in memory until OK saves them, so Cancel
// drops them simply by closing. The run-at-startup box is the exception, as its handler writes
// immediately. A false result reports the message as not handled.
bool CSettingsDlg::ProcessWindowMessage(HWND, UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT& lResult)
{
    switch (nMessage) {
    case WM_INITDIALOG: lResult = OnInitDialog(); return true;
    case WM_CLOSE: OnCancel(); return true;
    case WM_DESTROY: OnDestroy(); return true;
    case WM_HSCROLL: OnHScroll(reinterpret_cast<HWND>(lParam)); return true;
    case WM_COMMAND: return ProcessCommand(CommandId(wParam), CommandCode(wParam));
    default: return false;
    }
}

bool CSettingsDlg::ProcessCommand(int nId, int nCode)
{
    if (nCode == BN_CLICKED) {
        switch (nId) {
        case IDOK: OnOK(); return true;
        case IDCANCEL: OnCancel(); return true;
        case IDC_USE_DESKTOP: OnUseDesktopSettings(); return true;
        case IDC_ENABLE_SOUNDS: OnEnableSounds(); return true;
        case IDC_ENABLE_MUSIC: OnEnableMusic(); return true;
        case IDC_EXIT_ON_MOUSE: OnExitOnMouseMove(); return true;
        case IDC_BLANK_SCREENS: OnBlankScreens(); return true;
        case IDC_WIDESCREEN: OnWidescreen(); return true;
        case IDC_PLAY_MY_MUSIC: OnPlayMyMusic(); return true;
        case IDC_EDIT_PLAYLIST: OnEditPlaylist(); return true;
        case IDC_VISIT: OnVisit(); return true;
        case IDC_RUN_AT_STARTUP: SaveRunAtStartup(); return true;
        // The pause switches have no cases of their own; OnPauseSwitch looks the id up in its
        // table and returns false for a foreign one.
        default: if (OnPauseSwitch(nId)) return true; break;
        }
    }
    // Combo choices are stored when the user commits them. Filling a combo with CB_SETCURSEL sends
    // no such notification, so the Fill methods don't trigger these handlers.
    if (nCode == CBN_SELENDOK) {
        switch (nId) {
        case IDC_MONITOR_COMBO: OnMonitorSelected(); return true;
        case IDC_MODE_COMBO: OnModeSelected(); return true;
        case IDC_ASPECT_COMBO: OnAspectRatioSelected(); return true;
        default: break;
        }
    }
    // The aspect-ratio combo is handled twice: this notification only updates the widescreen box,
    // while CBN_SELENDOK stores the value.
    if (nCode == CBN_SELCHANGE && nId == IDC_ASPECT_COMBO) {
        OnAspectRatioChanged();
        return true;
    }
    return false;
}

// The dialog closes even when saving fails; SaveSettings has shown the error by then.
void CSettingsDlg::OnOK()
{
    SaveSettings();
    End(0);
}

void CSettingsDlg::OnCancel()
{
    End(0);
}

void CSettingsDlg::OnDestroy()
{
    if (m_hIcon) DestroyIcon(m_hIcon);
    m_hIcon = nullptr;
    PostQuitMessage(0);
}

void CSettingsDlg::OnUseDesktopSettings()
{
    const bool bUse = IsChecked(IDC_USE_DESKTOP);
    PutMonitorSetting(Setting::UseDesktopRes, bUse ? 1 : 0);
    Enable(IDC_MODE_COMBO, !bUse);

    const DWORD c = static_cast<DWORD>(GetSetting(m_Settings, Setting::CurMonitor));
    UINT nIndex = 0;
    // A negative monitor number becomes a huge DWORD and fails this range test. In that case, or
    // with the box cleared, the mode remembered in dwCurrentMode is used if there is a device.
    if (bUse && c < m_pTables->dwNumAdapters) {
        const D3DDISPLAYMODE& Desktop = m_pTables->Adapters[c].DesktopMode;
        nIndex = FindModeIndex(c, Desktop.Width, Desktop.Height, 0, Desktop.Format);
    } else if (const DeviceRecord* pDevice = m_pTables->Device(c)) {
        nIndex = pDevice->dwCurrentMode;
    }
    // The mode index serves as combo position here, which works because FillModeCombo adds every
    // mode in table order. Only the display changes; the stored width, height and format stay as
    // they were.
    SendMessageA(GetItem(IDC_MODE_COMBO), CB_SETCURSEL, nIndex, 0);
}

void CSettingsDlg::OnEnableSounds()
{
    const bool bOn = IsChecked(IDC_ENABLE_SOUNDS);
    // The box says "enable" but the setting says "disable", so a tick is stored as 0.
    PutSetting(m_Settings, Setting::DisableSound, bOn ? 0 : 1);
    Enable(IDC_SOUNDS_SLIDER, bOn);
    Enable(IDC_SOUNDS_LABEL, bOn);
}

void CSettingsDlg::OnEnableMusic()
{
    const bool bOn = IsChecked(IDC_ENABLE_MUSIC);
    PutSetting(m_Settings, Setting::DisableMusic, bOn ? 0 : 1);
    Enable(IDC_MUSIC_SLIDER, bOn);
    Enable(IDC_MUSIC_LABEL, bOn);
    Enable(IDC_PLAY_MY_MUSIC, bOn);
    // Editing the playlist needs both music and the playlist switched on, so turning music back on
    // must look at UsePlaylist again.
    Enable(IDC_EDIT_PLAYLIST, bOn && GetSetting(m_Settings, Setting::UsePlaylist) != 0);
}

void CSettingsDlg::OnExitOnMouseMove()
{
    PutSetting(m_Settings, Setting::DisableOnMouseActivate, IsChecked(IDC_EXIT_ON_MOUSE) ? 0 : 1);
}

void CSettingsDlg::OnBlankScreens()
{
    PutSetting(m_Settings, Setting::ShowBlackScreens, IsChecked(IDC_BLANK_SCREENS) ? 1 : 0);
}

void CSettingsDlg::OnWidescreen()
{
    PutSetting(m_Settings, Setting::WidescreenMode, IsChecked(IDC_WIDESCREEN) ? 1 : 0);
}

void CSettingsDlg::OnPlayMyMusic()
{
    const bool bOn = IsChecked(IDC_PLAY_MY_MUSIC);
    PutSetting(m_Settings, Setting::UsePlaylist, bOn ? 1 : 0);
    // Music needs no test here: this box is disabled while music is off, so it can't be clicked
    // then.
    Enable(IDC_EDIT_PLAYLIST, bOn);
}

void CSettingsDlg::OnEditPlaylist()
{
    CPlaylistDlg Playlist(m_strAppName);
    Playlist.DoModal(GetActiveWindow(), 0);
}

void CSettingsDlg::OnVisit()
{
    const std::string strAddress = VisitAddress(GetLanguageManager().GetLanguageTag());
    // Without a verb the shell takes the default action, which opens the address in the user's
    // browser.
    ShellExecuteA(nullptr, nullptr, strAddress.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void CSettingsDlg::SaveRunAtStartup()
{
    // Takes effect on the click, so a later Cancel doesn't undo it.
    if (!WriteRunAtStartup(IsChecked(IDC_RUN_AT_STARTUP) ? m_strRunCommand : std::string()))
        ShowRegistryWriteError(GetHwnd());
}

void CSettingsDlg::OnMonitorSelected()
{
    const int nData = SelectedItemData(IDC_MONITOR_COMBO);
    if (nData < 0) return;
    // Item data from 1000 up means a multi-monitor entry: 1001 turns the mode on with monitor 1 as
    // master, while plain 1 turns it off and selects monitor 1.
    const bool bMulti = nData >= 1000;
    PutSetting(m_Settings, Setting::EnableMultiMonitorMode, bMulti ? 1 : 0);
    PutSetting(m_Settings, Setting::CurMonitor, bMulti ? nData - 1000 : nData);
    // Must follow the write of CurMonitor, which FillModeCombo reads to decide whose modes to
    // list.
    FillModeCombo();
    Enable(IDC_BLANK_SCREENS, !bMulti);
}

void CSettingsDlg::OnModeSelected()
{
    const int nData = SelectedItemData(IDC_MODE_COMBO);
    DeviceRecord* pDevice = m_pTables->Device(static_cast<DWORD>(GetSetting(m_Settings, Setting::CurMonitor)));
    // The negative test comes first, since -1 for "nothing selected" would turn into a large index
    // in the cast.
    if (nData < 0 || !pDevice || static_cast<DWORD>(nData) >= pDevice->dwNumModes) return;
    // Remembered in the tables so that OnUseDesktopSettings can select this mode again when its
    // box is cleared.
    pDevice->dwCurrentMode = static_cast<DWORD>(nData);
    const ModeRecord& Mode = pDevice->Modes[nData];
    PutMonitorSetting(Setting::ModeWidth, static_cast<int>(Mode.Width));
    PutMonitorSetting(Setting::ModeHeight, static_cast<int>(Mode.Height));
    PutMonitorSetting(Setting::ModeFormat, static_cast<int>(Mode.Format));
}

void CSettingsDlg::OnAspectRatioChanged()
{
    const int nData = SelectedItemData(IDC_ASPECT_COMBO);
    // Uses the combo's own value, because the stored setting may still hold the previous choice at
    // this moment.
    if (nData >= 0) ApplyWidescreenRule(nData);
}

void CSettingsDlg::OnAspectRatioSelected()
{
    const int nData = SelectedItemData(IDC_ASPECT_COMBO);
    if (nData >= 0) PutSetting(m_Settings, Setting::MonitorAspectRatio, nData);
}

void CSettingsDlg::OnHScroll(HWND hTrackbar)
{
    // Scroll messages from a window's own scroll bar carry no control handle.
    if (!hTrackbar) return;
    // Asks the trackbar itself, as the message holds a position only for thumb movements, not for
    // keys or page clicks.
    const int nPosition = static_cast<int>(SendMessageA(hTrackbar, TBM_GETPOS, 0, 0));
    switch (GetDlgCtrlID(hTrackbar)) {
    case IDC_SOUNDS_SLIDER:
        PutSetting(m_Settings, Setting::SoundsVolumePercentage, nPosition);
        SetText(IDC_SOUNDS_LABEL, SoundsVolumeLabel(nPosition));
        break;
    case IDC_MUSIC_SLIDER:
        PutSetting(m_Settings, Setting::MusicVolumePercentage, nPosition);
        SetText(IDC_MUSIC_LABEL, MusicVolumeLabel(nPosition));
        break;
    case IDC_GAMMA_SLIDER:
        PutSetting(m_Settings, Setting::GammaControl, nPosition);
        SetText(IDC_GAMMA_LABEL, GammaLabel(nPosition));
        break;
    case IDC_QUALITY_SLIDER:
        PutSetting(m_Settings, Setting::GraphicsQuality, nPosition);
        SetText(IDC_QUALITY_LABEL, GraphicsQualityLabel(nPosition));
        break;
    case IDC_ROCKING_SLIDER:
        PutSetting(m_Settings, Setting::CameraRockingPercentage, nPosition);
        SetText(IDC_ROCKING_LABEL, CameraRockingLabel(nPosition));
        break;
    default: break;
    }
}
