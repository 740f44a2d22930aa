/*
 * Checks a tree of typed settings from its single values up to its two stored forms, the registry
 * and a text file. Paths with slashes lead through subtrees, and looking one up with Get creates
 * what is missing, so the tests ask HasValue first wherever absence matters. Defaults are put into
 * a tree before loading; a load overwrites what it can read and leaves the rest, which is how a
 * skipped value is recognised. Registry data carries its type as a number before the text, and the
 * text file gives the same number a line of its own. Damaged, oversized or late input ends in a
 * kept default, and the registry tests also check the log line that says so.
 */
#include "LogCapture.h"
#include "TestFolder.h"
#include "TestRegistryKey.h"

#include "Utils/FormatString.h"
#include "Utils/Log.h"
#include "Utils/SettingsText.h"
#include "Utils/SettingsTree.h"
#include "Utils/StartDeadline.h"
#include "Utils/SystemUtils.h"

#include <gtest/gtest.h>

namespace {

// --- Values and paths ------------------------------------------------------

TEST(SettingsValue, GettersDoNotConvertBetweenTypes)
{
    // Declared before the table because the last case holds its address.
    CSettingsTree Sub;
    const struct {
        CSettingsValue Value;
        // The type codes as plain numbers: 0 subtree, 1 float, 2 int, 3 string, 4 empty. The codes
        // 1 to 3 are also written in front of registry texts and all but the subtree's into text
        // files, so renumbering them would make stored settings unreadable.
        unsigned nType;
        int nInt;
        bool bBool;
        float fFloat;
        std::string strString;
        bool bSubtree;
    } Cases[] = {
            {CSettingsValue(), 4, 0, false, 0.0f, "", false},
            {CSettingsValue(7), 2, 7, true, 0.0f, "", false},
            {CSettingsValue(0), 2, 0, false, 0.0f, "", false},
            {CSettingsValue(2.5f), 1, 0, false, 2.5f, "", false},
            {CSettingsValue("de"), 3, 0, false, 0.0f, "de", false},
            {CSettingsValue(std::string("fr")), 3, 0, false, 0.0f, "fr", false},
            {CSettingsValue(&Sub), 0, 0, false, 0.0f, "", true},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.nType);
        // Each getter answers for its own type and gives a zero, false, empty or null result for
        // the others: 2.5f reads as int 0, not 2. GetBool goes with the int, so the float 2.5f is
        // false too.
        EXPECT_EQ(C.Value.GetType(), C.nType);
        EXPECT_EQ(C.Value.GetInt(), C.nInt);
        EXPECT_EQ(C.Value.GetBool(), C.bBool);
        EXPECT_EQ(C.Value.GetFloat(), C.fFloat);
        EXPECT_EQ(C.Value.GetString(), C.strString);
        EXPECT_EQ(C.Value.GetSubtree() != nullptr, C.bSubtree);
    }
}

TEST(SettingsTree, GetCreatesEmptyEntriesAndSubtreesOnTheWay)
{
    CSettingsTree Tree;
    // The lookup alone adds the entry. The returned reference is the stored value itself, which is
    // why the other tests can set a value by assigning to Get's result.
    CSettingsValue& A = Tree.Get("A");
    EXPECT_TRUE(Tree.HasValue("A", CSettingsValue::TYPE_EMPTY));
    EXPECT_EQ(A.GetInt(), 0);
    EXPECT_EQ(A.GetString(), "");

    Tree.Get("Sub/Inner/Name") = CSettingsValue(5);
    EXPECT_TRUE(Tree.HasValue("Sub", CSettingsValue::TYPE_SUBTREE));
    EXPECT_TRUE(Tree.HasValue("Sub/Inner", CSettingsValue::TYPE_SUBTREE));
    EXPECT_TRUE(Tree.HasValue("Sub/Inner/Name", CSettingsValue::TYPE_INT));
    EXPECT_EQ(Tree.Get("Sub/Inner/Name").GetInt(), 5);
    // Comparing addresses shows that the full path and the walk through the subtree end at one
    // entry, not at two equal copies.
    EXPECT_EQ(&Tree.Get("Sub/Inner/Name"), &Tree.Get("Sub").GetSubtree()->Get("Inner/Name"));
}

// A holds an int, so nothing can lie below it. HasValue just answers false, while Get can't create
// the entry and throws; a caller with a path from outside has to expect that. The failed lookup
// leaves A as it was.
TEST(SettingsTree, APathThroughAPlainValueIsNotFound)
{
    CSettingsTree Tree;
    Tree.Get("A") = CSettingsValue(1);
    EXPECT_FALSE(Tree.HasValue("A/B", CSettingsValue::TYPE_INT));
    EXPECT_FALSE(Tree.HasValue("A/B", CSettingsValue::TYPE_EMPTY));
    EXPECT_THROW(Tree.Get("A/B"), Node::KeyNotFound);
    EXPECT_EQ(Tree.Get("A").GetInt(), 1);
    // Names are compared exactly.
    EXPECT_FALSE(Tree.HasValue("a", CSettingsValue::TYPE_INT));
    EXPECT_FALSE(Tree.HasValue("A", CSettingsValue::TYPE_FLOAT));
}

TEST(SettingsTree, GetOrFallsBackOnlyForAnEmptyValue)
{
    CSettingsTree Tree;
    Tree.Get("B") = CSettingsValue(3);
    // A doesn't exist yet, so the lookup creates it empty and B's 3 is returned.
    EXPECT_EQ(Tree.GetOr("A", "B").GetInt(), 3);
    EXPECT_TRUE(Tree.HasValue("A", CSettingsValue::TYPE_EMPTY)); // left behind by the lookup

    Tree.Get("A") = CSettingsValue(0);
    // An int 0 is a value like any other, so A is returned now. The addresses are compared to show
    // which entry was chosen.
    EXPECT_EQ(&Tree.GetOr("A", "B"), &Tree.Get("A"));
}

