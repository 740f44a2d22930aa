/*
 * Stores an integer setting as text in the settings tree's form, under the given key of
 * HKEY_LOCAL_MACHINE, and returns the registry helper's result.
 */
#include "D3DApplication/ScreensaverAppInclude/SettingsWriteBack.h"

#include "Utils/SettingsContract.h"
#include "Utils/SettingsTree.h"
#include "Utils/SystemUtils.h"

HRESULT WriteIntSetting(const std::string& settingsKey, const IntSetting& setting, int value)
{
    return WriteRegistryString(
            HKEY_LOCAL_MACHINE, settingsKey.c_str(), setting.name, SettingValueText(CSettingsValue(value)), true);
}
