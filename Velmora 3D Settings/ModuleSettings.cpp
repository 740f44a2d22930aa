// Defaults of the module's settings: the product's from the shared table, the
// rest chosen from the adapter's vendor, pixel shader level and video memory.
#include "ModuleSettings.h"

#include "DialogText.h"

#include "Utils/LanguageManager.h"
#include "Utils/SettingsContract.h"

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

void PutModuleDefaults(CSettingsTree& Tree, const AdapterFacts& Facts)
{
    PutProductDefaults(Tree);

    // The machine's rule for the settings the table leaves to it.
    PutSetting(Tree, Setting::GraphicsQuality, 0);
    const unsigned nMB = Facts.nVideoMemoryMB;
    if (IsHighEndAdapter(Facts)) {
        PutSetting(Tree, Setting::UseDesktopRes, 0);
        if (nMB > 256) {
            PutSetting(Tree, Setting::GraphicsQuality, 4);
            PutSetting(Tree, Setting::UseDesktopRes, 1);
        } else if (nMB > 128) {
            PutSetting(Tree, Setting::GraphicsQuality, 3);
            PutSetting(Tree, Setting::UseDesktopRes, 1);
        } else if (nMB > 64) {
            PutSetting(Tree, Setting::GraphicsQuality, 2);
        } else {
            PutSetting(Tree, Setting::GraphicsQuality, 1);
        }
        PutSetting(Tree, Setting::ModeWidth, 1024);
        PutSetting(Tree, Setting::ModeHeight, 768);
        PutSetting(Tree, Setting::ModeFormat, D3DFMT_X8R8G8B8);
    } else {
        PutSetting(Tree, Setting::GraphicsQuality, Facts.nPixelShaderLevel >= 14 && nMB > 64 ? 1 : 0);
        PutSetting(Tree, Setting::ModeWidth, 800);
        PutSetting(Tree, Setting::ModeHeight, 600);
        PutSetting(Tree, Setting::ModeFormat, D3DFMT_X8R8G8B8);
        PutSetting(Tree, Setting::UseDesktopRes, 0);
    }
    if (nMB < 16) PutSetting(Tree, Setting::ModeFormat, D3DFMT_R5G6B5);
}

void ShowRegistryWriteError(HWND hOwner)
{
    ShowErrorBox(hOwner,
            Translate("Error writing to the system registry. Please NOTE: You need to have sufficient administrative "
                      "rights to run this program successfully."));
}