TEST(SettingsTree, DeleteAllEmptiesTheTree)
{
    CSettingsTree Tree;
    // A nested path, so that clearing has to deal with subtrees as well as the plain value Y.
    Tree.Get("Sub/Deeper/X") = CSettingsValue(1);
    Tree.Get("Y") = CSettingsValue("y");
    Tree.DeleteAll();
    EXPECT_FALSE(Tree.HasValue("Sub", CSettingsValue::TYPE_SUBTREE));
    EXPECT_FALSE(Tree.HasValue("Y", CSettingsValue::TYPE_STRING));
}

// The text is the type code, a colon, a blank and the value. An empty string, an empty entry and a
// subtree give no text at all, which keeps them from being stored as values. Fixed digits cost
// precision: 1e-07f comes out as 0.000000 and would load as 0. 123456789.5f shows 123456792
// because floats of that size lie 8 apart.
TEST(SettingsTree, RegistryTextOfEachType)
{
    CSettingsTree Sub;
    const struct {
        CSettingsValue Value;
        const char* szText;
    } Cases[] = {
            // C's "%f": six digits after the point, however small or large the float.
            {CSettingsValue(0.5f), "1: 0.500000"},
            {CSettingsValue(30.0f), "1: 30.000000"},
            {CSettingsValue(-1.25f), "1: -1.250000"},
            {CSettingsValue(1.0f / 3.0f), "1: 0.333333"},
            {CSettingsValue(1e-07f), "1: 0.000000"},
            {CSettingsValue(123456789.5f), "1: 123456792.000000"},
            {CSettingsValue(-3), "2: -3"},
            {CSettingsValue(2), "2: 2"},
            {CSettingsValue("de"), "3: de"},
            {CSettingsValue("a b"), "3: a b"},
            {CSettingsValue(""), ""},
            {CSettingsValue(), ""},
            {CSettingsValue(&Sub), ""},
    };
    for (const auto& C : Cases) EXPECT_EQ(SettingValueText(C.Value), C.szText);
    // Strings are written whole, however long.
    const std::string strLong(5000, 'x');
    EXPECT_EQ(SettingValueText(CSettingsValue(strLong)), "3: " + strLong);
}

// --- Registry --------------------------------------------------------------

TEST(SettingsRegistry, SaveThenLoadGivesTheValuesBackOverDefaults)
{
    CTestRegistryKey Key("RoundTrip");
    {
        // The saving tree lives in its own block, so what is loaded below can come from the
        // registry alone.
        CSettingsTree Saved;
        EXPECT_EQ(Saved.Uses64BitView(), IsWow64());
        Saved.Get("GraphicsQuality") = CSettingsValue(1);
        Saved.Get("GammaControl") = CSettingsValue(-7);
        Saved.Get("Speed") = CSettingsValue(0.5f);
        Saved.Get("Language") = CSettingsValue("de");
        Saved.Get("EmptyText") = CSettingsValue("");
        // A lookup without an assignment leaves an empty entry, which must not reach the registry.
        Saved.Get("LookedUpOnly");
        Saved.Get("Monitors/1/Width") = CSettingsValue(1920);
        Saved.Get("Monitors/1/Name") = CSettingsValue("Dell");
        ASSERT_TRUE(Saved.SaveToRegistry(Key.Root(), Key.Path()));
    }

    // The stored texts are the contract with the settings module and older installs.
    EXPECT_EQ(Key.Text("GraphicsQuality"), "2: 1");
    EXPECT_EQ(Key.Text("GammaControl"), "2: -7");
    EXPECT_EQ(Key.Text("Speed"), "1: 0.500000");
    EXPECT_EQ(Key.Text("Language"), "3: de");
    // An empty string has no registry text, so no value is written for it. The consequence shows
    // after loading: the default "default text" stays, and a user's emptied text doesn't survive a
    // save over a default that isn't empty.
    EXPECT_EQ(Key.Text("EmptyText"), "<missing>");
    EXPECT_EQ(Key.Text("LookedUpOnly"), "<missing>");
    // Each step of the path becomes a subkey: Monitors/1/Width is the value Width in the key
    // Monitors\\1.
    EXPECT_EQ(Key.Text("Width", "Monitors\\1"), "2: 1920");
    EXPECT_EQ(Key.Text("Name", "Monitors\\1"), "3: Dell");

    CSettingsTree Loaded;
    Loaded.Get("GraphicsQuality") = CSettingsValue(2);
    // Three kinds of default are set before the load: one the registry overrides, one whose saved
    // value was never written, and one the registry knows nothing of.
    Loaded.Get("EmptyText") = CSettingsValue("default text");
    Loaded.Get("OnlyADefault") = CSettingsValue(42);
    ASSERT_TRUE(Loaded.LoadFromRegistry(Key.Root(), Key.Path()));
    EXPECT_EQ(Loaded.Get("GraphicsQuality").GetInt(), 1);
    EXPECT_EQ(Loaded.Get("GammaControl").GetInt(), -7);
    EXPECT_EQ(Loaded.Get("Speed").GetFloat(), 0.5f);
    EXPECT_EQ(Loaded.Get("Language").GetString(), "de");
    EXPECT_EQ(Loaded.Get("EmptyText").GetString(), "default text");
    EXPECT_EQ(Loaded.Get("OnlyADefault").GetInt(), 42);
    EXPECT_EQ(Loaded.Get("Monitors/1/Width").GetInt(), 1920);
    EXPECT_EQ(Loaded.Get("Monitors/1/Name").GetString(), "Dell");
    // Asked with HasValue, because Get would create the entry.
    EXPECT_FALSE(Loaded.HasValue("LookedUpOnly", CSettingsValue::TYPE_EMPTY));
}

