// The text rules of the player's switches.
#include "D3DApplication/ScreensaverAppInclude/CommandLineSwitches.h"

#include <gtest/gtest.h>

#include <string>

// A switch counts only as a complete word outside quotation marks. "/watermelon" therefore does
// not switch on "/w", and a quoted path containing " /w " does not either. Tabs separate words as
// spaces do, and a quotation mark that is never closed covers the rest of the line.
TEST(CommandLineSwitches, AreWholeWordsOfTheTextCaseSensitively)
{
    const struct {
        const char* commandLine;
        const char* switchText;
        bool found;
    } cases[] = {
            {"/w", "/w", true},
            {"\"C:\\Program Files\\Velmora\\player.exe\" /w /a", "/a", true},
            {"/W", "/w", false},
            {"-x/wallpaper", "/w", false},
            {"/watermelon /apple", "/w", false},
            {"/watermelon /apple", "/a", false},
            {"\"C:\\x /w /a\\player.exe\"", "/w", false},
            {"\"C:\\x\\player.exe\" \t/w\t", "/w", true},
            {"\"unclosed /w", "/w", false},
            {"", "/w", false},
            {"/SHOWNORES /SHOWEXCEPTION", "/SHOWNORES", true},
            {"/shownores", "/SHOWNORES", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.found, HasCommandLineSwitch(c.commandLine, c.switchText)) << c.commandLine << " / " << c.switchText;
}

// The text is compared as it stands, neither trimmed nor read as a number: "1 " and "01" would
// both pass as the number one, yet both are off.
TEST(RegistrySwitches, AreOnOnlyForExactlyOne)
{
    EXPECT_TRUE(IsRegistrySwitchOn("1"));
    for (const char* text : {"", "0", "1 ", " 1", "01", "11", "yes", "true"})
        EXPECT_FALSE(IsRegistrySwitchOn(text)) << "\"" << text << "\"";
}

// A leading number is enough, so "40fps" gives 40. Zero and negative numbers select the refresh
// rate, 60 here. Text without a number returns false and leaves the caller's limit at 25.
TEST(FpsLimitText, GivesTheCapOrTheRefreshRate)
{
    const struct {
        const char* text;
        bool parsed;
        float limit;
    } cases[] = {
            {"40", true, 40.0f},
            {"40fps", true, 40.0f},
            {"  +12", true, 12.0f},
            {"0", true, 60.0f},
            {"-5", true, 60.0f},
            {"1", true, 1.0f},
            {"", false, 25.0f},
            {"fast", false, 25.0f},
            {"-", false, 25.0f},
            {"99999999999999", true, 2147483647.0f},
            {"-99999999999999", true, 60.0f},
    };
    for (const auto& c : cases) {
        float limit = 25.0f; // the cap the create step chose
        EXPECT_EQ(c.parsed, ParseFpsLimitText(c.text, 60.0f, limit)) << "\"" << c.text << "\"";
        // An exact comparison works even for the overflowing row: the number is held at
        // 2147483647, which a float rounds to 2147483648 on both sides.
        EXPECT_EQ(c.limit, limit) << "\"" << c.text << "\"";
    }
}

// Rates of 0 and 0.5 Hz are both unusable as a cap. The text still counts as parsed, so true does
// not imply that the limit changed. A positive number such as 40 does not depend on the refresh
// rate.
TEST(FpsLimitText, AMonitorWithoutARefreshRateKeepsTheCreateStepsCap)
{
    for (const float refresh : {0.0f, 0.5f}) {
        for (const char* text : {"0", "-5"}) {
            SCOPED_TRACE(std::string(text) + " at " + std::to_string(refresh) + " Hz");
            float limit = 25.0f;
            EXPECT_TRUE(ParseFpsLimitText(text, refresh, limit));
            EXPECT_EQ(limit, 25.0f);
        }
        float limit = 25.0f;
        EXPECT_TRUE(ParseFpsLimitText("40", refresh, limit));
        EXPECT_EQ(limit, 40.0f);
    }
}
