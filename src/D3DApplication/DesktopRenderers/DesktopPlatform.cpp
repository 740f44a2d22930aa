/*
 * Carries out the wallpaper's desktop changes through Win32. The composition calls load dwmapi.dll
 * for one call and free it again, the picture and background colour go through the system
 * parameter and colour calls, and the style and the saved record are string values under
 * HKEY_CURRENT_USER. The class has no fields, so anything that must last between calls lives in
 * Windows or the registry. WriteSavedDesktop, ReadSavedDesktop and DeleteSavedDesktop share one
 * set of value names and must change together.
 */
#include "D3DApplication/DesktopRenderers/DesktopPlatform.h"

#include "D3DApplication/DesktopRenderers/OverlayRenderer.h"
#include "Utils/ProductIdentity.h"
#include "Utils/SystemLibrary.h"
#include "Utils/SystemUtils.h"

#include <cstdlib>

namespace {

const char kDesktopKey[] = "Control Panel\\Desktop";

class CSystemDesktopPlatform final : public IDesktopPlatform {
public:
    BOOL QueryComposition() override
    {
        using IsEnabledFn = HRESULT(WINAPI*)(BOOL*);
        BOOL enabled = FALSE;
        // Looked up at run time: if the library or the export is missing, the answer stays FALSE.
        if (HMODULE hDwm = LoadSystemLibrary("dwmapi.dll")) {
            auto pfnIsEnabled = reinterpret_cast<IsEnabledFn>(
                    reinterpret_cast<void*>(GetProcAddress(hDwm, "DwmIsCompositionEnabled")));
            if (!pfnIsEnabled || FAILED(pfnIsEnabled(&enabled))) enabled = FALSE;
            FreeLibrary(hDwm);
        }
        return enabled;
    }

    void EnableComposition(bool enable) override
    {
        // DwmEnableComposition is exported by ordinal only.
        using EnableFn = HRESULT(WINAPI*)(UINT);
        if (HMODULE hDwm = LoadSystemLibrary("dwmapi.dll")) {
            auto pfnEnable
                    = reinterpret_cast<EnableFn>(reinterpret_cast<void*>(GetProcAddress(hDwm, MAKEINTRESOURCEA(102))));
            // The result is dropped, so a caller that needs to know must ask QueryComposition
            // afterwards.
            if (pfnEnable) pfnEnable(enable ? 1 : 0);
            FreeLibrary(hDwm);
        }
    }

    std::string GetDesktopPicture() override
    {
        char path[MAX_PATH] = {};
        // A failed query also gives an empty string, so callers cannot tell it from having no
        // picture.
        if (!SystemParametersInfoA(SPI_GETDESKWALLPAPER, MAX_PATH, path, 0)) return std::string();
        return path;
    }

    void SetDesktopPicture(const std::string& path) override
    {
        // The const_cast only satisfies the signature, as setting reads the path.
        // SPIF_UPDATEINIFILE is not passed, so the call does not ask for the path to be stored in
        // the user profile.
        SystemParametersInfoA(SPI_SETDESKWALLPAPER, 0, const_cast<char*>(path.c_str()), SPIF_SENDCHANGE);
    }

    COLORREF GetBackgroundColor() override { return GetSysColor(COLOR_BACKGROUND); }

    bool SetBackgroundColor(COLORREF colour) override
    {
        const INT element = COLOR_BACKGROUND;
        // SetSysColors takes parallel arrays of elements and colours, here of length one. Its
        // effect ends with the user's session.
        return SetSysColors(1, &element, &colour) != FALSE;
    }

    bool ReadWallpaperStyle(std::string& style) override
    {
        return SUCCEEDED(ReadRegistryString(HKEY_CURRENT_USER, kDesktopKey, "WallpaperStyle", style, false));
    }

    void WriteWallpaperStyle(const std::string& style) override
    {
        // Failures are skipped: the style is a nicety of the picture, not the wallpaper itself.
        WriteRegistryString(HKEY_CURRENT_USER, kDesktopKey, "WallpaperStyle", style, false);
    }

    void RedrawAllWindows() override { InvalidateRect(nullptr, nullptr, TRUE); }

    bool ReadSavedDesktop(SavedDesktopRecord& record) override
    {
        std::string background;
        // Both values are required. On false the record may already be partly filled, so callers
        // must not use it.
        if (FAILED(ReadRegistryString(HKEY_CURRENT_USER, kSavedDesktopKey, "WallPaper", record.Picture, false))
                || FAILED(ReadRegistryString(HKEY_CURRENT_USER, kSavedDesktopKey, "Background", background, false)))
            return false;
        // Decimal text, as std::to_string writes it: RGB(0, 0, 255) is kept as "16711680". Text
        // that is not a number gives 0, which is black.
        record.Background = static_cast<COLORREF>(std::strtoul(background.c_str(), nullptr, 10));
        record.StyleKnown = SUCCEEDED(
                ReadRegistryString(HKEY_CURRENT_USER, kSavedDesktopKey, "WallpaperStyle", record.Style, false));
        return true;
    }

    void WriteSavedDesktop(const SavedDesktopRecord& record) override
    {
        WriteRegistryString(HKEY_CURRENT_USER, kSavedDesktopKey, "WallPaper", record.Picture, false);
        WriteRegistryString(
                HKEY_CURRENT_USER, kSavedDesktopKey, "Background", std::to_string(record.Background), false);
        // An unknown style removes the value; otherwise a style left by an earlier record would be
        // read back as part of this one.
        if (record.StyleKnown)
            WriteRegistryString(HKEY_CURRENT_USER, kSavedDesktopKey, "WallpaperStyle", record.Style, false);
        else
            DeleteRegistryValue(HKEY_CURRENT_USER, kSavedDesktopKey, "WallpaperStyle", false);
    }

    void DeleteSavedDesktop() override
    {
        // The picture goes last: it is what makes a record.
        DeleteRegistryValue(HKEY_CURRENT_USER, kSavedDesktopKey, "Background", false);
        DeleteRegistryValue(HKEY_CURRENT_USER, kSavedDesktopKey, "WallpaperStyle", false);
        DeleteRegistryValue(HKEY_CURRENT_USER, kSavedDesktopKey, "WallPaper", false);
    }
};

} // namespace

OverlayRenderer* IDesktopPlatform::NewOverlayRenderer()
{
    // The caller owns the object and deletes it.
    return new OverlayRenderer();
}

IDesktopPlatform& GetSystemDesktopPlatform()
{
    // Built on the first call and kept until the process exits, so callers may hold on to the
    // reference.
    static CSystemDesktopPlatform platform;
    return platform;
}
