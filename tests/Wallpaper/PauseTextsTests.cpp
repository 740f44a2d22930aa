// The pause's texts in every language the player and the settings dialog
// speak: the menu's and the tooltip's line for each reason, and the dialog's
// three switches.
#include "D3DApplication/ScreensaverAppInclude/WallpaperPause.h"
#include "LogCapture.h"
#include "Utils/LanguageManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(PauseTexts, EveryReasonAndSwitchIsTranslatedIntoEveryLanguage)
{
    CLanguageManager languages(""); // an empty name: the program's built-in Languages.xml
    std::vector<std::string> lines;
    for (const CWallpaperPause::ReasonRow& row : CWallpaperPause::Reasons()) lines.push_back(std::string("Paused: ") + row.text);
    // The settings dialog's captions of the switches (Velmora 3D Settings/Resources/Dialogs.rc).
    const std::vector<std::string> switches
            = {"Pause behind full-screen programs", "Pause on battery", "Pause when locked or the display is off"};
    const struct {
        const char* block;
        const std::vector<std::string>& texts;
    } blocks[] = {{"Screensaver", lines}, {"Screensaver Settings Dialog", switches}};

    const TestSupport::LogCapture log;
    for (const char* language : {"en", "de", "fr", "ru"}) {
        ASSERT_TRUE(languages.SetLanguage(language)) << language;
        for (const auto& block : blocks) {
            ASSERT_TRUE(languages.SetTextBlock(block.block)) << block.block;
            for (const std::string& text : block.texts) {
                SCOPED_TRACE(std::string(language) + ": " + text);
                std::string translated;
                EXPECT_TRUE(languages.TranslateString(text, translated));
                EXPECT_FALSE(translated.empty());
                if (std::string(language) == "en") {
                    EXPECT_EQ(text, translated);
                } else {
                    EXPECT_NE(text, translated) << "an English line in another language";
                }
            }
        }
    }
    EXPECT_FALSE(log.Contains("Can't translate string")) << log.Messages();
}
