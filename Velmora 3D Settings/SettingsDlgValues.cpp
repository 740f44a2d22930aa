// The settings dialog's tree: the adapter facts, defaults, load and save.
#include "SettingsDlg.h"

#include "InstallationFacts.h"
#include "ModuleNames.h"
#include "ModuleSettings.h"
#include "Resources/ModuleResources.h"

namespace {

// The settings the dialog shows, each by a control of its own; a monitor's own values ("ModeWidth1") are written only
// when chosen.
const IntSetting* const kShownSettings[] = {&Setting::DisableOnMouseActivate, &Setting::GammaControl,
        &Setting::WidescreenMode, &Setting::MonitorAspectRatio, &Setting::DisableSound,
        &Setting::SoundsVolumePercentage, &Setting::DisableMusic, &Setting::MusicVolumePercentage,
        &Setting::UsePlaylist, &Setting::CameraRockingPercentage, &Setting::PauseWhenCovered, &Setting::PauseOnBattery,
        &Setting::PauseWhenLocked, &Setting::GraphicsQuality, &Setting::EnableMultiMonitorMode,
        &Setting::ShowBlackScreens, &Setting::UseDesktopRes, &Setting::ModeWidth, &Setting::ModeHeight,
        &Setting::ModeFormat};

// Builds the name list that SaveSettings hands over with the values. The per-monitor entries
// appear under their plain names, which are those of monitor 0.
std::vector<std::string> ShownSettingNames()
{
    std::vector<std::string> Names;
    for (const IntSetting* pSetting : kShownSettings) Names.emplace_back(pSetting->name);
    return Names;
}

} // namespace

CSettingsDlg::CSettingsDlg(const std::string& strAppName)
    : CModalDialog(IDD_SETTINGS), m_strAppName(strAppName), m_strSettingsKey(SettingsKeyFor(strAppName)),
      m_pTables(new MonitorTables)
{ }

CSettingsDlg::~CSettingsDlg() = default;

// Gathers the facts of adapter 0, then builds the settings in layers: defaults first, registry
// values on top, and last a copy of the resulting texts for comparison when saving.
HRESULT CSettingsDlg::Init()
{
    // Zeroed because the defaults are computed from both structures even when Direct3D isn't
    // available.
    memset(&m_Caps, 0, sizeof(m_Caps));
    memset(&m_Identifier, 0, sizeof(m_Identifier));
    if (IDirect3D9* pD3D = CreateDirect3D()) {
        pD3D->GetDeviceCaps(0, D3DDEVTYPE_HAL, &m_Caps);
        pD3D->GetAdapterIdentifier(0, 0, &m_Identifier);
        pD3D->Release();
    }
    LoadSettings();
    // Must come after LoadSettings, or the defaults would replace the user's stored values.
    m_Settings.LoadFromRegistry(HKEY_LOCAL_MACHINE, m_strSettingsKey.c_str());
    // Taken before any control can change a value, so that SaveSettings can tell edited settings
    // from loaded ones.
    m_LoadedTexts = m_Settings.ValueTexts();
    return S_OK;
}

// Puts in defaults only, chosen by the adapter and its video memory; the stored values are read by
// Init.
void CSettingsDlg::LoadSettings()
{
    PutModuleDefaults(m_Settings, MakeAdapterFacts(m_Caps, m_Identifier, GetVideoMemorySize(m_strSettingsKey.c_str())));
}

// Returns 0 in either case; a failed write is reported to the user by a message, not to the
// caller.
int CSettingsDlg::SaveSettings()
{
    if (!SaveChangedSettings(m_Settings, m_LoadedTexts, ShownSettingNames(), m_strSettingsKey))
        ShowRegistryWriteError(GetHwnd());
    return 0;
}

// The caller owns the returned object and has to release it. It is null when Direct3D 9 can't be
// started, so each caller tests it.
IDirect3D9* CSettingsDlg::CreateDirect3D()
{
    return Direct3DCreate9(D3D_SDK_VERSION);
}

HRESULT CSettingsDlg::FillMonitorList()
{
    IDirect3D9* pD3D = CreateDirect3D();
    if (!pD3D) return E_FAIL;
    const HRESULT hr = BuildMonitorTables(pD3D, *m_pTables, m_Settings, m_Adapter0Caps, *this);
    pD3D->Release();
    return hr;
}

// Accepts each device it is asked about, whatever its capabilities.
HRESULT CSettingsDlg::ConfirmDevice(const D3DCAPS9&, DWORD, D3DFORMAT)
{
    return S_OK;
}

bool CSettingsDlg::FindDepthStencilFormat(IDirect3D9* pD3D, UINT nOrdinal, D3DDEVTYPE DeviceType,
        D3DFORMAT BackBufferFormat, D3DFORMAT* pDepthStencil)
{
    // The leading :: picks the free function; without it the method would call itself without end.
    // The same holds for the two Find methods below.
    return ::FindDepthStencilFormat(pD3D, nOrdinal, DeviceType, BackBufferFormat, pDepthStencil);
}

void CSettingsDlg::EnumMonitors()
{
    FillMonitorsFromDisplayDevices(*m_pTables);
}

int CSettingsDlg::FindAdapterByDeviceName(const char* szDeviceName) const
{
    return ::FindAdapterByDeviceName(*m_pTables, szDeviceName);
}

UINT CSettingsDlg::FindModeIndex(DWORD m, UINT nWidth, UINT nHeight, UINT nRefresh, D3DFORMAT Format) const
{
    return ::FindModeIndex(*m_pTables, m, nWidth, nHeight, nRefresh, Format);
}
