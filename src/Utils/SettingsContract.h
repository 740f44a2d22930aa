// The settings the module, the player and Setup share: every value's registry name, its kind and its defaults in
// one table. Code names a setting by its constant (Setting::ShowFPS), never by a string, so a misspelt name does
// not compile. installer/CMakeLists.txt reads the text values and the run-at-startup value from this file for
// Setup: keep each row on a line of its own.
#pragma once

#include <string>

class CSettingsTree;

// One default of a setting: none (it reads as 0 until stored), a number, or chosen from the graphics adapter by the
// module's and the scene application's own rules.
struct SettingDefault {
    enum Kind : unsigned char { kNone, kValue, kMachine };
    Kind kind;
    int value;
};
inline constexpr SettingDefault kNoDefault {SettingDefault::kNone, 0};
inline constexpr SettingDefault kByMachine {SettingDefault::kMachine, 0};
constexpr SettingDefault Default(int value)
{
    return {SettingDefault::kValue, value};
}

// A typed int of the settings tree, stored as "2: <number>" under the settings key.
struct IntSetting {
    const char* name;
    // The player framework's default, for any application on it.
    SettingDefault framework;
    // The product's: the settings dialog writes it, the scene application puts it over the framework's.
    SettingDefault product;
};
// An int setting each monitor N may also hold for itself, under the name followed by N ("ModeWidth1").
struct MonitorIntSetting : IntSetting { };

// A value read and written as plain REG_SZ text, outside the tree's typed access.
struct TextSetting {
    const char* name;
};

// name, framework default, product default, kind
#define VELMORA_INT_SETTINGS(X)                                                                                        \
    X(EnableMultiMonitorMode, Default(1), Default(1), IntSetting)                                                      \
    X(ShowBlackScreens, Default(1), Default(1), IntSetting)                                                            \
    X(ShowFPS, Default(0), Default(0), IntSetting)                                                                     \
    X(GammaControl, Default(50), Default(50), IntSetting)                                                              \
    X(DisableOnMouseActivate, Default(1), Default(1), IntSetting)                                                      \
    X(SoundsVolumePercentage, Default(100), Default(80), IntSetting)                                                   \
    X(MusicVolumePercentage, Default(100), Default(50), IntSetting)                                                    \
    X(DisableSound, Default(0), Default(0), IntSetting)                                                                \
    X(DisableMusic, Default(0), Default(0), IntSetting)                                                                \
    X(MonitorAspectRatio, Default(4), Default(4), IntSetting)                                                          \
    X(WidescreenMode, Default(0), Default(0), IntSetting)                                                              \
    X(HighQualityTextures, Default(1), kNoDefault, IntSetting)                                                         \
    X(PauseWhenCovered, Default(1), Default(1), IntSetting)                                                            \
    X(PauseOnBattery, Default(1), Default(1), IntSetting)                                                              \
    X(PauseWhenLocked, Default(1), Default(1), IntSetting)                                                             \
    X(CameraRockingPercentage, kNoDefault, Default(100), IntSetting)                                                   \
    X(GraphicsQuality, kNoDefault, kByMachine, IntSetting)                                                             \
    X(UseDesktopRes, kNoDefault, kByMachine, MonitorIntSetting)                                                        \
    X(ModeWidth, kNoDefault, kByMachine, MonitorIntSetting)                                                            \
    X(ModeHeight, kNoDefault, kByMachine, MonitorIntSetting)                                                           \
    X(ModeFormat, kNoDefault, kByMachine, MonitorIntSetting)                                                           \
    X(CurMonitor, kNoDefault, kNoDefault, IntSetting)                                                                  \
    X(EnableAntialiasing, kNoDefault, kNoDefault, IntSetting)                                                          \
    X(AntialiasingQualityLevel, kNoDefault, kNoDefault, IntSetting)                                                    \
    X(DisableMonitorSleep, kNoDefault, kNoDefault, IntSetting)                                                         \
    X(DisableAnisotropicFiltering, kNoDefault, kNoDefault, IntSetting)                                                 \
    X(SoundsInWallpaper, kNoDefault, kNoDefault, IntSetting)                                                           \
    X(MusicInWallpaper, kNoDefault, kNoDefault, IntSetting)                                                            \
    X(UsePlaylist, kNoDefault, kNoDefault, IntSetting)

// Under the settings key unless said: the install folder (Setup writes it), the language as its typed text ("3: de",
// written by Setup), the user's playlist (one path a line), and under the user's key the day of the last crash
// report ("ddMMyy").
#define VELMORA_TEXT_SETTINGS(X)                                                                                       \
    X(AppPath)                                                                                                         \
    X(Language)                                                                                                        \
    X(PlayList)                                                                                                        \
    X(LastErrorReportTime)

namespace Setting {
#define VELMORA_INT_SETTING_CONSTANT(name, framework, product, kind)                                                   \
    inline constexpr kind name {IntSetting {#name, framework, product}};
VELMORA_INT_SETTINGS(VELMORA_INT_SETTING_CONSTANT)
#undef VELMORA_INT_SETTING_CONSTANT

#define VELMORA_TEXT_SETTING_CONSTANT(name) inline constexpr TextSetting name {#name};
VELMORA_TEXT_SETTINGS(VELMORA_TEXT_SETTING_CONSTANT)
#undef VELMORA_TEXT_SETTING_CONSTANT
} // namespace Setting

// Every int setting, in the table's order.
inline constexpr const IntSetting* kAllIntSettings[] = {
#define VELMORA_INT_SETTING_ADDRESS(name, framework, product, kind) &Setting::name,
        VELMORA_INT_SETTINGS(VELMORA_INT_SETTING_ADDRESS)
#undef VELMORA_INT_SETTING_ADDRESS
};

// The value under the user's Run key (kRunKey) that starts the animated wallpaper at log-on.
inline constexpr char kRunAtStartupValue[] = "QuorlinAnimatedWallpaper";

// The int setting: 0 when it is missing or of another type. Creates nothing.
int GetSetting(CSettingsTree& tree, const IntSetting& setting);
// Whether the tree holds the setting as an int.
bool HasSetting(const CSettingsTree& tree, const IntSetting& setting);
// Replaces whatever the tree holds under the name by the int.
void PutSetting(CSettingsTree& tree, const IntSetting& setting, int value);

// The name of monitor N's own value ("ModeWidth" and 1 give "ModeWidth1").
std::string MonitorSettingName(const MonitorIntSetting& setting, int monitor);
// Monitor N's own value unless it holds nothing, else the plain name's; read as an int (0 when of another type).
int GetMonitorSetting(CSettingsTree& tree, const MonitorIntSetting& setting, int monitor);

// Puts every framework default into the tree, replacing values of the same names.
void PutFrameworkDefaults(CSettingsTree& tree);
// Puts every product default that is a number into the tree; the machine's are the caller's rule.
void PutProductDefaults(CSettingsTree& tree);
