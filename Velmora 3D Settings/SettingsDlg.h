#pragma once
// The module's settings dialog: every user setting of the screensaver, kept
// in a settings tree and written to the registry on OK.
#include "Framework/ModalDialog.h"
#include "MonitorTables.h"

#include "Utils/SettingsContract.h"
#include "Utils/SettingsTree.h"

#include <d3d9.h>

#include <map>
#include <memory>
#include <string>

class CSettingsDlg : public CModalDialog, public IDeviceConfirmation {
public:
    // The application name chooses the settings key and the title.
    explicit CSettingsDlg(const std::string& strAppName);
    ~CSettingsDlg() override;

    // Reads the adapter, puts the defaults into the tree and loads the stored values over them.
    HRESULT Init();
    void LoadSettings();
    // Writes the values the dialog changed and those it shows that the key lacks (SaveChangedSettings); shows the
    // write-failure box when a write fails. Returns 0.
    int SaveSettings();

    HRESULT FillMonitorList();
    // The hook the mode list asks for each format's vertex processing; accepts every combination.
    HRESULT ConfirmDevice(const D3DCAPS9& Caps, DWORD dwBehavior, D3DFORMAT Format) override;
    // The first depth-stencil format (32, 24, 24 with stencil, 24 with 4-bit stencil, 16 bits) that the
    // device accepts with the back-buffer format; false, and nothing stored, when none.
    bool FindDepthStencilFormat(IDirect3D9* pD3D, UINT nOrdinal, D3DDEVTYPE DeviceType, D3DFORMAT BackBufferFormat,
            D3DFORMAT* pDepthStencil) override;
    // Fills the monitor table from the display devices instead of the Direct3D adapters (not used by the dialog).
    void EnumMonitors();
    // The position of the first kept adapter whose device name is exactly the text; -1 when none.
    int FindAdapterByDeviceName(const char* szDeviceName) const;
    UINT FindModeIndex(DWORD m, UINT nWidth, UINT nHeight, UINT nRefresh, D3DFORMAT Format) const;
    void FillMonitorCombo();
    void FillModeCombo();
    void FillAspectRatioCombo(HWND hCombo);
    // The desktop mode of the adapter ordinal; all zero when Direct3D can't tell.
    D3DDISPLAYMODE DesktopMode(UINT nOrdinal);

    CSettingsTree& Settings() { return m_Settings; }
    const MonitorTables& Tables() const { return *m_pTables; }

protected:
    // The Direct3D object every adapter question goes to (a new reference; null without Direct3D 9).
    virtual IDirect3D9* CreateDirect3D();
    bool ProcessWindowMessage(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT& lResult) override;

private:
    LRESULT OnInitDialog();
    void OnOK();
    void OnCancel();
    void OnDestroy();
    void OnUseDesktopSettings();
    void OnEnableSounds();
    void OnEnableMusic();
    void OnExitOnMouseMove();
    void OnBlankScreens();
    void OnWidescreen();
    void OnPlayMyMusic();
    void OnEditPlaylist();
    void OnVisit();
    void SaveRunAtStartup();
    // The wallpaper's pause switches (SettingsDlgPause.cpp); false for another control.
    void InitPauseSwitches();
    bool OnPauseSwitch(int nId);
    void OnMonitorSelected();
    void OnModeSelected();
    void OnAspectRatioChanged();
    void OnAspectRatioSelected();
    void OnHScroll(HWND hTrackbar);

    bool ProcessCommand(int nId, int nCode);
    void InitSliders();
    void InitSoundAndMusic();
    void ApplyWidescreenRule(int nAspectRatio);
    bool IsChecked(int nId) const;
    void SetChecked(int nId, bool bChecked);
    void Enable(int nId, bool bEnable);
    void SetText(int nId, const std::string& strText);
    void SetupTrackbar(int nId, int nMax, int nPosition);
    int SelectedItemData(int nComboId) const;
    // The chosen monitor's own value: the plain name for monitor 0, "ModeWidth1" for monitor 1 ...
    void PutMonitorSetting(const MonitorIntSetting& Value, int nValue);

    std::string m_strAppName;
    std::string m_strSettingsKey;
    CSettingsTree m_Settings;
    // Each value's text right after the load: what OK compares with to find what changed.
    std::map<std::string, std::string> m_LoadedTexts;
    D3DCAPS9 m_Caps = {};
    D3DADAPTER_IDENTIFIER9 m_Identifier = {};
    D3DCAPS9 m_Adapter0Caps = {};
    std::unique_ptr<MonitorTables> m_pTables;
    std::string m_strRunCommand;
    HICON m_hIcon = nullptr;
};