// A text of no ANSI form (a folder under a profile named in another script, a lone surrogate a name may hold) is
// written and read whole, and reads the same through the wide registry calls the module and the player use.
TEST(SettingsRegistry, TextsOfNoAnsiFormAreKeptWhole)
{
    CTestRegistryKey Key("Wide");
    // Holds a two-byte UTF-8 letter and a four-byte one. The four-byte one needs a surrogate pair
    // in the registry's UTF-16, so a conversion that handles single units alone would damage it.
    const std::string strFolder = "C:\\users\\Zo\xC3\xAB\xF0\x9D\x94\x98\\Music";
    // The three bytes encode the surrogate D800 without its partner, which strict UTF-8 conversion
    // rejects or replaces. The literal is split because the b would otherwise be read as a further
    // digit of the \x80 escape.
    const std::string strLoneSurrogate = "a\xED\xA0\x80" "b";
    {
        CSettingsTree Saved;
        Saved.Get("Folder") = CSettingsValue(strFolder);
        Saved.Get("Odd") = CSettingsValue(strLoneSurrogate);
        ASSERT_TRUE(Saved.SaveToRegistry(Key.Root(), Key.Path()));
    }
    std::string strStored;
    ASSERT_EQ(S_OK, ReadRegistryString(Key.Root(), Key.Path(), "Folder", strStored, true));
    // Read without the tree, so the type prefix is still there. This shows the stored text itself
    // is whole, not just that saving and loading undo each other.
    EXPECT_EQ("3: " + strFolder, strStored);
    CSettingsTree Loaded;
    ASSERT_TRUE(Loaded.LoadFromRegistry(Key.Root(), Key.Path()));
    EXPECT_EQ(strFolder, Loaded.Get("Folder").GetString());
    EXPECT_EQ(strLoneSurrogate, Loaded.Get("Odd").GetString());
}

TEST(SettingsRegistry, ValuesLandInTheNative64BitView)
{
    CTestRegistryKey Key("View");
    CSettingsTree Tree;
    Tree.Get("ShowFPS") = CSettingsValue(1);
    ASSERT_TRUE(Tree.SaveToRegistry(Key.Root(), Key.Path()));

    // Opens the key through an explicitly chosen registry view, so the answer doesn't depend on
    // whether the test runs as a 32-bit or a 64-bit process. A missing key and a missing value
    // give different texts, to tell the two failures apart.
    auto ReadInView = [&](REGSAM View) {
        HKEY hKey = nullptr;
        if (RegOpenKeyExA(Key.Root(), Key.Path(), 0, KEY_READ | View, &hKey) != ERROR_SUCCESS)
            return std::string("<no key>");
        char szData[64] = {};
        // Keeps back the last byte of the zeroed buffer, so the text ends there even if the stored
        // data has no NUL.
        DWORD nBytes = sizeof(szData) - 1;
        LONG nResult = RegQueryValueExA(hKey, "ShowFPS", nullptr, nullptr, reinterpret_cast<BYTE*>(szData), &nBytes);
        RegCloseKey(hKey);
        return nResult == ERROR_SUCCESS ? std::string(szData) : std::string("<no value>");
    };
    EXPECT_EQ(ReadInView(KEY_WOW64_64KEY), "2: 1");
    EXPECT_EQ(ReadInView(KEY_WOW64_32KEY), "<no key>"); // nothing went to the redirected 32-bit view

    CSettingsTree Loaded;
    ASSERT_TRUE(Loaded.LoadFromRegistry(Key.Root(), Key.Path()));
    EXPECT_EQ(Loaded.Get("ShowFPS").GetInt(), 1);
}

