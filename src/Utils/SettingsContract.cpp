// Reading, writing and defaulting the shared settings by their typed names.
#include "Utils/SettingsContract.h"

#include "Utils/FormatString.h"
#include "Utils/SettingsTree.h"

int GetSetting(CSettingsTree& tree, const IntSetting& setting)
{
    // The check comes first because Get would add an empty entry for a missing name.
    return HasSetting(tree, setting) ? tree.Get(setting.name).GetInt() : 0;
}

bool HasSetting(const CSettingsTree& tree, const IntSetting& setting)
{
    return tree.HasValue(setting.name, CSettingsValue::TYPE_INT);
}

void PutSetting(CSettingsTree& tree, const IntSetting& setting, int value)
{
    tree.Get(setting.name) = CSettingsValue(value);
}

std::string MonitorSettingName(const MonitorIntSetting& setting, int monitor)
{
    return FormatString("%s%i", setting.name, monitor);
}

int GetMonitorSetting(CSettingsTree& tree, const MonitorIntSetting& setting, int monitor)
{
    // Unlike GetSetting, this can leave empty entries for names it looks up; they have no text, so
    // saving to the registry skips them.
    return tree.GetOr(MonitorSettingName(setting, monitor), setting.name).GetInt();
}

void PutFrameworkDefaults(CSettingsTree& tree)
{
    for (const IntSetting* setting : kAllIntSettings)
        if (setting->framework.kind == SettingDefault::kValue) PutSetting(tree, *setting, setting->framework.value);
}

void PutProductDefaults(CSettingsTree& tree)
{
    // Run after PutFrameworkDefaults, this turns SoundsVolumePercentage from 100 into 80, while
    // HighQualityTextures, with no product default, keeps the framework's 1 and GraphicsQuality, a
    // kMachine one, is left untouched.
    for (const IntSetting* setting : kAllIntSettings)
        if (setting->product.kind == SettingDefault::kValue) PutSetting(tree, *setting, setting->product.value);
}
