// The product's identity, one for the player, the module and Setup: its names, its version, the maker's registry key
// and the product's settings key under it (the values each key holds are the settings contract's,
// SettingsContract.h). Resource scripts include this file for the version block (ProductVersion.rc; RC_INVOKED hides
// the C++), and installer/CMakeLists.txt makes Setup's defines from the VELMORA_ defines (ProductIdentity.nsh): keep
// each define on a line of its own, a string literal, a number, or names of defines above it (a number's as
// VELMORA_DIGITS(...)), side by side.
#ifndef VELMORA_PRODUCT_IDENTITY_H
#define VELMORA_PRODUCT_IDENTITY_H

#define VELMORA_MAKER "Quorlin"
// The application name: it names the settings key, the install folder, the programs' files and the uninstall entry.
#define VELMORA_APPLICATION_NAME "Velmora 3D Screensaver"
// The product name: the player's log is "Velmora.log".
#define VELMORA_PRODUCT_NAME "Velmora"
// The player's name in wallpaper mode: its windows' title and its Start menu entry.
#define VELMORA_WALLPAPER_NAME "Velmora 3D Animated Wallpaper"
// The product's name in the usage statistics.
#define VELMORA_PRODUCT_KEY "velmora"
// The version: its four numbers, each on a line of its own (the build reads them); every spelling of it is made from
// them here.
#define VELMORA_VERSION_MAJOR 1
#define VELMORA_VERSION_MINOR 1
#define VELMORA_VERSION_PATCH 0
#define VELMORA_VERSION_BUILD 7
#define VELMORA_VERSION_NUMBERS VELMORA_VERSION_MAJOR, VELMORA_VERSION_MINOR, VELMORA_VERSION_PATCH, VELMORA_VERSION_BUILD
// A number define's digits as a string literal.
#define VELMORA_DIGITS_OF(number) #number
#define VELMORA_DIGITS(number) VELMORA_DIGITS_OF(number)
// "1.1": the version the programs show (the settings dialog's title, the player's log and usage statistics).
#define VELMORA_VERSION_SHOWN VELMORA_DIGITS(VELMORA_VERSION_MAJOR) "." VELMORA_DIGITS(VELMORA_VERSION_MINOR)
// "1.1.0.7": the version blocks' and Setup's.
#define VELMORA_VERSION_PATCH_BUILD VELMORA_DIGITS(VELMORA_VERSION_PATCH) "." VELMORA_DIGITS(VELMORA_VERSION_BUILD)
#define VELMORA_VERSION_TEXT VELMORA_VERSION_SHOWN "." VELMORA_VERSION_PATCH_BUILD
// The maker's key (under HKLM and HKCU): the maker-wide values, the usage-statistics client and each product's key.
#define VELMORA_MAKER_KEY "Software\\" VELMORA_MAKER
// The product's settings key: the typed settings, "AppPath", "Language" and "PlayList" (HKLM), the day of the last
// crash report (HKCU).
#define VELMORA_SETTINGS_KEY VELMORA_MAKER_KEY "\\" VELMORA_APPLICATION_NAME
// Where the player keeps the user's desktop picture while the wallpaper replaces it (HKCU).
#define VELMORA_SAVED_DESKTOP_KEY VELMORA_MAKER_KEY "\\Wallpaper\\SavedDesktop"
// The notes of logs whose last run did not finish, by file (HKCU): the uninstaller takes them with the programs.
#define VELMORA_UNFINISHED_LOGS_KEY VELMORA_MAKER_KEY "\\Unfinished logs"
// The video memory the display probes answered at an earlier start, by display (HKCU): the uninstaller takes it with
// the programs.
#define VELMORA_DISPLAY_FACTS_KEY VELMORA_MAKER_KEY "\\Display facts"

#ifndef RC_INVOKED
#include <string>

inline constexpr char kMakerKey[] = VELMORA_MAKER_KEY;
inline constexpr char kApplicationName[] = VELMORA_APPLICATION_NAME;
inline constexpr char kProductName[] = VELMORA_PRODUCT_NAME;
inline constexpr char kWallpaperName[] = VELMORA_WALLPAPER_NAME;
inline constexpr char kProductKey[] = VELMORA_PRODUCT_KEY;
inline constexpr char kProductSettingsKey[] = VELMORA_SETTINGS_KEY;
inline constexpr char kSavedDesktopKey[] = VELMORA_SAVED_DESKTOP_KEY;
inline constexpr char kDisplayFactsKey[] = VELMORA_DISPLAY_FACTS_KEY;
// The version's first two numbers, as the settings dialog's title and the usage statistics give it.
inline constexpr char kApplicationVersion[] = VELMORA_VERSION_SHOWN;

// The version shown ("1.1") of a version block's first two numbers, as the player reads its own.
inline std::string VersionShownOf(unsigned nMajor, unsigned nMinor)
{
    return std::to_string(nMajor) + "." + std::to_string(nMinor);
}

// The settings key of an application name, as VELMORA_SETTINGS_KEY is the product's: the tests' applications run
// under names of their own.
inline std::string SettingsKeyFor(const std::string& strAppName)
{
    return std::string(kMakerKey) + "\\" + strAppName;
}
#endif

#endif
