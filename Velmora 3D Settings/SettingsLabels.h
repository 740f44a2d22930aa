#pragma once
// The settings dialog's computed texts and rules, apart from any window.
#include <string>

// The translation of a printf format, or the format itself when the
// translation's conversions differ from it.
std::string TranslateFormat(const char* szFormat);

// The label texts, translated ("Sounds volume: 80%", "Gamma control: 1.00" ...).
std::string SoundsVolumeLabel(int nPercent);
std::string MusicVolumeLabel(int nPercent);
std::string CameraRockingLabel(int nPercent);
// The gamma the player uses: position / 100 + 0.5.
std::string GammaLabel(int nPosition);
// "Graphics quality: Middle"; a level outside 0 to 4 is shown as the nearest one.
std::string GraphicsQualityLabel(int nLevel);

struct AspectRatioEntry {
    const char* szText;
    int nValue;
};
// The aspect-ratio combo's entries in their order.
const AspectRatioEntry* AspectRatioEntries(int& nCount);
// The combo position of a "MonitorAspectRatio" value; 0 for unknown values.
int AspectRatioPosition(int nValue);

// Whether "Widescreen emulation" can be chosen for the aspect ratio on a
// desktop of that size: only where the picture isn't wide already.
bool WidescreenEmulationAllowed(int nAspectRatio, unsigned nDesktopWidth, unsigned nDesktopHeight);

// The maker's web address for the language tag.
std::string VisitAddress(const std::string& strLanguageTag);
