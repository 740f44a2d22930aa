// The settings the module, the player and Setup share: every value's registry name, its kind, its defaults and
// whether the running player takes a change at once, in one table per key; the keys are ProductIdentity.h's. Code
// names a setting by its constant (Setting::ShowFPS, MakerSetting::LogsRootDir), never by a string, so a misspelt
// name does not compile. installer/CMakeLists.txt reads the text and maker-wide values and the run-at-startup value
// from this file for Setup: keep each row on a line of its own.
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

// The live column: a running player takes a change of a live setting at once (it watches the settings key); any
// other setting is read when the player starts (or, for a crash's and the statistics' values, when they are used).
inline constexpr bool kLive = true;
inline constexpr bool kAtStart = false;

// A typed int of the settings tree, stored as "2: <number>" under the settings key.
struct IntSetting {
    const char* name;
    // The player framework's default, for any application on it.
    SettingDefault framework;
    // The product's: the settings dialog writes it, the scene application puts it over the framework's.
    SettingDefault product;
    bool live;
};
// An int setting each monitor N may also hold for itself, under the name followed by N ("ModeWidth1").
struct MonitorIntSetting : IntSetting { };

// A value read and written as plain REG_SZ text, outside the tree's typed access.
struct TextSetting {
    const char* name;
    bool live;
};

// name, framework default, product default, live, kind
#define VELMORA_INT_SETTINGS(X)                                                                                        \
    X(EnableMultiMonitorMode, Default(1), Default(1), kAtStart, IntSetting)                                            \
    X(ShowBlackScreens, Default(1), Default(1), kAtStart, IntSetting)                                                  \
    X(ShowFPS, Default(0), Default(0), kAtStart, IntSetting)                                                           \
    X(GammaControl, Default(50), Default(50), kAtStart, IntSetting)                                                    \
    X(DisableOnMouseActivate, Default(1), Default(1), kAtStart, IntSetting)                                            \
    X(SoundsVolumePercentage, Default(100), Default(80), kAtStart, IntSetting)                                         \
    X(MusicVolumePercentage, Default(100), Default(50), kAtStart, IntSetting)                                          \
    X(DisableSound, Default(0), Default(0), kAtStart, IntSetting)                                                      \
    X(DisableMusic, Default(0), Default(0), kAtStart, IntSetting)                                                      \
    X(MonitorAspectRatio, Default(4), Default(4), kAtStart, IntSetting)                                                \
    X(WidescreenMode, Default(0), Default(0), kAtStart, IntSetting)                                                    \
    X(HighQualityTextures, Default(1), kNoDefault, kAtStart, IntSetting)                                               \
    X(PauseWhenCovered, Default(1), Default(1), kLive, IntSetting)                                                     \
    X(PauseOnBattery, Default(1), Default(1), kLive, IntSetting)                                                       \
    X(PauseWhenLocked, Default(1), Default(1), kLive, IntSetting)                                                      \
    X(CameraRockingPercentage, kNoDefault, Default(100), kAtStart, IntSetting)                                         \
    X(GraphicsQuality, kNoDefault, kByMachine, kAtStart, IntSetting)                                                   \
    X(UseDesktopRes, kNoDefault, kByMachine, kAtStart, MonitorIntSetting)                                              \
    X(ModeWidth, kNoDefault, kByMachine, kAtStart, MonitorIntSetting)                                                  \
    X(ModeHeight, kNoDefault, kByMachine, kAtStart, MonitorIntSetting)                                                 \
    X(ModeFormat, kNoDefault, kByMachine, kAtStart, MonitorIntSetting)                                                 \
    X(CurMonitor, kNoDefault, kNoDefault, kAtStart, IntSetting)                                                        \
    X(EnableAntialiasing, kNoDefault, kNoDefault, kAtStart, IntSetting)                                                \
    X(AntialiasingQualityLevel, kNoDefault, kNoDefault, kAtStart, IntSetting)                                          \
    X(DisableMonitorSleep, kNoDefault, kNoDefault, kAtStart, IntSetting)                                               \
    X(DisableAnisotropicFiltering, kNoDefault, kNoDefault, kAtStart, IntSetting)                                       \
    X(SoundsInWallpaper, kNoDefault, kNoDefault, kAtStart, IntSetting)                                                 \
    X(MusicInWallpaper, kNoDefault, kNoDefault, kAtStart, IntSetting)                                                  \
    X(UsePlaylist, kNoDefault, kNoDefault, kAtStart, IntSetting)

