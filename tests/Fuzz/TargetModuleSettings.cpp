// The module's settings values: input lines "name<TAB>data" become text values
// of the settings key the dialog loads, then the dialog's load runs over them
// (the raw language and monitor values, the defaults, then the stored tree),
// the values it shows become labels and table positions, and the tree is
// written back.

#include "FuzzRegistryInput.h"
#include "FuzzTarget.h"

#include "InstallationFacts.h"
#include "ModuleNames.h"
#include "ModuleSettings.h"
#include "MonitorTables.h"
#include "SettingsLabels.h"

#include "Utils/FormatString.h"
#include "Utils/SystemUtils.h"

namespace TargetModuleSettings {

// The values the dialog shows, as it reads them.
void ShowValues(CSettingsTree& settings)
{
    SoundsVolumeLabel(GetSetting(settings, Setting::SoundsVolumePercentage));
    MusicVolumeLabel(GetSetting(settings, Setting::MusicVolumePercentage));
    CameraRockingLabel(GetSetting(settings, Setting::CameraRockingPercentage));
    GammaLabel(GetSetting(settings, Setting::GammaControl));
    GraphicsQualityLabel(GetSetting(settings, Setting::GraphicsQuality));
    const int aspect = GetSetting(settings, Setting::MonitorAspectRatio);
    AspectRatioPosition(aspect);
    WidescreenEmulationAllowed(aspect, 1920, 1080);

    // The per-monitor names of the mode combo, over a table of one monitor.
    static const MonitorTables& tables = *[] {
        static MonitorTables one;
        one.dwNumAdapters = one.dwNumMonitors = 1;
        one.Adapters[0].dwNumDevices = 1;
        one.Adapters[0].Devices[0].dwNumModes = 2;
        one.Adapters[0].Devices[0].Modes[0] = {1024, 768, D3DFMT_X8R8G8B8, 0, D3DFMT_D24S8};
        one.Adapters[0].Devices[0].Modes[1] = {800, 600, D3DFMT_R5G6B5, 0, D3DFMT_D16};
        return &one;
    }();
    const int monitor = GetSetting(settings, Setting::CurMonitor);
    FindModeIndex(tables, static_cast<DWORD>(monitor),
            static_cast<UINT>(settings.GetOr(FormatString("ModeWidth%i", monitor), "ModeWidth").GetInt()),
            static_cast<UINT>(settings.GetOr(FormatString("ModeHeight%i", monitor), "ModeHeight").GetInt()), 0,
            static_cast<D3DFORMAT>(settings.GetOr(FormatString("ModeFormat%i", monitor), "ModeFormat").GetInt()));
}

void Run(const std::string& input)
{
    // The dialog's key is "Software\Quorlin\" and its application name.
    const std::string name = "Velmora Fuzz " + std::to_string(GetCurrentProcessId());
    const std::string key = SettingsKeyFor(name);
    if (!Fuzz::WriteInputValues(HKEY_LOCAL_MACHINE, key, input)) return;

    GetLanguageCode(key.c_str());
    std::string monitor;
    ReadRegistryString(HKEY_LOCAL_MACHINE, key.c_str(), "CurMonitor", monitor, true);
    MonitorNumberFromText(monitor);

    // The dialog's Init without its adapter questions (a Direct3D object and
    // a WMI query cost a second per input): the defaults of a known adapter,
    // then the stored values over them.
    CSettingsTree settings;
    D3DCAPS9 caps = {};
    caps.PixelShaderVersion = D3DPS_VERSION(3, 0);
    D3DADAPTER_IDENTIFIER9 identifier = {};
    identifier.VendorId = 0x10DE;
    PutModuleDefaults(settings, MakeAdapterFacts(caps, identifier, 512u << 20));
    settings.LoadFromRegistry(HKEY_LOCAL_MACHINE, key.c_str());
    ShowValues(settings);
    settings.SaveToRegistry(HKEY_LOCAL_MACHINE, key.c_str());
    Fuzz::DeleteInputValues(HKEY_LOCAL_MACHINE, key);
}

const Fuzz::Registration Registered({"module-settings", Fuzz::Format::Text, {}, Run,
        {"\t", "\n", "1: ", "2: ", "3: ", "\t2: ", "\t3: ", "CurMonitor\t", "ModeWidth1\t", "Language\t3: ",
                "GraphicsQuality\t2: ", "MonitorAspectRatio\t2: ", "A\\B", "2147483647", "-2147483648"},
        16 * 1024});

} // namespace TargetModuleSettings
