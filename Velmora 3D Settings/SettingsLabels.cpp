// Label formats, aspect-ratio entries and the widescreen rule of the settings dialog.
#include "SettingsLabels.h"

#include "Utils/FormatString.h"
#include "Utils/LanguageManager.h"

#include <cstring>

namespace {

// Supplies the dialog's texts and rules as plain functions that touch no window. The label
// functions share one path: the format is translated, its conversions are compared with the
// original's, and then the number or word is filled in. This table gives the combo both its order
// and its stored values, which aren't the same thing: "Autodetect" is value 4 but stands at
// position 5.
const AspectRatioEntry kAspectRatios[] = {
        {"5:4 (most LCDs 17-19\")", 0},
        {"4:3 (CRT, most LCDs 15, 20-21\")", 1},
        {"16:9 (widescreen LCDs)", 2},
        {"16:10 (most widescreen LCDs)", 3},
        {"21:9 (ultra widescreen LCDs)", 5},
        {"Autodetect", 4},
};

// Indexed by the quality level, so the order must stay from lowest to highest. The words are
// translated on use.
const char* const kQualityWords[] = {"Minimal", "Low", "Middle", "High", "Maximal"};

// The conversions of a printf format in order ("%.01i%%" gives "i%").
std::string Conversions(const std::string& strFormat)
{
    std::string strKinds;
    for (size_t i = 0; i < strFormat.size(); ++i) {
        if (strFormat[i] != '%') continue;
        size_t j = i + 1;
        while (j < strFormat.size() && strchr("-+ #0123456789.lhqLjzt", strFormat[j])) ++j;
        // A lone % at the end of the text has no conversion and adds nothing.
        if (j < strFormat.size()) strKinds += strFormat[j];
        // Continues behind the conversion character, so the second % of "%%" doesn't start a new
        // one: "%%d" gives "%", not "%d".
        i = j;
    }
    return strKinds;
}

} // namespace

std::string TranslateFormat(const char* szFormat)
{
    // A translation that asks for other arguments than the original would
    // read past them: the original stands in for it.
    std::string strTranslated = Translate(szFormat);
    // Order counts too: a translation that swaps %s and %i is dropped.
    return Conversions(strTranslated) == Conversions(szFormat) ? strTranslated : std::string(szFormat);
}

std::string SoundsVolumeLabel(int nPercent)
{
    return FormatString(TranslateFormat("Sounds volume: %.01i%%").c_str(), nPercent);
}

std::string MusicVolumeLabel(int nPercent)
{
    return FormatString(TranslateFormat("Music volume: %.01i%%").c_str(), nPercent);
}

std::string CameraRockingLabel(int nPercent)
{
    return FormatString(TranslateFormat("Camera rocking: %.01i%%").c_str(), nPercent);
}

std::string GammaLabel(int nPosition)
{
    // Slider positions 0, 50 and 100 show as 0.50, 1.00 and 1.50.
    return FormatString(TranslateFormat("Gamma control: %.2f").c_str(), nPosition / 100.0 + 0.5);
}

std::string GraphicsQualityLabel(int nLevel)
{
    const int nWord = nLevel < 0 ? 0 : nLevel > 4 ? 4 : nLevel;
    return FormatString(TranslateFormat("Graphics quality: %s").c_str(), Translate(kQualityWords[nWord]).c_str());
}

const AspectRatioEntry* AspectRatioEntries(int& nCount)
{
    nCount = static_cast<int>(sizeof(kAspectRatios) / sizeof(kAspectRatios[0]));
    return kAspectRatios;
}

int AspectRatioPosition(int nValue)
{
    int nCount = 0;
    const AspectRatioEntry* pEntries = AspectRatioEntries(nCount);
    for (int i = 0; i < nCount; ++i)
        if (pEntries[i].nValue == nValue) return i;
    return 0;
}

bool WidescreenEmulationAllowed(int nAspectRatio, unsigned nDesktopWidth, unsigned nDesktopHeight)
{
    switch (nAspectRatio) {
    case 0:
    case 1: return true;
    case 4:
        // The limit lies just under 16:10: 1280 x 1024 gives 1.25 and is allowed, 1920 x 1200
        // gives 1.6 and isn't. An unknown size with height 0 is refused before the division.
        return nDesktopHeight != 0 && static_cast<double>(nDesktopWidth) / static_cast<double>(nDesktopHeight) < 1.59;
    default: return false;
    }
}

std::string VisitAddress(const std::string& strLanguageTag)
{
    // Kept for each tag not listed below; the comparison is exact, so "de-AT" gets this one as
    // well.
    const char* szHost = "https://www.quorlin.com/";
    if (strLanguageTag == "de")
        szHost = "https://www.quorlin.de/";
    else if (strLanguageTag == "fr")
        szHost = "https://www.quorlin.fr/";
    else if (strLanguageTag == "ru")
        szHost = "https://www.quorlin.ru/";
    return std::string(szHost) + "?source=velmora&url=settings_more";
}
