// The settings dialog's labels, aspect-ratio entries and widescreen rule.
#include "SettingsLabels.h"

#include "Utils/LanguageManager.h"

#include <gtest/gtest.h>

namespace {

// The translator in a language for one test, English again afterwards.
class InLanguage {
public:
    // Keep the object in a named local: a temporary would be destroyed at the end of its
    // statement, and English would be back before the checks ran.
    explicit InLanguage(const char* szTag)
    {
        GetLanguageManager().SetLanguage(szTag);
        GetLanguageManager().SetTextBlock("Screensaver Settings Dialog");
    }
    // Runs on an early return too, so a failed test can't leave its language to the next one. Only
    // the language goes back; the text block stays selected.
    ~InLanguage() { GetLanguageManager().SetLanguage("en"); }
};

TEST(SettingsLabels, ShowTheValuesTheyStandFor)
{
    InLanguage English("en");
    // The slider's 0 to 100 maps linearly to 0.50 to 1.50, so 50 is the neutral 1.00.
    EXPECT_EQ("Gamma control: 0.50", GammaLabel(0));
    EXPECT_EQ("Gamma control: 1.00", GammaLabel(50));
    EXPECT_EQ("Gamma control: 1.50", GammaLabel(100));
    EXPECT_EQ("Sounds volume: 80%", SoundsVolumeLabel(80));
    EXPECT_EQ("Music volume: 0%", MusicVolumeLabel(0));
    EXPECT_EQ("Camera rocking: 100%", CameraRockingLabel(100));
    EXPECT_EQ("Graphics quality: Middle", GraphicsQualityLabel(2));
    // Levels outside 0 to 4 are clamped to the nearest end: 9 reads as level 4, -1 as level 0.
    EXPECT_EQ("Graphics quality: Maximal", GraphicsQualityLabel(9));
    EXPECT_EQ("Graphics quality: Minimal", GraphicsQualityLabel(-1));
}

TEST(SettingsLabels, AreTranslated)
{
    InLanguage German("de");
    // Labels are single-byte ANSI text, so the umlaut is the one byte E4, not a UTF-8 pair.
    EXPECT_EQ("Grafikqualit\xe4t: Mittel", GraphicsQualityLabel(2));
    EXPECT_EQ("Lautst\xe4rke Musik: 40%", MusicVolumeLabel(40));
}

// "Графика" is feminine: each level's word agrees with it.
TEST(SettingsLabels, TheRussianQualityWordsAgreeWithTheirLabel)
{
    InLanguage Russian("ru");
    // Code page 1251 bytes, indexed by quality level from 0 to 4.
    const char* const Expected[] = {"\xec\xe8\xed\xe8\xec\xe0\xeb\xfc\xed\xe0\xff", "\xed\xe8\xe7\xea\xe0\xff",
            "\xf1\xf0\xe5\xe4\xed\xff\xff", "\xe2\xfb\xf1\xee\xea\xe0\xff",
            "\xec\xe0\xea\xf1\xe8\xec\xe0\xeb\xfc\xed\xe0\xff"};
    for (int nLevel = 0; nLevel < 5; ++nLevel)
        EXPECT_EQ(std::string("\xc3\xf0\xe0\xf4\xe8\xea\xe0: ") + Expected[nLevel], GraphicsQualityLabel(nLevel))
                << nLevel;
}

TEST(SettingsLabels, AFormatWhoseTranslationAsksForOtherArgumentsIsKept)
{
    InLanguage German("de");
    // "%s %s Configuration" has a translation with the same conversions; a text
    // without one, or a format with different conversions, comes back as it is.
    EXPECT_EQ("Value %d of %s", TranslateFormat("Value %d of %s"));
    EXPECT_EQ("%s %s \x96 Einstellungen", TranslateFormat("%s %s Configuration"));
}

TEST(AspectRatios, EntriesAndPositions)
{
    int nCount = 0;
    const AspectRatioEntry* pEntries = AspectRatioEntries(nCount);
    // Fatal, because the checks below index entries up to 5.
    ASSERT_EQ(6, nCount);
    EXPECT_STREQ("5:4 (most LCDs 17-19\")", pEntries[0].szText);
    EXPECT_STREQ("Autodetect", pEntries[5].szText);
    // Each pair is a stored value and its list position. Autodetect has value 4 but is listed
    // last, so 4 and 5 swap; the unknown values 7 and -1 fall back to position 0.
    const int Positions[][2] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {5, 4}, {4, 5}, {7, 0}, {-1, 0}};
    for (const auto& Case : Positions) {
        SCOPED_TRACE(Case[0]);
        EXPECT_EQ(Case[1], AspectRatioPosition(Case[0]));
        // Unknown values can't make the round trip: position 0 holds value 0, not 7.
        if (Case[0] >= 0 && Case[0] <= 5) {
            EXPECT_EQ(Case[0], pEntries[Case[1]].nValue);
        }
    }
}

TEST(WidescreenRule, OnlyWhereThePictureIsNotWideAlready)
{
    // Value 4 decides by the screen's own shape: 158x100 (1.58) still allows emulation, 159x100
    // (1.59) doesn't. A zero size and the unknown value 6 are refused.
    struct Case {
        int nAspect;
        unsigned nWidth, nHeight;
        bool bAllowed;
    } const Cases[] = {
            {0, 1920, 1080, true},
            {1, 1920, 1080, true},
            {2, 1024, 768, false},
            {3, 1024, 768, false},
            {5, 1024, 768, false},
            {4, 1280, 1024, true},
            {4, 1920, 1080, false},
            {4, 159, 100, false},
            {4, 158, 100, true},
            {4, 0, 0, false},
            {6, 1024, 768, false},
    };
    for (const Case& Each : Cases) {
        SCOPED_TRACE(testing::Message() << Each.nAspect << " at " << Each.nWidth << "x" << Each.nHeight);
        EXPECT_EQ(Each.bAllowed, WidescreenEmulationAllowed(Each.nAspect, Each.nWidth, Each.nHeight));
    }
}

TEST(VisitAddress, OneHostPerLanguage)
{
    // Only German has a host of its own; Spanish shares the English one.
    EXPECT_EQ("https://www.quorlin.de/?source=velmora&url=settings_more", VisitAddress("de"));
    EXPECT_EQ("https://www.quorlin.com/?source=velmora&url=settings_more", VisitAddress("en"));
    EXPECT_EQ("https://www.quorlin.com/?source=velmora&url=settings_more", VisitAddress("es"));
}

} // namespace
