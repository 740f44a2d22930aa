// ExternLog: built at start-up with the main log's address, it hands a text on to the main log as it stands
// (time-stamped, a '%' in it reading nothing) and keeps nothing itself.
#include "Utils/ExternLog.h"
#include "Utils/StartupGlobals.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

TEST(ExternLog, HoldsTheMainLogAndForwardsATextToItAsItStands)
{
    EXPECT_EQ(&g_StartupGlobals.ExternLogObject, &ExternLog);
    EXPECT_EQ(&MainLog, ExternLog.GetMainLog());

    MainLog.SetLineStart(true);
    const std::string strBefore = MainLog.GetText();
    ExternLog.ForwardText(nullptr, 3, -1, "extern says 100%s %d %n\nand goes on\n");
    const std::string strAdded = MainLog.GetText().substr(strBefore.size());
    const std::string strPrefix = "[0-9]{2}:[0-9]{2}:[0-9]{2}:[0-9]{4} - ";
    EXPECT_TRUE(std::regex_match(
            strAdded, std::regex(strPrefix + "extern says 100%s %d %n\n" + strPrefix + "and goes on\n")))
            << strAdded;
    EXPECT_EQ("", ExternLog.GetText());
    EXPECT_FALSE(ExternLog.IsFileOpen());
}

} // namespace