TEST(SettingsRegistry, ReadsStoredTextsByTheirPrefix)
{
    CTestRegistryKey Key("Texts");
    const std::string strFull(2048 - 3, 'z'); // "3: " + this fills the whole read buffer
    const struct {
        const char* szName;
        DWORD nType;
        // Raw bytes with an explicit count, so that a terminating NUL can be stored or left out:
        // "2: 0x10" has seven characters and its NUL makes 8.
        std::string strData;
    } Stored[] = {
            {"Hex", REG_SZ, std::string("2: 0x10", 8)},
            {"Octal", REG_SZ, std::string("2: 010", 7)},
            {"Tabbed", REG_SZ, std::string("3: a\tb", 7)},
            {"TabbedNumber", REG_SZ, std::string("2: 7\t9", 7)},
            {"Blanks", REG_SZ, std::string("3:  \t x y\tz", 13)},
            {"Float", REG_SZ, std::string("1: 2.250000", 12)},
            {"NotANumber", REG_SZ, std::string("2: abc", 7)},
            {"OverDefault", REG_SZ, std::string("2: abc", 7)},
            {"NoText", REG_SZ, std::string("3: ", 4)},
            {"Expandable", REG_EXPAND_SZ, std::string("2: 9", 5)}, // the data type does not matter
            {"Unterminated", REG_BINARY, "3: " + strFull},         // no NUL after the data
            {"UnknownType", REG_SZ, std::string("4: x", 5)},
            {"ZeroType", REG_SZ, std::string("0: 1", 5)},
            {"PlayList", REG_SZ, std::string("C:\\Music\\a.ogg\n", 16)},
            {"Sub/Name", REG_SZ, std::string("2: 4", 5)},
    };
    for (const auto& S : Stored) Key.SetRaw(S.szName, S.nType, S.strData);

    CSettingsTree Tree;
    // These three show the difference between skipped and taken. UnknownType and OverDefault must
    // keep their numbers, while NoText has a valid prefix and must lose its default to an empty
    // string.
    Tree.Get("UnknownType") = CSettingsValue(11);
    Tree.Get("NoText") = CSettingsValue("default");
    Tree.Get("OverDefault") = CSettingsValue(5);
    ASSERT_TRUE(Tree.LoadFromRegistry(Key.Root(), Key.Path()));

    EXPECT_EQ(Tree.Get("Hex").GetInt(), 16) << "hexadecimal after 0x";
    EXPECT_EQ(Tree.Get("Octal").GetInt(), 8) << "octal after a leading 0";
    EXPECT_EQ(Tree.Get("Tabbed").GetString(), "a") << "a string ends at its first tab";
    EXPECT_EQ(Tree.Get("TabbedNumber").GetInt(), 7);
    EXPECT_EQ(Tree.Get("Blanks").GetString(), "x y") << "the blanks after the prefix are skipped, tabs among them";
    EXPECT_EQ(Tree.Get("Float").GetFloat(), 2.25f);
    EXPECT_EQ(Tree.Get("OverDefault").GetInt(), 5) << "no number: the default stays";
    EXPECT_TRUE(Tree.HasValue("NoText", CSettingsValue::TYPE_STRING));
    EXPECT_EQ(Tree.Get("NoText").GetString(), ""); // never another value's text
    EXPECT_EQ(Tree.Get("Expandable").GetInt(), 9);
    EXPECT_EQ(Tree.Get("Unterminated").GetString(), strFull);
    EXPECT_EQ(Tree.Get("UnknownType").GetInt(), 11);
    for (const char* szIgnored : {"ZeroType", "PlayList", "NotANumber"}) {
        // Goes through all type codes from 0 to 4. Testing for the empty type too shows that a
        // value not taken doesn't even leave an entry behind.
        for (unsigned nType = CSettingsValue::TYPE_SUBTREE; nType <= CSettingsValue::TYPE_EMPTY; ++nType)
            EXPECT_FALSE(Tree.HasValue(szIgnored, nType)) << szIgnored;
    }
    // The slash in the value's name counts as a path, so the number lands in the subtree Sub.
    EXPECT_EQ(Tree.Get("Sub/Name").GetInt(), 4);
}

// Only data that begins with exactly "1: ", "2: " or "3: " is taken. Any other data that begins with a number and ':'
// (what other tools write) is skipped, the entry keeping its default, with one line naming it and why, however often
// the key is read; data with no number and ':' at its start (a path) is none of the tree's, and silent. After the prefix the number is read as "%i"
// and "%f" read it: what follows it is left unread.
TEST(SettingsRegistry, OnlyTheWrittenFormsAreTakenAndEveryOtherFormSaid)
{
    CTestRegistryKey Key("Forms");
    const struct {
        const char* szName;
        const char* szData;
        const char* szWhy; // the reason the log gives, or null: taken
        int nInt;          // the int taken (a string value: the default stays an int)
    } Cases[] = {
            {"Exact", "2: 1", nullptr, 1},
            {"Exponent", "2: 1e3", nullptr, 1},
            {"Trailing", "2: 1 trailing", nullptr, 1},
            {"BlanksAfter", "2:  \t 6", nullptr, 6},
            {"NoBlank", "2:1", "in no form the settings read", 99},
            {"FloatNoBlank", "1:5", "in no form the settings read", 99},
            {"StringNoBlank", "3:de", "in no form the settings read", 99},
            {"BlankBefore", " 2: 50", "in no form the settings read", 99},
            {"TabsAround", "\t2:\t\t7\tcomment", "in no form the settings read", 99},
            {"LeadingZero", "02: 0x10", "in no form the settings read", 99},
            {"Signed", "+2: -3", "in no form the settings read", 99},
            {"BlankBeforeColon", "2 : 1", "in no form the settings read", 99},
            {"UnknownType", "4: 1", "of no type the settings know", 99},
            {"ZeroType", "0:1", "of no type the settings know", 99},
    };
    for (const auto& C : Cases) Key.SetText(C.szName, C.szData);
    Key.SetText("PlayList", "C:\\Music\\a.ogg\n");
    Key.SetText("AppPath", "C:\\Program Files\\Velmora\\Velmora 3D Screensaver.exe");
    CSettingsTree Tree;
    // 99 is none of the numbers the cases store, so finding it after the load means the data was
    // not taken.
    for (const auto& C : Cases) Tree.Get(C.szName) = CSettingsValue(99);
    const TestSupport::LogCapture Log;
    ASSERT_TRUE(Tree.LoadFromRegistry(Key.Root(), Key.Path()));
    // Read again, as a running wallpaper reads the key at each change.
    ASSERT_TRUE(CSettingsTree().LoadFromRegistry(Key.Root(), Key.Path()));
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.szData);
        ASSERT_TRUE(Tree.HasValue(C.szName, CSettingsValue::TYPE_INT));
        EXPECT_EQ(Tree.Get(C.szName).GetInt(), C.nInt);
        // The start of the log line up to the reason. Counting this part finds a repeated line
        // whatever reason it gives.
        const std::string strLine
                = std::string("settings value \"") + C.szName + "\" not taken: \"" + C.szData + "\" is ";
        // Two loads have run by now, so exactly one line shows that the second stayed silent about
        // the same data.
        EXPECT_EQ(Log.Count(strLine), C.szWhy ? 1u : 0u);
        if (C.szWhy) {
            EXPECT_TRUE(Log.Contains(strLine + C.szWhy));
        }
    }
    for (const char* szNone : {"PlayList", "AppPath"}) {
        SCOPED_TRACE(szNone);
        for (unsigned nType = CSettingsValue::TYPE_SUBTREE; nType <= CSettingsValue::TYPE_EMPTY; ++nType)
            EXPECT_FALSE(Tree.HasValue(szNone, nType));
        // The name is searched with its quotes, as log lines write it.
        EXPECT_FALSE(Log.Contains(std::string("\"") + szNone + "\""));
    }
}

