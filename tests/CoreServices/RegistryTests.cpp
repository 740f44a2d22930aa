/*
 * Checks the registry string, DWORD and delete helpers against the machine's real registry. Each
 * fixture test works in its own scratch key, stores values through the write helper or as raw
 * bytes, then compares the result code and what reached the output variable. Where a test must
 * tell an untouched output from a written one, it puts a marker there first. The last test works
 * under HKEY_LOCAL_MACHINE, because it compares the 32-bit and 64-bit views.
 */
#include "Utils/SystemUtils.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

namespace {
class RegistryTest : public testing::Test {
protected:
    // gtest builds a new fixture for each test, so the tree is deleted before and after each one.
    // The key does not exist until a test first writes to it.
    CTestRegistryKey Key {HKEY_CURRENT_USER, "CoreServicesRegistry"};
};

TEST_F(RegistryTest, WrittenStringsReadBack)
{
    for (const char* szText : {"plain", "2: 1", "C:\\Program Files\\Velmora 3D\\", "\xC3\xA9t\xC3\xA9"}) {
        ASSERT_EQ(S_OK, WriteRegistryString(Key.Root(), Key.Path(), "Text", szText, false)) << szText;
        // S_OK alone would not prove that text arrived: an empty value gives S_OK too and leaves
        // the string as it was.
        std::string strRead = "old";
        EXPECT_EQ(S_OK, ReadRegistryString(Key.Root(), Key.Path(), "Text", strRead, false));
        EXPECT_EQ(szText, strRead);
    }
}

TEST_F(RegistryTest, EmptyValueKeepsTheCallersString)
{
    ASSERT_EQ(S_OK, WriteRegistryString(Key.Root(), Key.Path(), "Empty", "", false));
    std::string strRead = "kept";
    EXPECT_EQ(S_OK, ReadRegistryString(Key.Root(), Key.Path(), "Empty", strRead, false));
    EXPECT_EQ("kept", strRead);
}

TEST_F(RegistryTest, StoredBytesAreReadUpToTheFirstNul)
{
    // Three bytes leave out the terminating NUL, and the registry stores the data as given.
    Key.SetRaw("Unterminated", REG_SZ, "abc", 3);
    Key.SetRaw("EmbeddedNul", REG_SZ, "ab\0cd", 6);
    std::string strRead;
    EXPECT_EQ(S_OK, ReadRegistryString(Key.Root(), Key.Path(), "Unterminated", strRead, false));
    EXPECT_EQ("abc", strRead);
    EXPECT_EQ(S_OK, ReadRegistryString(Key.Root(), Key.Path(), "EmbeddedNul", strRead, false));
    EXPECT_EQ("ab", strRead);
}

// A text whose reader judges it line by line (the playlist) is read whole: what follows a NUL another program stored
// is not lost, and only the NULs that end the data go.
TEST_F(RegistryTest, AWholeReadKeepsTheNulsInsideAndDropsThoseThatEndIt)
{
    // The nine bytes are "ab", a NUL, "cd", a newline, the two written NULs and the literal's own.
    // Dropping the last three leaves six.
    Key.SetRaw("EmbeddedNul", REG_SZ, "ab\0cd\n\0\0", 9);
    Key.SetRaw("Unterminated", REG_SZ, "abc", 3);
    Key.SetRaw("Expand", REG_EXPAND_SZ, "%TEMP%", 7);
    std::string strRead;
    EXPECT_EQ(S_OK, ReadRegistryWholeString(Key.Root(), Key.Path(), "EmbeddedNul", strRead, false));
    EXPECT_EQ(std::string("ab\0cd\n", 6), strRead);
    EXPECT_EQ(S_OK, ReadRegistryWholeString(Key.Root(), Key.Path(), "Unterminated", strRead, false));
    EXPECT_EQ("abc", strRead);
    for (const char* szName : {"Expand", "Missing"}) {
        strRead = "unchanged";
        EXPECT_EQ(E_FAIL, ReadRegistryWholeString(Key.Root(), Key.Path(), szName, strRead, false)) << szName;
        EXPECT_EQ("unchanged", strRead) << szName;
    }
}

TEST_F(RegistryTest, WrongTypesAndMissingValuesFailWithoutTouchingTheOutput)
{
    const DWORD dwSeven = 7;
    Key.SetRaw("Dword", REG_DWORD, &dwSeven, sizeof(dwSeven));
    Key.SetRaw("Expand", REG_EXPAND_SZ, "%TEMP%", 7);
    Key.SetRaw("Text", REG_SZ, "12", 3);
    // These are the same four bytes as in "Dword", so a failed read shows that the type decides,
    // not the size.
    Key.SetRaw("Binary", REG_BINARY, &dwSeven, sizeof(dwSeven));

    DWORD dwRead = 99;
    EXPECT_EQ(S_OK, ReadRegistryDword(Key.Root(), Key.Path(), "Dword", dwRead, false));
    EXPECT_EQ(7u, dwRead);

    for (const char* szName : {"Text", "Binary", "Missing"}) {
        dwRead = 99;
        EXPECT_EQ(E_FAIL, ReadRegistryDword(Key.Root(), Key.Path(), szName, dwRead, false)) << szName;
        EXPECT_EQ(99u, dwRead) << szName;
    }
    for (const char* szName : {"Dword", "Expand", "Binary", "Missing"}) {
        std::string strRead = "unchanged";
        EXPECT_EQ(E_FAIL, ReadRegistryString(Key.Root(), Key.Path(), szName, strRead, false)) << szName;
        EXPECT_EQ("unchanged", strRead) << szName;
    }
    std::string strRead = "unchanged";
    const std::string strMissingKey = std::string(Key.Path()) + "\\Missing";
    EXPECT_EQ(E_FAIL, ReadRegistryString(Key.Root(), strMissingKey.c_str(), "Text", strRead, false));
    EXPECT_EQ(E_FAIL, ReadRegistryDword(Key.Root(), strMissingKey.c_str(), "Dword", dwRead, false));
}

TEST_F(RegistryTest, WriteCreatesNestedKeys)
{
    // Neither the test key nor A nor B exists yet, so this one write has to make every level.
    const std::string strNested = std::string(Key.Path()) + "\\A\\B";
    ASSERT_EQ(S_OK, WriteRegistryString(Key.Root(), strNested.c_str(), "Deep", "x", false));
    std::string strRead;
    EXPECT_EQ(S_OK, ReadRegistryString(Key.Root(), strNested.c_str(), "Deep", strRead, false));
    EXPECT_EQ("x", strRead);
}

TEST_F(RegistryTest, DeleteSucceedsOnlyForAnExistingValue)
{
    ASSERT_EQ(S_OK, WriteRegistryString(Key.Root(), Key.Path(), "Gone", "x", false));
    EXPECT_EQ(S_OK, DeleteRegistryValue(Key.Root(), Key.Path(), "Gone", false));
    std::string strRead;
    EXPECT_EQ(E_FAIL, ReadRegistryString(Key.Root(), Key.Path(), "Gone", strRead, false));
    EXPECT_EQ(E_FAIL, DeleteRegistryValue(Key.Root(), Key.Path(), "Gone", false));
    const std::string strMissingKey = std::string(Key.Path()) + "\\Missing";
    EXPECT_EQ(E_FAIL, DeleteRegistryValue(Key.Root(), strMissingKey.c_str(), "Gone", false));
}

TEST(Registry, SixtyFourBitViewFlagReachesTheNativeViewOfA64BitProcess)
{
    // This program is 64-bit: it never runs under WOW64, so the flag adds
    // nothing and both readings see the native view, not the 32-bit one.
    EXPECT_FALSE(IsWow64());
    EXPECT_EQ(REGSAM(KEY_READ), RegistryAccess(KEY_READ, true));

    // Under WOW64 the Software branch of HKEY_LOCAL_MACHINE is split into two views, while that of
    // HKEY_CURRENT_USER is shared. Writing here needs administrator rights.
    CTestRegistryKey Key(HKEY_LOCAL_MACHINE, "CoreServicesView");
    ASSERT_EQ(S_OK, WriteRegistryString(Key.Root(), Key.Path(), "View", "native", true));
    std::string strRead;
    EXPECT_EQ(S_OK, ReadRegistryString(Key.Root(), Key.Path(), "View", strRead, false));
    EXPECT_EQ("native", strRead);

    HKEY hKey = nullptr;
    EXPECT_EQ(ERROR_SUCCESS, RegOpenKeyExA(Key.Root(), Key.Path(), 0, KEY_READ | KEY_WOW64_64KEY, &hKey));
    if (hKey) RegCloseKey(hKey);
    // Without this reset, a failed open that leaves the variable alone would make the last line
    // close the first handle twice.
    hKey = nullptr;
    // The 32-bit view leads to a separate branch where nothing made this key, so the open has to
    // fail.
    EXPECT_NE(ERROR_SUCCESS, RegOpenKeyExA(Key.Root(), Key.Path(), 0, KEY_READ | KEY_WOW64_32KEY, &hKey));
    if (hKey) RegCloseKey(hKey);
}
} // namespace
