// The typed settings of the player: defaults in code, the registry merged over them.
#include "D3DApplication/ScreensaverAppInclude/ScreensaverApp.h"

#include "D3DApplication/ScreensaverAppInclude/SettingsWriteBack.h"
#include "Utils/Log.h"

// Overwrites values already stored under these names, so it has to run before the registry is
// loaded, as in ReadSettings. A setting missing from the registry then keeps its default.
void CScreensaverApp::SetDefaultSettings()
{
    static const struct {
        const char* name;
        int value;
    } kDefaults[] = {
            {"EnableMultiMonitorMode", 1},
            {"ShowBlackScreens", 1},
            {"ShowFPS", 0},
            {"GammaControl", 50},
            {"DisableOnMouseActivate", 1},
            {"SoundsVolumePercentage", 100},
            {"MusicVolumePercentage", 100},
            {"DisableSound", 0},
            {"DisableMusic", 0},
            {"MonitorAspectRatio", 4},
            {"WidescreenMode", 0},
            {"HighQualityTextures", 1},
    };
    for (const auto& entry : kDefaults) m_Settings.Get(entry.name) = CSettingsValue(entry.value);
    // The switches of the wallpaper's pause reasons come with their table.
    CWallpaperPause::PutDefaultSwitches(m_Settings);
}

int CScreensaverApp::ReadSettings()
{
    LogPrintf(&MainLog, "Reading m_Settings\n");
    SetDefaultSettings();
    // GraphicsQuality is not in the table of defaults above. It is logged before the registry is
    // merged, so the line shows the value held up to then.
    if (m_Settings.HasValue("GraphicsQuality", CSettingsValue::TYPE_INT))
        LogPrintf(&MainLog, "Autodetected graphics quality: %i\n", m_Settings.Get("GraphicsQuality").GetInt());
    // A failed load is only logged: the run goes on with the defaults, and the result is 0 either
    // way.
    if (!m_Settings.LoadFromRegistry(HKEY_LOCAL_MACHINE, GetSettingsKey().c_str()))
        LogPrintf(&MainLog, "Warning: Can't load m_Settings!\n");
    return 0;
}
