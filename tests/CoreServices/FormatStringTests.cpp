/*
 * Checks the two printf-style formatters, mainly at their limits. FormatString returns a string of
 * its own and gives an empty one when the whole result is too long, whereas FormatTempString cuts
 * long text and returns a pointer into one of ten buffers used in turn, so its result holds only
 * until the tenth call after it.
 */
#include "Utils/FormatString.h"

#include <gtest/gtest.h>

#include <set>

namespace {
TEST(FormatString, FormatsLikePrintf)
{
    EXPECT_EQ("1.1", FormatString("%u.%u", 1u, 1u));
    EXPECT_EQ("Grass_Surface07", FormatString("Grass_Surface%02i", 7));
    EXPECT_EQ("2: -5", FormatString("%u: %i", 2u, -5));
    EXPECT_EQ("1: 0.500000", FormatString("%u: %f", 1u, 0.5));
    EXPECT_EQ("", FormatString("%s", ""));
}

TEST(FormatString, EmptyFormatGivesEmptyString)
{
    const char* szEmpty = "";
    EXPECT_EQ("", FormatString(szEmpty));
}

TEST(FormatString, ResultsAboveTheLimitGiveEmptyString)
{
    for (size_t nLength : {size_t(4089), size_t(4090), size_t(4091), size_t(5000)}) {
        const std::string strText(nLength, 'q');
        const std::string strExpected = nLength <= FormatStringLimit ? strText : std::string();
        EXPECT_EQ(strExpected, FormatString("%s", strText.c_str())) << nLength;
    }
    // The limit applies to the whole result, not to one argument.
    const std::string strPart(2045, 'a');
    // 2045 + 2045 = 4090 characters still fit; the '!' below makes 4091 and empties the whole
    // result.
    EXPECT_EQ(4090u, FormatString("%s%s", strPart.c_str(), strPart.c_str()).size());
    EXPECT_EQ("", FormatString("%s%s!", strPart.c_str(), strPart.c_str()));
}

TEST(FormatTempString, TenCallsLaterTheBufferIsReused)
{
    // A set of pointers compares addresses, not texts, so a size of ten means ten separate
    // buffers.
    std::set<const char*> Buffers;
    const char* szFirst = FormatTempString("call %d", 0);
    Buffers.insert(szFirst);
    for (int i = 1; i < 10; ++i) Buffers.insert(FormatTempString("call %d", i));
    EXPECT_EQ(10u, Buffers.size());
    EXPECT_STREQ("call 0", szFirst);

    // The eleventh call gets the first buffer back, so the old pointer now reads the new text.
    EXPECT_EQ(szFirst, FormatTempString("call %d", 10));
    EXPECT_STREQ("call 10", szFirst);
}

TEST(FormatTempString, LongTextsAreCut)
{
    const std::string strText(20000, 'z');
    EXPECT_EQ(std::string(FormatTempStringLimit, 'z'), FormatTempString("%s", strText.c_str()));
}
} // namespace
