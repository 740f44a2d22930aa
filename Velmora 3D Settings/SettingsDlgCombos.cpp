// The monitor, display-mode and aspect-ratio combos of the settings dialog.
#include "SettingsDlg.h"

#include "DialogText.h"
#include "ModuleSettings.h"
#include "Resources/ModuleResources.h"
#include "SettingsLabels.h"

#include "Utils/FormatString.h"
#include "Utils/LanguageManager.h"

#include <commctrl.h>

// Fills the dialog's combo boxes from the monitor tables and the current settings, then selects
// the entry that matches what is stored. Each item carries its own number as item data (a monitor
// index, a mode index or an aspect-ratio value), and the selection handlers read that number back
// instead of the position. The tables must have been built before a fill, and the mode list has to
// be filled again whenever the current monitor changes. The desktop mode is asked from Direct3D on
// each call and comes back zeroed on failure.
D3DDISPLAYMODE CSettingsDlg::DesktopMode(UINT nOrdinal)
{
    D3DDISPLAYMODE Mode = {};
    if (IDirect3D9* pD3D = CreateDirect3D()) {
        if (FAILED(pD3D->GetAdapterDisplayMode(nOrdinal, &Mode))) Mode = {};
        pD3D->Release();
    }
    return Mode;
}

void CSettingsDlg::FillMonitorCombo()
{
    const HWND hCombo = GetItem(IDC_MONITOR_COMBO);
    SendMessageA(hCombo, CB_RESETCONTENT, 0, 0);
    SetChecked(IDC_BLANK_SCREENS, GetSetting(m_Settings, Setting::ShowBlackScreens) != 0);
    const MonitorTables& Tables = *m_pTables;
    const bool bSeveral = Tables.dwNumMonitors >= 2;
    Enable(IDC_BLANK_SCREENS, bSeveral);
    EnableWindow(hCombo, bSeveral);

    const int nCurMonitor = GetSetting(m_Settings, Setting::CurMonitor);
    for (DWORD i = 0; i < Tables.dwNumMonitors; ++i) {
        const DeviceRecord* pDevice = Tables.Device(i);
        // Monitors without a device or modes get no entry, so a combo position may differ from the
        // monitor index: if monitor 0 is skipped, monitor 1 stands at position 0.
        if (!pDevice || pDevice->dwNumModes == 0) continue;
        const int nIndex = AddComboText(hCombo, Tables.Monitors[i].szName, i);
        if (nCurMonitor == static_cast<int>(i)) SendMessageA(hCombo, CB_SETCURSEL, nIndex, 0);
    }

    if (!bSeveral || m_Adapter0Caps.NumberOfAdaptersInGroup <= 1) return;
    const bool bMulti = GetSetting(m_Settings, Setting::EnableMultiMonitorMode) != 0;
    // Counted before the loop adds its own entries, so that it runs once for each single monitor.
    const int nSingles = static_cast<int>(SendMessageA(hCombo, CB_GETCOUNT, 0, 0));
    for (int n = 0; n < nSingles; ++n) {
        const int t = static_cast<int>(SendMessageA(hCombo, CB_GETITEMDATA, n, 0));
        if (t < 0 || static_cast<DWORD>(t) >= Tables.dwNumMonitors) continue;
        const std::string strText
                = FormatString(TranslateFormat("Multi-monitor: %s master").c_str(), Tables.Monitors[t].szName);
        // The added 1000 marks a multi-monitor entry: monitor 1 is stored as 1001, and
        // OnMonitorSelected takes the 1000 off again.
        const int nIndex = AddComboText(hCombo, strText, t + 1000);
        if (bMulti && nCurMonitor == t) {
            SendMessageA(hCombo, CB_SETCURSEL, nIndex, 0);
            Enable(IDC_BLANK_SCREENS, false);
        }
    }
}

void CSettingsDlg::FillModeCombo()
{
    const HWND hCombo = GetItem(IDC_MODE_COMBO);
    SendMessageA(hCombo, CB_RESETCONTENT, 0, 0);

    const int c = GetSetting(m_Settings, Setting::CurMonitor);
    const int nUse = GetMonitorSetting(m_Settings, Setting::UseDesktopRes, c);
    UINT nWidth = static_cast<UINT>(GetMonitorSetting(m_Settings, Setting::ModeWidth, c));
    UINT nHeight = static_cast<UINT>(GetMonitorSetting(m_Settings, Setting::ModeHeight, c));
    D3DFORMAT Format = static_cast<D3DFORMAT>(GetMonitorSetting(m_Settings, Setting::ModeFormat, c));
    // With the desktop resolution in use, the stored mode is ignored and the desktop's present one
    // is looked up.
    if (nUse) {
        const D3DDISPLAYMODE Desktop = DesktopMode(static_cast<UINT>(c));
        nWidth = Desktop.Width;
        nHeight = Desktop.Height;
        Format = Desktop.Format;
    }
    const UINT k = FindModeIndex(static_cast<DWORD>(c), nWidth, nHeight, 0, Format);

    SetChecked(IDC_USE_DESKTOP, nUse != 0);
    EnableWindow(hCombo, nUse == 0);

    const DeviceRecord* pDevice = m_pTables->Device(static_cast<DWORD>(c));
    // Without a device the list stays empty, but the check box is already set.
    if (!pDevice) return;
    for (DWORD j = 0; j < pDevice->dwNumModes; ++j) {
        const ModeRecord& Mode = pDevice->Modes[j];
        const int nIndex = AddComboText(hCombo, FormatString("%ld x %ld", long(Mode.Width), long(Mode.Height)), j);
        if (j == k) SendMessageA(hCombo, CB_SETCURSEL, nIndex, 0);
    }
}

void CSettingsDlg::FillAspectRatioCombo(HWND hCombo)
{
    SendMessageA(hCombo, CB_RESETCONTENT, 0, 0);
    int nCount = 0;
    const AspectRatioEntry* pEntries = AspectRatioEntries(nCount);
    for (int i = 0; i < nCount; ++i) AddComboText(hCombo, Translate(pEntries[i].szText), pEntries[i].nValue);
    // The value has to be turned into a position, as the two differ: value 5 is entry 4.
    SendMessageA(hCombo, CB_SETCURSEL, AspectRatioPosition(GetSetting(m_Settings, Setting::MonitorAspectRatio)), 0);
}
