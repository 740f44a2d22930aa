// Defaults of the module's settings, chosen from the adapter's vendor, pixel
// shader level and video memory.
#include "ModuleSettings.h"

#include "DialogText.h"

#include "Utils/LanguageManager.h"

namespace {

const unsigned kVendorNvidia = 0x10DE;
const unsigned kVendorAti = 0x1002;

bool IsHighEndAdapter(const AdapterFacts& Facts)
{
    const bool bKnownVendor = Facts.nVendorId == kVendorNvidia || Facts.nVendorId == kVendorAti;
    return (bKnownVendor && Facts.nPixelShaderLevel >= 14) || Facts.nPixelShaderLevel >= 30;
}

} // namespace

AdapterFacts MakeAdapterFacts(const D3DCAPS9& Caps, const D3DADAPTER_IDENTIFIER9& Identifier, DWORD nVideoMemoryBytes)
{
    AdapterFacts Facts;
    Facts.nVideoMemoryMB = nVideoMemoryBytes / (1024 * 1024);
    Facts.nPixelShaderLevel = ((Caps.PixelShaderVersion >> 8) & 0xFF) * 10 + (Caps.PixelShaderVersion & 0xFF);
    Facts.nVendorId = Identifier.VendorId;
    return Facts;
}

int GetSettingInt(CSettingsTree& Tree, const char* szName)
{
    return Tree.Get(szName).GetInt();
}

void SetSettingInt(CSettingsTree& Tree, const char* szName, int nValue)
{
    Tree.Get(szName) = CSettingsValue(nValue);
}

void PutModuleDefaults(CSettingsTree& Tree, const AdapterFacts& Facts)
{
    SetSettingInt(Tree, "EnableMultiMonitorMode", 1);
    SetSettingInt(Tree, "ShowBlackScreens", 1);
    SetSettingInt(Tree, "ShowFPS", 0);
    SetSettingInt(Tree, "GammaControl", 50);
    SetSettingInt(Tree, "DisableOnMouseActivate", 1);
    SetSettingInt(Tree, "DisableSound", 0);
    SetSettingInt(Tree, "DisableMusic", 0);
    SetSettingInt(Tree, "MonitorAspectRatio", 4);
    SetSettingInt(Tree, "WidescreenMode", 0);
    SetSettingInt(Tree, "GraphicsQuality", 0);

    const unsigned nMB = Facts.nVideoMemoryMB;
    if (IsHighEndAdapter(Facts)) {
        SetSettingInt(Tree, "UseDesktopRes", 0);
        if (nMB > 256) {
            SetSettingInt(Tree, "GraphicsQuality", 4);
            SetSettingInt(Tree, "UseDesktopRes", 1);
        } else if (nMB > 128) {
            SetSettingInt(Tree, "GraphicsQuality", 3);
            SetSettingInt(Tree, "UseDesktopRes", 1);
        } else if (nMB > 64) {
            SetSettingInt(Tree, "GraphicsQuality", 2);
        } else {
            SetSettingInt(Tree, "GraphicsQuality", 1);
        }
        SetSettingInt(Tree, "ModeWidth", 1024);
        SetSettingInt(Tree, "ModeHeight", 768);
        SetSettingInt(Tree, "ModeFormat", D3DFMT_X8R8G8B8);
    } else {
        SetSettingInt(Tree, "GraphicsQuality", Facts.nPixelShaderLevel >= 14 && nMB > 64 ? 1 : 0);
        SetSettingInt(Tree, "ModeWidth", 800);
        SetSettingInt(Tree, "ModeHeight", 600);
        SetSettingInt(Tree, "ModeFormat", D3DFMT_X8R8G8B8);
        SetSettingInt(Tree, "UseDesktopRes", 0);
    }
    if (nMB < 16) SetSettingInt(Tree, "ModeFormat", D3DFMT_R5G6B5);

    SetSettingInt(Tree, "MusicVolumePercentage", 50);
    SetSettingInt(Tree, "SoundsVolumePercentage", 80);
    SetSettingInt(Tree, "CameraRockingPercentage", 100);
    SetSettingInt(Tree, "PauseWhenCovered", 1);
    SetSettingInt(Tree, "PauseOnBattery", 1);
    SetSettingInt(Tree, "PauseWhenLocked", 1);
}

void ShowRegistryWriteError(HWND hOwner)
{
    ShowErrorBox(hOwner,
            Translate("Error writing to the system registry. Please NOTE: You need to have sufficient administrative "
                      "rights to run this program successfully."));
}
