// The settings dialog's initialisation: translation, settings, controls.
#include "SettingsDlg.h"

#include "DialogText.h"
#include "InstallationFacts.h"
#include "ModuleNames.h"
#include "ModuleSettings.h"
#include "Resources/ModuleResources.h"
#include "RunAtStartup.h"
#include "SettingsLabels.h"

#include "Utils/FormatString.h"
#include "Utils/LanguageManager.h"

#include <commctrl.h>

// Brings the dialog into its stored state before it is shown. The order matters: the language
// comes first because the labels are translated as they are built, then Init loads the settings
// and device capabilities, then the monitor tables are built, and only then can the controls be
// filled from all three. The small helpers further down wrap the window messages for check boxes,
// trackbars and combos, and the handlers use them too.
LRESULT CSettingsDlg::OnInitDialog()
{
    CLanguageManager& Languages = GetLanguageManager();
    Languages.SetLanguage(GetLanguageCode(m_strSettingsKey.c_str()).c_str());
    Languages.SetTextBlock(kDialogTextBlock);
    TranslateDialog(GetHwnd());

    Init();
    FillMonitorList();

    SetChecked(IDC_EXIT_ON_MOUSE, GetSetting(m_Settings, Setting::DisableOnMouseActivate) == 0);

    // The capabilities are those of adapter 0. They stay zeroed when Direct3D can't be created,
    // which leaves the gamma controls disabled.
    const bool bGamma = (m_Caps.Caps2 & D3DCAPS2_FULLSCREENGAMMA) != 0;
    SetupTrackbar(IDC_GAMMA_SLIDER, 100, GetSetting(m_Settings, Setting::GammaControl));
    SetText(IDC_GAMMA_LABEL, GammaLabel(GetSetting(m_Settings, Setting::GammaControl)));
    Enable(IDC_GAMMA_SLIDER, bGamma);
    Enable(IDC_GAMMA_LABEL, bGamma);

    SetChecked(IDC_WIDESCREEN, GetSetting(m_Settings, Setting::WidescreenMode) != 0);
    // Reads the desktop size from the monitor tables, so it can't move above FillMonitorList.
    ApplyWidescreenRule(GetSetting(m_Settings, Setting::MonitorAspectRatio));
    FillAspectRatioCombo(GetItem(IDC_ASPECT_COMBO));

    InitSoundAndMusic();

    SetupTrackbar(IDC_ROCKING_SLIDER, 100, GetSetting(m_Settings, Setting::CameraRockingPercentage));
    SetText(IDC_ROCKING_LABEL, CameraRockingLabel(GetSetting(m_Settings, Setting::CameraRockingPercentage)));

    m_strRunCommand = ExpectedRunCommand(StartupInstallFolder(m_strAppName));
    // Ticked only if the registered command equals the expected one exactly; a command for another
    // folder shows as not ticked. The expected text is kept for SaveRunAtStartup.
    SetChecked(IDC_RUN_AT_STARTUP, ReadRunAtStartup() == m_strRunCommand);
    InitPauseSwitches();

    // The range 0 to 4 matches the five quality words in the label code.
    SetupTrackbar(IDC_QUALITY_SLIDER, 4, GetSetting(m_Settings, Setting::GraphicsQuality));
    SetText(IDC_QUALITY_LABEL, GraphicsQualityLabel(GetSetting(m_Settings, Setting::GraphicsQuality)));

    FillMonitorCombo();
    FillModeCombo();

    const std::string strTitle
            = FormatString(TranslateFormat("%s %s Configuration").c_str(), m_strAppName.c_str(), kApplicationVersion);
    SendMessageW(GetHwnd(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(DisplayText(strTitle).c_str()));

    ShowWindow(GetHwnd(), SW_SHOWNORMAL);
    m_hIcon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_MODULE));
    SendMessageA(GetHwnd(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
    return TRUE;
}

void CSettingsDlg::InitSoundAndMusic()
{
    const bool bSoundOff = GetSetting(m_Settings, Setting::DisableSound) != 0;
    SetChecked(IDC_ENABLE_SOUNDS, !bSoundOff);
    SetupTrackbar(IDC_SOUNDS_SLIDER, 100, GetSetting(m_Settings, Setting::SoundsVolumePercentage));
    SetText(IDC_SOUNDS_LABEL, SoundsVolumeLabel(GetSetting(m_Settings, Setting::SoundsVolumePercentage)));
    // Controls are only ever switched off in this method; otherwise they keep the state the dialog
    // resource gave them.
    if (bSoundOff) {
        Enable(IDC_SOUNDS_SLIDER, false);
        Enable(IDC_SOUNDS_LABEL, false);
    }

    const bool bMusicOff = GetSetting(m_Settings, Setting::DisableMusic) != 0;
    const bool bPlaylist = GetSetting(m_Settings, Setting::UsePlaylist) != 0;
    SetChecked(IDC_ENABLE_MUSIC, !bMusicOff);
    SetChecked(IDC_PLAY_MY_MUSIC, bPlaylist);
    SetupTrackbar(IDC_MUSIC_SLIDER, 100, GetSetting(m_Settings, Setting::MusicVolumePercentage));
    SetText(IDC_MUSIC_LABEL, MusicVolumeLabel(GetSetting(m_Settings, Setting::MusicVolumePercentage)));
    // Separate from the music test below, since the edit button is off if either the playlist or
    // the music is.
    if (!bPlaylist) Enable(IDC_EDIT_PLAYLIST, false);
    if (bMusicOff) {
        Enable(IDC_MUSIC_SLIDER, false);
        Enable(IDC_MUSIC_LABEL, false);
        Enable(IDC_PLAY_MY_MUSIC, false);
        Enable(IDC_EDIT_PLAYLIST, false);
    }
}

// Takes the ratio as an argument so that a choice not yet stored can be judged. It only enables or
// disables the box; its tick and the WidescreenMode setting stay unchanged.
void CSettingsDlg::ApplyWidescreenRule(int nAspectRatio)
{
    D3DDISPLAYMODE Desktop = {};
    const DWORD c = static_cast<DWORD>(GetSetting(m_Settings, Setting::CurMonitor));
    // For a monitor outside the adapter table the size stays 0 x 0, and the rule then refuses
    // "Autodetect".
    if (c < m_pTables->dwNumAdapters) Desktop = m_pTables->Adapters[c].DesktopMode;
    Enable(IDC_WIDESCREEN, WidescreenEmulationAllowed(nAspectRatio, Desktop.Width, Desktop.Height));
}

bool CSettingsDlg::IsChecked(int nId) const
{
    return SendMessageA(GetItem(nId), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void CSettingsDlg::SetChecked(int nId, bool bChecked)
{
    SendMessageA(GetItem(nId), BM_SETCHECK, bChecked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void CSettingsDlg::Enable(int nId, bool bEnable)
{
    EnableWindow(GetItem(nId), bEnable);
}

void CSettingsDlg::SetText(int nId, const std::string& strText)
{
    SetDialogText(GetItem(nId), strText);
}

void CSettingsDlg::SetupTrackbar(int nId, int nMax, int nPosition)
{
    const HWND hTrackbar = GetItem(nId);
    // The range goes first because a trackbar forces a new position into its current range.
    SendMessageA(hTrackbar, TBM_SETRANGE, TRUE, MAKELPARAM(0, nMax));
    SendMessageA(hTrackbar, TBM_SETPOS, TRUE, nPosition);
}

int CSettingsDlg::SelectedItemData(int nComboId) const
{
    const HWND hCombo = GetItem(nComboId);
    const LRESULT nIndex = SendMessageA(hCombo, CB_GETCURSEL, 0, 0);
    // Callers test for a negative result, so "nothing selected" is passed on as -1.
    if (nIndex == CB_ERR) return -1;
    return static_cast<int>(SendMessageA(hCombo, CB_GETITEMDATA, nIndex, 0));
}

// Monitor 0 uses the plain name and the others a name of their own: with CurMonitor 1, ModeWidth
// goes to "ModeWidth1". Since the target depends on CurMonitor, that setting must be right before
// the call.
void CSettingsDlg::PutMonitorSetting(const MonitorIntSetting& Value, int nValue)
{
    const int c = GetSetting(m_Settings, Setting::CurMonitor);
    m_Settings.Get(c == 0 ? std::string(Value.name) : MonitorSettingName(Value, c)) = CSettingsValue(nValue);
}