TEST(SettingsRegistry, TooLongDataIsSkipped)
{
    CTestRegistryKey Key("TooLong");
    // With its prefix this is 3003 characters, beyond the 2048 bytes that the loader's buffer
    // holds. The value is dropped whole, not cut, and Short still loads.
    Key.SetText("Long", "3: " + std::string(3000, 'y'));
    Key.SetText("Short", "2: 1");
    CSettingsTree Tree;
    ASSERT_TRUE(Tree.LoadFromRegistry(Key.Root(), Key.Path()));
    EXPECT_FALSE(Tree.HasValue("Long", CSettingsValue::TYPE_STRING));
    EXPECT_EQ(Tree.Get("Short").GetInt(), 1);
}

// Numbers are read as C's "%i" and "%f" read them; one that is none, or too large for its type, is said and never
// taken as another.
TEST(SettingsRegistry, NumbersAreReadAsCReadsThemAndNeverAsAnotherNumber)
{
    // The same text goes through both readers, which may disagree. "020" is octal 16 as an int but
    // 20 as a float, and "08" gives the int 0 because 8 is no octal digit. "1e39" is the int 1,
    // read up to the e, but exceeds the largest float. "inf" counts as out of range and "nan" as
    // no number.
    const struct {
        const char* szText;
        SettingNumber Int;
        int nInt;
        SettingNumber Float;
        float fFloat;
    } Cases[] = {
            {"16", SettingNumber::Taken, 16, SettingNumber::Taken, 16.0f},
            {"0x10", SettingNumber::Taken, 16, SettingNumber::Taken, 16.0f},
            {"0X1f", SettingNumber::Taken, 31, SettingNumber::Taken, 31.0f},
            {"020", SettingNumber::Taken, 16, SettingNumber::Taken, 20.0f},
            {"08", SettingNumber::Taken, 0, SettingNumber::Taken, 8.0f},
            {"-0x10", SettingNumber::Taken, -16, SettingNumber::Taken, -16.0f},
            {"+3 ", SettingNumber::Taken, 3, SettingNumber::Taken, 3.0f},
            {" -7", SettingNumber::Taken, -7, SettingNumber::Taken, -7.0f},
            {"12abc", SettingNumber::Taken, 12, SettingNumber::Taken, 12.0f},
            {"0.500000", SettingNumber::Taken, 0, SettingNumber::Taken, 0.5f},
            {"1e-07", SettingNumber::Taken, 1, SettingNumber::Taken, 1e-07f},
            {"0x1p3", SettingNumber::Taken, 1, SettingNumber::Taken, 8.0f},
            {"123456789.5", SettingNumber::Taken, 123456789, SettingNumber::Taken, 123456789.5f},
            {"2147483647", SettingNumber::Taken, 2147483647, SettingNumber::Taken, 2147483648.0f},
            {"-2147483648", SettingNumber::Taken, -2147483647 - 1, SettingNumber::Taken, -2147483648.0f},
            {"0x7fffffff", SettingNumber::Taken, 2147483647, SettingNumber::Taken, 2147483648.0f},
            {"0x80000000", SettingNumber::OutOfRange, 0, SettingNumber::Taken, 2147483648.0f},
            {"4294967296", SettingNumber::OutOfRange, 0, SettingNumber::Taken, 4294967296.0f},
            {"99999999999999999999999", SettingNumber::OutOfRange, 0, SettingNumber::Taken, 1e23f},
            {"1e39", SettingNumber::Taken, 1, SettingNumber::OutOfRange, 0.0f},
            {"inf", SettingNumber::NotANumber, 0, SettingNumber::OutOfRange, 0.0f},
            {"nan", SettingNumber::NotANumber, 0, SettingNumber::NotANumber, 0.0f},
            {"abc", SettingNumber::NotANumber, 0, SettingNumber::NotANumber, 0.0f},
            {"", SettingNumber::NotANumber, 0, SettingNumber::NotANumber, 0.0f},
            {"-", SettingNumber::NotANumber, 0, SettingNumber::NotANumber, 0.0f},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.szText);
        // Both results start at 0, and the table expects 0 wherever a reading fails, so a reader
        // that left a clamped or partial number behind would be caught.
        int nValue = 0;
        float fValue = 0.0f;
        EXPECT_EQ(ReadSettingInt(C.szText, nValue), C.Int);
        EXPECT_EQ(nValue, C.nInt);
        EXPECT_EQ(ReadSettingFloat(C.szText, fValue), C.Float);
        EXPECT_EQ(fValue, C.fFloat);
    }

    // The same failures through a whole load: a default that exists is kept, and the log gives the
    // text and the reason.
    CTestRegistryKey Key("Numbers");
    Key.SetText("Large", "2: 4294967296");
    Key.SetText("Letters", "2: abc");
    Key.SetText("Infinite", "1: inf");
    CSettingsTree Tree;
    Tree.Get("Large") = CSettingsValue(7);
    Tree.Get("Infinite") = CSettingsValue(0.25f);
    const TestSupport::LogCapture Log;
    ASSERT_TRUE(Tree.LoadFromRegistry(Key.Root(), Key.Path()));
    EXPECT_EQ(Tree.Get("Large").GetInt(), 7) << "not clamped to 2147483647 nor cut to 0: the default stays";
    EXPECT_EQ(Tree.Get("Infinite").GetFloat(), 0.25f);
    EXPECT_TRUE(Log.Contains("settings value \"Large\" not taken: \"4294967296\" is out of its type's range"));
    EXPECT_TRUE(Log.Contains("settings value \"Letters\" not taken: \"abc\" is no number"));
    EXPECT_TRUE(Log.Contains("settings value \"Infinite\" not taken: \"inf\" is out of its type's range"));
}

