#include "D3DApplication/ScreensaverAppInclude/SettingsWriteBack.h"

#include "Utils/SettingsTree.h"
#include "Utils/SystemUtils.h"

HRESULT WriteIntSetting(const std::string& settingsKey, const char* name, int value)
{
    return WriteRegistryString(
            HKEY_LOCAL_MACHINE, settingsKey.c_str(), name, SettingValueText(CSettingsValue(value)), true);
}
