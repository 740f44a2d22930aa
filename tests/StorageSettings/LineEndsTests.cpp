// The one line-end normaliser the list reader and the translations' document share: every CR LF and lone CR a line
// feed, and the Unicode line ends too where the reader takes them for ends.
#include "Utils/LineEnds.h"

#include <gtest/gtest.h>

namespace {

TEST(LineEnds, EveryEndBecomesALineFeedAndUnicodeOnesOnlyWhereTheyEndLines)
{
    const struct {
        const char* szWhat;
        std::string strText;
        std::string strKept;  // UnicodeLineEnds::Kept
        std::string strEnded; // UnicodeLineEnds::Ended
    } Cases[] = {
            {"CR LF, LF and a lone CR", "a\r\nb\nc\rd\r", "a\nb\nc\nd\n", "a\nb\nc\nd\n"},
            {"CR CR LF: two ends", "a\r\r\nb", "a\n\nb", "a\n\nb"},
            {"NEL, U+2028, U+2029", "a\xC2\x85" "b\xE2\x80\xA8" "c\xE2\x80\xA9", "a\xC2\x85" "b\xE2\x80\xA8" "c\xE2\x80\xA9",
                    "a\nb\nc\n"},
            {"a NEL after a CR is an end of its own", "a\r\xC2\x85" "b", "a\n\xC2\x85" "b", "a\n\nb"},
            {"letters that only start like them", "\xC2\xA0\xE2\x80\x94\xC2", "\xC2\xA0\xE2\x80\x94\xC2",
                    "\xC2\xA0\xE2\x80\x94\xC2"},
            {"nothing", "", "", ""},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.szWhat);
        EXPECT_EQ(Case.strKept, WithLineFeedEnds(Case.strText, UnicodeLineEnds::Kept));
        EXPECT_EQ(Case.strEnded, WithLineFeedEnds(Case.strText, UnicodeLineEnds::Ended));
    }
}

} // namespace