// A key far larger than ours stops at the load's limits, keeps what it read and says where it stopped; a key deeper
// than the limit loads without its deepest keys.
TEST(SettingsRegistry, ALoadStopsAtItsLimitsAndSaysSo)
{
    CTestRegistryKey Key("Huge");
    // Forty values of 103 characters each, prefix included: more than either small limit below
    // allows.
    for (int i = 0; i < 40; ++i) Key.SetText(FormatString("V%02d", i).c_str(), "3: " + std::string(100, 'x'));
    {
        // Saved into the same key, so it now holds subkeys beside the forty values: A at the
        // second level, B at the third and C at the fourth.
        CSettingsTree Nested;
        Nested.Get("A/B/C/Deep") = CSettingsValue(1);
        Nested.Get("A/Shallow") = CSettingsValue(2);
        ASSERT_TRUE(Nested.SaveToRegistry(Key.Root(), Key.Path()));
    }
    const struct {
        const char* szWhat;
        // In the order entries, bytes, depth. Each case makes one limit small and leaves the
        // others ample, so the logged line can come from that limit alone.
        SettingsLoadLimits Limits;
        const char* szLogged;
        // An upper bound, not an exact count. Five texts of 103 characters would already exceed
        // 500 bytes.
        size_t nMostValues;
    } Cases[] = {
            {"entries", {10, 1 << 20, 8}, "Settings key \"%s\": the loading budget of 10 records runs out at", 10},
            {"bytes", {4096, 500, 8}, "Settings key \"%s\": the loading budget of 500 bytes runs out at a value", 5},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.szWhat);
        CSettingsTree Tree;
        const TestSupport::LogCapture Log;
        // Running into a limit is no failure: the load returns true and keeps what it has read.
        EXPECT_TRUE(Tree.LoadFromRegistry(Key.Root(), Key.Path(), C.Limits));
        EXPECT_LE(Tree.ValueTexts().size(), C.nMostValues);
        EXPECT_EQ(Log.Count(FormatString(C.szLogged, Key.Path())), 1u) << Log.Messages();
    }

    CSettingsTree Tree;
    const TestSupport::LogCapture Log;
    ASSERT_TRUE(Tree.LoadFromRegistry(Key.Root(), Key.Path(), {4096, 1 << 20, 3}));
    // Counts the values directly in this tree. A/Shallow was loaded too but lies in a subtree, so
    // the number stays 40.
    EXPECT_EQ(Tree.ValueTexts().size(), 40u);
    EXPECT_EQ(Tree.Get("A/Shallow").GetInt(), 2);
    EXPECT_FALSE(Tree.HasValue("A/B/C", CSettingsValue::TYPE_SUBTREE));
    // The opened key itself counts as level 1, which makes C level 4 and skips it together with
    // Deep.
    EXPECT_EQ(Log.Count("Warning: settings key \"C\" skipped: deeper than 3 levels"), 1u) << Log.Messages();
}

// A load without limits of its own takes the shipped ones, as docs/fuzzing.md states them (4,096 values and subkeys,
// 1 MB of names and data, 8 levels): a key past each is cut there, and says so in those numbers. Changing a shipped
// limit changes what users were told: this test names each one.
TEST(SettingsRegistry, ALoadWithoutLimitsOfItsOwnStopsAtTheShippedOnes)
{
    const SettingsLoadLimits Shipped;
    EXPECT_EQ(Shipped.entries, 4096u);
    EXPECT_EQ(Shipped.bytes, uint64_t(1) << 20);
    EXPECT_EQ(Shipped.depth, 8u);

    CTestRegistryKey Entries("ShippedEntries"), Bytes("ShippedBytes"), Depth("ShippedDepth");
    // The loop includes 4096 and so writes 4097 values, one more than the limit.
    for (int i = 0; i <= 4096; ++i) Entries.SetText(FormatString("V%04d", i).c_str(), "2: 1");
    // 600 texts of 1903 characters are 1,141,800 bytes, past the 1,048,576 allowed. The count
    // stays far below 4096 and each text fits the 2048-byte buffer, so no other limit can act
    // first.
    for (int i = 0; i < 600; ++i) Bytes.SetText(FormatString("V%03d", i).c_str(), "3: " + std::string(1900, 'x'));
    {
        CSettingsTree Nested;
        // The names give the levels: the opened key is level 1, L2 lies directly below it, and L9
        // is the first one too deep.
        Nested.Get("L2/L3/L4/L5/L6/L7/L8/L9/Deep") = CSettingsValue(1);
        ASSERT_TRUE(Nested.SaveToRegistry(Depth.Root(), Depth.Path()));
    }
    const struct {
        const char* szWhat;
        const CTestRegistryKey& Key;
        std::string strLogged;
    } Cases[] = {
            {"entries", Entries,
                    FormatString(
                            "Settings key \"%s\": the loading budget of 4096 records runs out at", Entries.Path())},
            {"bytes", Bytes, FormatString("Settings key \"%s\": the loading budget of 1 MB runs out at", Bytes.Path())},
            {"depth", Depth, "Warning: settings key \"L9\" skipped: deeper than 8 levels"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.szWhat);
        CSettingsTree Tree;
        const TestSupport::LogCapture Log;
        EXPECT_TRUE(Tree.LoadFromRegistry(C.Key.Root(), C.Key.Path()));
        EXPECT_EQ(Log.Count(C.strLogged), 1u) << Log.Messages();
    }
}

