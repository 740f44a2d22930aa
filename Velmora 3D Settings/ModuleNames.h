#pragma once
// The names the module shares with the player and the installer.
#include "Utils/ProductIdentity.h"

#include <string>

// The module's log file's name without ".log": beside the player's "Velmora.log".
constexpr char kModuleLogName[] = VELMORA_PRODUCT_NAME " Settings";

constexpr char PlayerFileName[] = VELMORA_APPLICATION_NAME ".exe";
// The dialogs' text block in Languages.xml.
constexpr char kDialogTextBlock[] = "Screensaver Settings Dialog";
