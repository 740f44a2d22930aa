#pragma once
// What the settings dialog learns from the installation and the hardware
// before its settings tree exists: the language and the video memory.
#include <windows.h>

#include <string>

// "de", "fr" or "ru" for the stored texts "3: de", "3: fr", "3: ru"; "en" for anything else.
std::string LanguageCodeFromText(const std::string& strStored);
// The code of the "Language" value stored under the settings key.
std::string GetLanguageCode(const char* szSettingsKey);

// The monitor number of a stored integer text ("2: 1" gives 1); -1 when the
// text holds no number.
int MonitorNumberFromText(const std::string& strStored);

// Bytes of video memory of the adapter of the monitor the settings key
// names; 0 when unknown.
DWORD GetVideoMemorySize(const char* szSettingsKey);