// A load within a start whose deadline has passed stops at once and says so.
TEST(SettingsRegistry, ALoadPastTheStartsDeadlineStops)
{
    CTestRegistryKey Key("Late");
    Key.SetText("A", "2: 1");
    double fNow = 0.0;
    CStartDeadline& Deadline = CStartDeadline::Instance();
    // The deadline object is shared by the whole process, and the clock set here refers to a local
    // variable. Time moves only when the test changes fNow: the start begins at 0 with 60 seconds,
    // and 61 is past it.
    Deadline.SetClock([&fNow] { return fNow; });
    Deadline.Begin(60.0);
    fNow = 61.0;
    CSettingsTree Tree;
    const TestSupport::LogCapture Log;
    // The result is kept for later, so that the deadline is ended and the clock taken back before
    // anything is checked. Left in place, the clock would refer to fNow after the test has
    // returned, and later loads could stop early.
    const bool bLoaded = Tree.LoadFromRegistry(Key.Root(), Key.Path());
    Deadline.End();
    Deadline.SetClock(nullptr);
    EXPECT_TRUE(bLoaded);
    // The value was there to be read, but the load stopped before taking it and still returned
    // true.
    EXPECT_FALSE(Tree.HasValue("A", CSettingsValue::TYPE_INT));
    EXPECT_TRUE(Log.Contains(FormatString("Settings key \"%s\": still loading at the start's deadline of 60 s", Key.Path())))
            << Log.Messages();
}

TEST(SettingsRegistry, AValueWhosePathRunsThroughAPlainValueIsSkippedAndLogged)
{
    CTestRegistryKey Key("Stray");
    // One value whose name contains a slash, not a subkey. As a path it leads through A, which
    // holds an int, and Get throws for such a path; the load has to deal with that itself and go
    // on to C.
    Key.SetText("A/B", "2: 5");
    Key.SetText("C", "2: 6");
    CSettingsTree Tree;
    Tree.Get("A") = CSettingsValue(1);

    const TestSupport::LogCapture log;
    bool bLoaded = false;
    ASSERT_NO_THROW(bLoaded = Tree.LoadFromRegistry(Key.Root(), Key.Path()));
    EXPECT_TRUE(bLoaded);
    EXPECT_EQ(Tree.Get("A").GetInt(), 1);
    EXPECT_EQ(Tree.Get("C").GetInt(), 6);
    EXPECT_TRUE(log.Contains("Warning: settings value \"A/B\" skipped"));
}

TEST(SettingsRegistry, SubkeysBecomeSubtreesReplacingPlainValues)
{
    CTestRegistryKey Key("Subkeys");
    {
        CSettingsTree Source;
        Source.Get("Grass/Density") = CSettingsValue(3);
        Source.Get("Grass/Wind/Speed") = CSettingsValue(1.5f);
        ASSERT_TRUE(Source.SaveToRegistry(Key.Root(), Key.Path()));
    }
    CSettingsTree Tree;
    // A real subkey named Grass wins over this plain default, unlike a value whose path runs
    // through one, which is skipped. Other has no counterpart in the registry and stays.
    Tree.Get("Grass") = CSettingsValue(9);
    Tree.Get("Other") = CSettingsValue(1);
    ASSERT_TRUE(Tree.LoadFromRegistry(Key.Root(), Key.Path()));
    EXPECT_TRUE(Tree.HasValue("Grass", CSettingsValue::TYPE_SUBTREE));
    EXPECT_EQ(Tree.Get("Grass/Density").GetInt(), 3);
    EXPECT_EQ(Tree.Get("Grass/Wind/Speed").GetFloat(), 1.5f);
    EXPECT_EQ(Tree.Get("Other").GetInt(), 1);
}

TEST(SettingsRegistry, AMissingKeyChangesNothing)
{
    CTestRegistryKey Key("Missing");
    CSettingsTree Tree;
    Tree.Get("GraphicsQuality") = CSettingsValue(2);
    // False means that the key could not be loaded. A load cut short by a limit or the deadline
    // returns true instead, so callers can't take true to mean complete.
    EXPECT_FALSE(Tree.LoadFromRegistry(Key.Root(), Key.Path()));
    EXPECT_EQ(Tree.Get("GraphicsQuality").GetInt(), 2);
}

