// The screensaver contract's command line.
#include "CommandLine.h"

#include <gtest/gtest.h>

namespace {

// Feeds whole command lines to ParseModuleCommandLine and checks the mode and window number that
// come back. The first test walks a table of spellings with their expected results, and the second
// covers null, a number too large to hold and an argument without digits. The table test compares
// modes through ModeName, so that a failure prints words.
struct Case {
    const char* szLine;
    ModuleMode Mode;
    int nWindow;
};

const char* ModeName(ModuleMode Mode)
{
    switch (Mode) {
    case ModuleMode::Configure: return "configure";
    case ModuleMode::Preview: return "preview";
    case ModuleMode::Run: return "run";
    case ModuleMode::Nothing: return "nothing";
    case ModuleMode::ChangePassword: return "change password";
    }
    return "?";
}

TEST(ModuleCommandLine, ReadsTheScreensaverSwitches)
{
    // Slashes and dashes inside a quoted program path start no switch. The first switch decides,
    // so "/c 12 /s" is Configure with 12, and in "a-c /s" the plain word before the switch leaves
    // Configure. An unknown letter or a bare slash means Run, but no switch at all means
    // Configure.
    const Case Cases[] = {
            {"saver.scr /s", ModuleMode::Run, 0},
            {"saver.scr /S", ModuleMode::Run, 0},
            {"saver.scr -s", ModuleMode::Run, 0},
            {"saver.scr /x", ModuleMode::Run, 0},
            {"saver.scr /", ModuleMode::Run, 0},
            {"saver.scr", ModuleMode::Configure, 0},
            {"saver.scr /c", ModuleMode::Configure, 0},
            {"saver.scr /c:4567", ModuleMode::Configure, 4567},
            {"saver.scr /C 4567", ModuleMode::Configure, 4567},
            {"saver.scr /c4567", ModuleMode::Configure, 4567},
            {"\"C:\\a-b\\my/saver.scr\" /p 1234", ModuleMode::Preview, 1234},
            {"\"C:\\a-b\\saver.scr\"/p 99", ModuleMode::Preview, 99},
            {"saver.scr a-c /s", ModuleMode::Configure, 0},
            {"saver.scr /p", ModuleMode::Preview, 0},
            {"saver.scr /a 1234", ModuleMode::ChangePassword, 1234},
            {"saver.scr /t", ModuleMode::Nothing, 0},
            {"saver.scr /T 55", ModuleMode::Nothing, 0},
            {"saver.scr /c 12 /s", ModuleMode::Configure, 12},
            {"\"unterminated /s", ModuleMode::Configure, 0},
            {"", ModuleMode::Configure, 0},
    };
    for (const Case& Each : Cases) {
        SCOPED_TRACE(Each.szLine);
        const ModuleCommand Command = ParseModuleCommandLine(Each.szLine);
        EXPECT_STREQ(ModeName(Each.Mode), ModeName(Command.Mode));
        EXPECT_EQ(Each.nWindow, Command.nWindow);
    }
}

TEST(ModuleCommandLine, SurvivesHostileText)
{
    // Null gives the same mode as an empty line.
    EXPECT_EQ(ModuleMode::Configure, ParseModuleCommandLine(nullptr).Mode);
    // A handle number far beyond 32 bits saturates instead of overflowing.
    const ModuleCommand Huge = ParseModuleCommandLine("s.scr /p 99999999999999999999999999");
    // The mode survives even though its number doesn't fit.
    EXPECT_EQ(ModuleMode::Preview, Huge.Mode);
    EXPECT_EQ(0x7FFFFFFF, Huge.nWindow);
    // No digit anywhere after the letter.
    EXPECT_EQ(0, ParseModuleCommandLine("s.scr /c:abc").nWindow);
}

} // namespace
