// The typed settings of the player: the framework's defaults of the shared table, the registry merged over them.
#include "D3DApplication/ScreensaverAppInclude/ScreensaverApp.h"

#include "D3DApplication/ScreensaverAppInclude/SettingsWriteBack.h"
#include "Utils/Log.h"
#include "Utils/SettingsContract.h"

void CScreensaverApp::SetDefaultSettings()
{
    PutFrameworkDefaults(m_Settings);
}

int CScreensaverApp::ReadSettings()
{
    LogPrintf(&MainLog, "Reading m_Settings\n");
    SetDefaultSettings();
    if (HasSetting(m_Settings, Setting::GraphicsQuality))
        LogPrintf(&MainLog, "Autodetected graphics quality: %i\n", GetIntSetting(Setting::GraphicsQuality));
    if (!m_Settings.LoadFromRegistry(HKEY_LOCAL_MACHINE, GetSettingsKey().c_str()))
        LogPrintf(&MainLog, "Warning: Can't load m_Settings!\n");
    return 0;
}