// name, live. Under the settings key unless said: the install folder (Setup writes it), the language as its typed
// text ("3: de", written by Setup), the user's playlist (one path a line), and under the user's key the day of the
// last crash report ("ddMMyy").
#define VELMORA_TEXT_SETTINGS(X)                                                                                       \
    X(AppPath, kAtStart)                                                                                               \
    X(Language, kAtStart)                                                                                              \
    X(PlayList, kAtStart)                                                                                              \
    X(LastErrorReportTime, kAtStart)

// name, live. The maker-wide values: REG_SZ text under HKLM's maker key (64-bit view), shared by the maker's
// products; Setup's uninstall reads the log folder. No log file when DisableLogging is "1", else the log goes to
// LogsRootDir or the system folder; switched on, EnableShowFPS lets a screensaver run show its frame rate,
// EnableVSync waits for the display and EnableVideoRecording offers the recording hotkey; CustomFPSLimit caps the
// frame rate of a screensaver run; the usage statistics' client (ClientGuid, written on the first run), their switch
// (any DisableAnalytics text) and where they go; where the crash reports are mailed.
#define VELMORA_MAKER_SETTINGS(X)                                                                                      \
    X(DisableLogging, kAtStart)                                                                                        \
    X(LogsRootDir, kAtStart)                                                                                           \
    X(EnableShowFPS, kAtStart)                                                                                         \
    X(EnableVSync, kAtStart)                                                                                           \
    X(CustomFPSLimit, kAtStart)                                                                                        \
    X(EnableVideoRecording, kAtStart)                                                                                  \
    X(ClientGuid, kAtStart)                                                                                            \
    X(DisableAnalytics, kAtStart)                                                                                      \
    X(AnalyticsHost, kAtStart)                                                                                         \
    X(AnalyticsPropertyId, kAtStart)                                                                                   \
    X(CrashReportMailbox, kAtStart)                                                                                    \
    X(CrashReportMailServer, kAtStart)                                                                                 \
    X(CrashReportSenderName, kAtStart)                                                                                 \
    X(CrashReportSenderDomain, kAtStart)

namespace Setting {
#define VELMORA_INT_SETTING_CONSTANT(name, framework, product, live, kind)                                             \
    inline constexpr kind name {IntSetting {#name, framework, product, live}};
VELMORA_INT_SETTINGS(VELMORA_INT_SETTING_CONSTANT)
#undef VELMORA_INT_SETTING_CONSTANT

#define VELMORA_TEXT_SETTING_CONSTANT(name, live) inline constexpr TextSetting name {#name, live};
VELMORA_TEXT_SETTINGS(VELMORA_TEXT_SETTING_CONSTANT)
} // namespace Setting

namespace MakerSetting {
VELMORA_MAKER_SETTINGS(VELMORA_TEXT_SETTING_CONSTANT)
#undef VELMORA_TEXT_SETTING_CONSTANT
} // namespace MakerSetting

// Every int setting, in the table's order.
inline constexpr const IntSetting* kAllIntSettings[] = {
#define VELMORA_INT_SETTING_ADDRESS(name, framework, product, live, kind) &Setting::name,
        VELMORA_INT_SETTINGS(VELMORA_INT_SETTING_ADDRESS)
#undef VELMORA_INT_SETTING_ADDRESS
};
// Every text setting of the settings key, and every maker-wide value, in the tables' order.
inline constexpr const TextSetting* kAllTextSettings[] = {
#define VELMORA_TEXT_SETTING_ADDRESS(name, live) &Setting::name,
        VELMORA_TEXT_SETTINGS(VELMORA_TEXT_SETTING_ADDRESS)
#undef VELMORA_TEXT_SETTING_ADDRESS
};
inline constexpr const TextSetting* kAllMakerSettings[] = {
#define VELMORA_MAKER_SETTING_ADDRESS(name, live) &MakerSetting::name,
        VELMORA_MAKER_SETTINGS(VELMORA_MAKER_SETTING_ADDRESS)
#undef VELMORA_MAKER_SETTING_ADDRESS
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