TEST(SettingsRegistry, SavingStopsAtTheFirstKeyThatCantBeCreated)
{
    CTestRegistryKey Key("SaveFailure");
    CSettingsTree Tree;
    Tree.Get("A") = CSettingsValue(1);
    // A registry key name may have at most 255 characters, so creating this subkey fails. Its K
    // sorts between A and Z, which puts one value before the failure and one after it.
    Tree.Get(std::string(300, 'K') + "/X") = CSettingsValue(2); // longer than a key name may be
    Tree.Get("Z") = CSettingsValue(3);
    EXPECT_FALSE(Tree.SaveToRegistry(Key.Root(), Key.Path()));
    EXPECT_EQ(Key.Text("A"), "2: 1"); // written before the failure, and kept
    // Saving is not undone on failure, so the key can be left with some new values and some old or
    // missing ones.
    EXPECT_EQ(Key.Text("Z"), "<missing>");
}

// --- Text files ------------------------------------------------------------

TEST(SettingsTextFile, WritesThreeLinesPerValueAndReadsThemBack)
{
    CTestFolder Folder;
    const std::string strPath = Folder / "settings.txt";
    {
        CSettingsTree Tree;
        // B is set before A on purpose: the file expected below lists the entries by name, not in
        // the order they were set.
        Tree.Get("B") = CSettingsValue(1.0f / 3.0f);
        Tree.Get("A") = CSettingsValue(-4);
        Tree.Get("Sub/Name") = CSettingsValue("two words");
        Tree.Get("Sub/Empty") = CSettingsValue("");
        Tree.Get("Nothing");
        Tree.SaveToTextFile(strPath.c_str());
    }
    // Each value takes a line for its full path, one for its type code and one for its text. An
    // empty string keeps its third line, left blank, while the empty entry Nothing has just two. A
    // reader must know this from the code 4, or it would take the next path for a value.
    EXPECT_EQ(ReadWholeFile(strPath),
            "A\r\n2\r\n-4\r\nB\r\n1\r\n0.333333\r\nNothing\r\n4\r\nSub/Empty\r\n3\r\n\r\nSub/Name\r\n3\r\ntwo "
            "words\r\n");

    CSettingsTree Loaded;
    Loaded.Get("Kept") = CSettingsValue(8);
    ASSERT_TRUE(Loaded.LoadFromTextFile(strPath.c_str()));
    EXPECT_EQ(Loaded.Get("A").GetInt(), -4);
    // The file holds six digits, not the exact third, so the comparison allows for rounding.
    EXPECT_FLOAT_EQ(Loaded.Get("B").GetFloat(), 0.333333f);
    EXPECT_EQ(Loaded.Get("Sub/Name").GetString(), "two words");
    // Unlike in the registry, an empty string survives here, because its type is stored beside it.
    EXPECT_TRUE(Loaded.HasValue("Sub/Empty", CSettingsValue::TYPE_STRING));
    // The entry is in the file but isn't created again. Sub/Name, which follows it, was still read
    // correctly.
    EXPECT_FALSE(Loaded.HasValue("Nothing", CSettingsValue::TYPE_EMPTY));
    EXPECT_EQ(Loaded.Get("Kept").GetInt(), 8);
}

TEST(SettingsTextFile, DamagedFilesStopTheReadingWithoutHarm)
{
    CTestFolder Folder;
    CSettingsTree Tree;
    // False is for a file that can't be read at all. The damaged files below return true, so the
    // result doesn't tell whether everything was taken.
    EXPECT_FALSE(Tree.LoadFromTextFile((Folder / "missing.txt").c_str()));

    const struct {
        // Each file starts with a good value A, has its damage in the middle and ends with a good
        // value C.
        const char* szWhat;
        std::string strText;
    } Cases[] = {
            {"overlong path", "A\n2\n1\n" + std::string(200, 'p') + "\n2\n5\nC\n2\n3\n"},
            {"path through a value", "A\n2\n1\nA/B\n2\n5\nC\n2\n3\n"},
            {"unknown type code", "A\n2\n1\nX\n9\nC\n2\n3\n"},
            {"no number", "A\n2\n1\nX\n2\nabc\nC\n2\n3\n"},
    };
    for (const auto& C : Cases) {
        CSettingsTree Loaded;
        std::string strPath = Folder.WriteFile("damaged.txt", C.strText);
        bool bResult = false;
        ASSERT_NO_THROW(bResult = Loaded.LoadFromTextFile(strPath.c_str())) << C.szWhat;
        EXPECT_TRUE(bResult) << C.szWhat;
        // A comes before the damage, so it must be there in every case, whatever happens to the
        // rest of the file.
        EXPECT_EQ(Loaded.Get("A").GetInt(), 1) << C.szWhat;
    }
    // Only a value the reader got past is taken.
    CSettingsTree Loaded;
    // The entry X has the unknown code 9 and no text line. The reader passes over its two lines
    // and finds C at the right place; skipping three would have taken C's name for X's text.
    Loaded.LoadFromTextFile(Folder.WriteFile("unknown.txt", Cases[2].strText).c_str());
    EXPECT_EQ(Loaded.Get("C").GetInt(), 3);
}

TEST(SettingsTextFile, AValueOverASubtreeReplacesItWithAWarning)
{
    CTestFolder Folder;
    CSettingsTree Tree;
    TestSupport::LogCapture Log;
    ASSERT_TRUE(
            Tree.LoadFromTextFile(Folder.WriteFile("over.txt", "A/B\n2\n5\nA/C/D\n2\n6\nA\n2\n7\nE\n2\n8\n").c_str()));
    EXPECT_EQ(Tree.Get("A").GetInt(), 7);
    EXPECT_FALSE(Tree.HasValue("A/B", CSettingsValue::TYPE_INT));
    EXPECT_EQ(Tree.Get("E").GetInt(), 8);
    EXPECT_EQ(Log.Count("settings value \"A\" replaces the subtree of that name and its values"), 1u);
}

} // namespace
