// The few settings the player writes back while it runs or at its end: each in
// the settings tree's integer form ("2: 1") under the application's settings key.
#pragma once

#include <windows.h>

#include <string>

struct IntSetting;

// Writes one integer setting; a failed write is not reported.
HRESULT WriteIntSetting(const std::string& settingsKey, const IntSetting& setting, int value);
