// Defaults of the module's settings: the product's from the shared table, the
// rest chosen from the adapter's vendor, pixel shader level and video memory;
// and the save of what the dialog changed.
#include "ModuleSettings.h"

#include "DialogText.h"

#include "Utils/AnsiText.h"
#include "Utils/LanguageManager.h"
#include "Utils/SettingsContract.h"
#include "Utils/SystemUtils.h"

#include <algorithm>

namespace {

// Picks starting values for the settings tree from the graphics adapter and later writes the
// dialog's changes to the registry. MakeAdapterFacts reduces the Direct3D data to a few numbers,
// from which PutModuleDefaults chooses quality, resolution and pixel format. SaveChangedSettings
// compares the tree's texts with those taken at load, so that map must be captured before the
// dialog edits the tree.
const unsigned kVendorNvidia = 0x10DE;
const unsigned kVendorAti = 0x1002;

// Whether the key holds a value of that name, of any type.
bool KeyHoldsValue(const std::string& strKey, const std::string& strName)
{
    HKEY hKey = nullptr;
    // A key that can't be opened counts as holding nothing, so the save then tries to write each
    // shown value.
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, WideFromAnsi(strKey).c_str(), 0, RegistryAccess(KEY_QUERY_VALUE, true), &hKey)
            != ERROR_SUCCESS)
        return false;
    const bool bHolds
            = RegQueryValueExW(hKey, WideFromAnsi(strName).c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    RegCloseKey(hKey);
    return bHolds;
}

bool IsHighEndAdapter(const AdapterFacts& Facts)
{
    const bool bKnownVendor = Facts.nVendorId == kVendorNvidia || Facts.nVendorId == kVendorAti;
    // The two known vendors qualify from shader 1.4, others only from 3.0: level 20 from another
    // vendor is not high end.
    return (bKnownVendor && Facts.nPixelShaderLevel >= 14) || Facts.nPixelShaderLevel >= 30;
}

} // namespace

AdapterFacts MakeAdapterFacts(const D3DCAPS9& Caps, const D3DADAPTER_IDENTIFIER9& Identifier, DWORD nVideoMemoryBytes)
{
    AdapterFacts Facts;
    Facts.nVideoMemoryMB = nVideoMemoryBytes / (1024 * 1024);
    // The masks drop the marker in the upper word: 0xFFFF0104 gives 1 * 10 + 4 = 14, and
    // 0xFFFF0300 gives 30.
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
        // The bounds are exclusive: exactly 256 MB gets quality 3, 128 MB gets 2 and 64 MB gets 1.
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
        // Quality 1 needs both conditions; level 20 with 128 MB gets it, with 64 MB it stays 0.
        PutSetting(Tree, Setting::GraphicsQuality, Facts.nPixelShaderLevel >= 14 && nMB > 64 ? 1 : 0);
        PutSetting(Tree, Setting::ModeWidth, 800);
        PutSetting(Tree, Setting::ModeHeight, 600);
        PutSetting(Tree, Setting::ModeFormat, D3DFMT_X8R8G8B8);
        PutSetting(Tree, Setting::UseDesktopRes, 0);
    }
    // Must come after both branches, since each sets the 32-bit format. An unknown memory size
    // arrives as 0 and so also takes the 16-bit one.
    if (nMB < 16) PutSetting(Tree, Setting::ModeFormat, D3DFMT_R5G6B5);
}

bool SaveChangedSettings(const CSettingsTree& Tree, const std::map<std::string, std::string>& Loaded,
        const std::vector<std::string>& Shown, const std::string& strKey)
{
    bool bWritten = true;
    for (const auto& Value : Tree.ValueTexts()) {
        const auto Before = Loaded.find(Value.first);
        // A name absent at load counts as changed.
        const bool bChanged = Before == Loaded.end() || Before->second != Value.second;
        // The registry is asked only for names in Shown, as the search comes first.
        const bool bShownAndMissing = std::find(Shown.begin(), Shown.end(), Value.first) != Shown.end()
                && !KeyHoldsValue(strKey, Value.first);
        if (!bChanged && !bShownAndMissing) continue;
        // A failed write is remembered but does not stop the loop, so the remaining values are
        // still tried.
        if (FAILED(WriteRegistryString(HKEY_LOCAL_MACHINE, strKey.c_str(), Value.first.c_str(), Value.second, true)))
            bWritten = false;
    }
    return bWritten;
}

void ShowRegistryWriteError(HWND hOwner)
{
    ShowErrorBox(hOwner,
            Translate("Error writing to the system registry. Please NOTE: You need to have sufficient administrative "
                      "rights to run this program successfully."));
}
