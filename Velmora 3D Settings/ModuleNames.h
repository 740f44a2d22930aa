#pragma once
// The names the module shares with the player and the installer.
#include "Utils/MakerKey.h"

#include <string>

// The application name, which also names the settings key and the install folder.
constexpr char kApplicationName[] = "Velmora 3D Screensaver";
constexpr char kApplicationVersion[] = "1.1";
// HKEY_LOCAL_MACHINE key of the typed settings, "AppPath", "Language" and "PlayList".
inline const std::string ProductSettingsKey = SettingsKeyFor(kApplicationName);

// The module's log file's name without ".log": beside the player's "Velmora.log".
constexpr char kModuleLogName[] = "Velmora Settings";

constexpr char PlayerFileName[] = "Velmora 3D Screensaver.exe";
// The dialogs' text block in Languages.xml.
constexpr char kDialogTextBlock[] = "Screensaver Settings Dialog";
