// A path's long form and its plain form, the one spelling of each that the dump writer, Setup's folder judgment and
// the module's held folder share.
#include "Utils/LongPathForm.h"

#include <gtest/gtest.h>

namespace {

TEST(LongPathForm, EachPathHasOnePlainAndOneLongSpelling)
{
    const struct {
        const wchar_t* path;
        const wchar_t* plain;
        const wchar_t* longForm;
    } cases[] = {
            {L"C:\\Temp\\a", L"C:\\Temp\\a", L"\\\\?\\C:\\Temp\\a"},
            {L"\\\\?\\C:\\Temp\\a", L"C:\\Temp\\a", L"\\\\?\\C:\\Temp\\a"},
            {L"\\\\server\\share\\a", L"\\\\server\\share\\a", L"\\\\?\\UNC\\server\\share\\a"},
            {L"\\\\?\\UNC\\server\\share\\a", L"\\\\server\\share\\a", L"\\\\?\\UNC\\server\\share\\a"},
            // Only the whole prefix counts: "UNCLE" is a folder's name.
            {L"\\\\?\\C:\\UNCLE", L"C:\\UNCLE", L"\\\\?\\C:\\UNCLE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.path)));
        EXPECT_EQ(c.plain, PlainPathForm(c.path));
        EXPECT_EQ(c.longForm, LongPathForm(c.path));
        EXPECT_EQ(c.plain, PlainPathForm(LongPathForm(c.path)));
    }
}

} // namespace
