/*
 * Checks translation on the shipped resource, on small documents written to a temporary folder, on
 * real windows and on texts refused before or during parsing. A manager loads its document on
 * construction and then holds two selections, a language and a text block, which together decide
 * where a lookup searches. A failed lookup hands the input text back, so callers have something to
 * show. Log captures are created just before the calls whose lines they examine, which keeps
 * earlier lines out of the counts.
 */
#include "LogCapture.h"
#include "TestFolder.h"

#include "LogCapture.h"

#include "Utils/LanguageDocument.h"
#include "Utils/LanguageManager.h"
#include "Utils/Log.h"
#include "Utils/Storage/ResourceStorage.h"
#include "Utils/XmlTextCheck.h"

#include <gtest/gtest.h>

#include <tinyxml.h>

#include <set>

namespace {

// --- The shipped document --------------------------------------------------

class ShippedLanguages : public ::testing::Test {
protected:
    // Each TEST_F gets a new fixture object, so a language or block selected in one test doesn't
    // carry over to the next.
    CLanguageManager m_Manager {""}; // an empty name: the program's resource
};

TEST_F(ShippedLanguages, FourLanguagesWithTheirCodePagesEnglishSelected)
{
    // No SetLanguage call has come before this, so English is the selection made by the
    // constructor.
    EXPECT_EQ(m_Manager.GetLanguageTag(), "en");
    EXPECT_EQ(m_Manager.GetCodepage(), 1252u);
    // The language names are expected in UTF-8 even for Russian, whose code page is 1251.
    // Translated texts, in contrast, come out in the code page of the language.
    const struct {
        const char* szTag;
        UINT nCodepage;
        const char* szName;
    } Languages[] = {
            {"ru", 1251, "\xD0\xA0\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9"}, // "Русский" in UTF-8
            {"en", 1252, "English"},
            {"de", 1252, "Deutsch"},
            {"fr", 1252,
                    "Fran\xC3\xA7"
                    "ais"},
    };
    for (const auto& L : Languages) {
        ASSERT_TRUE(m_Manager.SetLanguage(L.szTag)) << L.szTag;
        EXPECT_EQ(m_Manager.GetLanguageTag(), L.szTag);
        EXPECT_EQ(m_Manager.GetCodepage(), L.nCodepage) << L.szTag;
        EXPECT_EQ(m_Manager.GetLanguageName(), L.szName) << L.szTag;
    }
}

TEST_F(ShippedLanguages, PlayerTextsInEachLanguageAndCodePage)
{
    // The block is chosen once and has to survive the language changes in the loop below.
    ASSERT_TRUE(m_Manager.SetTextBlock("Screensaver"));
    // Format specifiers and line breaks belong to the lookup text and must match exactly. They
    // also have to survive translation, since "%.1i%%" is still to be formatted by the caller.
    const struct {
        const char* szLanguage;
        const char* szText;
        const char* szExpected;
    } Cases[] = {
            {"en", "Exit", "Exit"},
            {"de", "Exit", "Beenden"},
            {"fr", "Exit", "Quitter"},
            {"ru", "Exit", "\xC2\xFB\xF5\xEE\xE4"},                             // "Выход" in code page 1251
            {"de", "Not enough memory.", "Nicht gen\xFCgend Arbeitsspeicher."}, // 1252
            {"fr", "Settings...", "Param\xE8tres..."},
            {"de", "Loading... %.1i%%", "Wird geladen... %.1i%%"},
            {"de", "No hardware-accelerated Direct3D devices were found.\nPlease refer to ",
                    "Es wurden keine hardwarebeschleunigten Direct3D-Ger\xE4te gefunden.\nWeitere Informationen finden "
                    "Sie unter "},
    };
    for (const auto& C : Cases) {
        ASSERT_TRUE(m_Manager.SetLanguage(C.szLanguage));
        std::string strOut;
        EXPECT_TRUE(m_Manager.TranslateString(C.szText, strOut)) << C.szLanguage << ": " << C.szText;
        EXPECT_EQ(strOut, C.szExpected) << C.szLanguage << ": " << C.szText;
    }
}

// Every text has all four languages, its tag is its English text, and each
// translation fits its language's code page.
TEST(LanguagesDocument, EveryTextIsCompleteAndFitsItsCodePage)
{
    Storage::CResourceStorage Resources;
    Storage::IStorageFile* pFile = Resources.OpenFile("#111");
    ASSERT_NE(pFile, nullptr);
    // The string takes its own copy of the bytes with their length, so it remains usable after the
    // file is closed.
    const std::string strBytes(static_cast<const char*>(pFile->ReadToBuffer(pFile->GetSize())), pFile->GetSize());
    Resources.CloseFile(pFile);
    TiXmlDocument Document;
    // With an unknown encoding TinyXML decides by the byte order mark or the XML declaration
    // whether the text is UTF-8.
    Document.Parse(strBytes.c_str(), nullptr, TIXML_ENCODING_UNKNOWN);
    ASSERT_FALSE(Document.Error()) << Document.ErrorDesc();
    const TiXmlElement* pRoot = Document.FirstChildElement("Root");
    ASSERT_NE(pRoot, nullptr);
    // Sets compare without regard to the order in the document, and a missing or an additional
    // entry fails alike.
    std::set<std::string> Blocks;
    for (const TiXmlElement* pBlock = pRoot->FirstChildElement("TextBlock"); pBlock;
            pBlock = pBlock->NextSiblingElement("TextBlock")) {
        Blocks.insert(pBlock->Attribute("Tag"));
        for (const TiXmlElement* pVar = pBlock->FirstChildElement("Var"); pVar;
                pVar = pVar->NextSiblingElement("Var")) {
            const std::string strTag = pVar->Attribute("Tag");
            std::set<std::string> Languages;
            for (const TiXmlElement* pString = pVar->FirstChildElement("String"); pString;
                    pString = pString->NextSiblingElement("String")) {
                const std::string strLanguage = pString->Attribute("Lang");
                const std::string strText = pString->Attribute("Text");
                // The insertion reports false when the same language occurs twice in one Var,
                // which the comparison of the finished set couldn't show.
                EXPECT_TRUE(Languages.insert(strLanguage).second) << strTag;
                if (strLanguage == "en") {
                    // Because the tag is the English text, a lookup that fails still hands back
                    // readable English.
                    EXPECT_EQ(strText, strTag);
                }
                EXPECT_FALSE(strText.empty()) << strTag;
                // These are the code pages that the first test of the fixture expects for the four
                // languages.
                const UINT nCodepage = strLanguage == "ru" ? 1251 : 1252;
                // The byte count is enough room, since UTF-8 never uses fewer bytes than UTF-16
                // uses units: "\xC3\xA9" is two bytes and one unit. The conversion writes into
                // this space first, and its result then cuts the string to the units used.
                std::wstring strWide(strText.size(), L'\0');
                strWide.resize(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, strText.data(),
                        static_cast<int>(strText.size()), &strWide[0], static_cast<int>(strWide.size())));
                BOOL bLost = FALSE;
                // With no output buffer the call only measures. What matters is the flag, which
                // turns TRUE when a character has no place in the code page and the default
                // character would replace it.
                WideCharToMultiByte(
                        nCodepage, 0, strWide.data(), static_cast<int>(strWide.size()), nullptr, 0, nullptr, &bLost);
                EXPECT_FALSE(bLost) << strLanguage << ": " << strTag;
            }
            EXPECT_EQ(Languages, (std::set<std::string> {"ru", "en", "de", "fr"})) << strTag;
        }
    }
    EXPECT_EQ(Blocks, (std::set<std::string> {"Screensaver Settings Dialog", "Screensaver"}));
}

// A lookup searches only the selected block. "- Help" has a translation in the second block tried
// here, so the failure in the first one comes from the selection and not from the text.
TEST_F(ShippedLanguages, BlocksAreSeparate)
{
    ASSERT_TRUE(m_Manager.SetLanguage("de"));
    ASSERT_TRUE(m_Manager.SetTextBlock("Screensaver Settings Dialog"));
    std::string strOut;
    EXPECT_FALSE(m_Manager.TranslateString("- Help", strOut));
    EXPECT_EQ(strOut, "- Help");
    ASSERT_TRUE(m_Manager.SetTextBlock("Screensaver"));
    EXPECT_TRUE(m_Manager.TranslateString("- Help", strOut));
    EXPECT_EQ(strOut, "- Hilfe");
}

// Tags are compared with their letter case, so "DE" and "screensaver" are as unknown as "es". A
// refused call must not leave the manager without a selection, which the lookup at the end proves
// for language and block together.
TEST_F(ShippedLanguages, UnknownTagsKeepTheCurrentSelection)
{
    ASSERT_TRUE(m_Manager.SetLanguage("de"));
    ASSERT_TRUE(m_Manager.SetTextBlock("Screensaver"));
    EXPECT_FALSE(m_Manager.SetLanguage("es"));
    EXPECT_FALSE(m_Manager.SetLanguage("DE"));
    EXPECT_FALSE(m_Manager.SetTextBlock("screensaver"));
    EXPECT_EQ(m_Manager.GetLanguageTag(), "de");
    std::string strOut;
    EXPECT_TRUE(m_Manager.TranslateString("Exit", strOut));
    EXPECT_EQ(strOut, "Beenden");
}

TEST_F(ShippedLanguages, AnUntranslatedTextIsLoggedOnceAndKept)
{
    ASSERT_TRUE(m_Manager.SetTextBlock("Screensaver"));
    const std::string strText = "No such text 4711";
    // The expected line quotes the text unchanged and includes its line feed.
    const std::string strLine = "Can't translate string \"" + strText + "\"\n";
    const TestSupport::LogCapture log;
    std::string strOut;
    EXPECT_FALSE(m_Manager.TranslateString(strText, strOut));
    // The output is filled although the call returns false, so a caller may use it without testing
    // the result.
    EXPECT_EQ(strOut, strText);
    EXPECT_EQ(log.Count(strLine), 1u);

    // A tag that differs only in letter case is no match.
    EXPECT_FALSE(m_Manager.TranslateString("EXIT", strOut));
    EXPECT_EQ(strOut, "EXIT");
}

// GetStringW returns UTF-16 and GetString the same text in the code page of the language. A
// missing tag gives a fixed placeholder here, whereas TranslateString gives back its input.
TEST_F(ShippedLanguages, GetStringLooksUpTagsInTheCurrentLanguage)
{
    ASSERT_TRUE(m_Manager.SetTextBlock("Screensaver"));
    ASSERT_TRUE(m_Manager.SetLanguage("ru"));
    EXPECT_EQ(m_Manager.GetStringW("Exit"), L"\u0412\u044B\u0445\u043E\u0434");
    EXPECT_EQ(m_Manager.GetString("Exit"), "\xC2\xFB\xF5\xEE\xE4");
    EXPECT_EQ(m_Manager.GetStringW("No such tag"), L"translate me!");
    EXPECT_EQ(m_Manager.GetString("No such tag"), "translate me!");
}

// --- Document rules, on documents of the test's own ------------------------

const char kSmallDocument[] = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                              "<Root>\n"
                              "  <Languages>\n"
                              "    <Language Tag=\"xx\" Codepage=\"1252\" Name=\"First\"/>\n"
                              "    <Language Tag=\"en\" Codepage=\"1252\" Name=\"English\"/>\n"
                              "    <Language Tag=\"de\" Codepage=\"x1252\" Name=\"Deutsch\"/>\n"
                              "  </Languages>\n"
                              "  <TextBlock Tag=\"One\">\n"
                              "    <Var Tag=\"Caf\xC3\xA9\"><String Lang=\"en\" Text=\"Caf\xC3\xA9\"/><String "
                              "Lang=\"de\" Text=\"Kaffee\"/></Var>\n"
                              "    <Var Tag=\"Only English\"><String Lang=\"en\" Text=\"Only English\"/></Var>\n"
                              "    <Var Tag=\"Twice\"><String Lang=\"xx\" Text=\"nothing in en\"/></Var>\n"
                              "    <Var Tag=\"Twice\"><String Lang=\"en\" Text=\"second\"/></Var>\n"
                              "  </TextBlock>\n"
                              "  <TextBlock Tag=\"Two\"/>\n"
                              "</Root>\n";

TEST(LanguageManager, AFileThatParsesTakesPrecedenceOverTheResource)
{
    CTestFolder Folder;
    // The small document lists "xx" before "en", leaves some texts without a language and repeats
    // the tag "Twice", so that each lookup rule below has a case.
    std::string strPath = Folder.WriteFile("Languages.xml", kSmallDocument);
    CLanguageManager Manager(strPath.c_str());
    // English is preferred although "xx" is the first language listed.
    EXPECT_EQ(Manager.GetLanguageTag(), "en");
    // The resource has this block and the file doesn't, so the refusal shows that the two are not
    // merged.
    EXPECT_FALSE(Manager.SetTextBlock("Screensaver"));
    EXPECT_TRUE(Manager.SetTextBlock("Two"));

    // A missing or damaged file falls back to the resource.
    for (std::string strOther : {Folder / "missing.xml", Folder.WriteFile("bad.xml", "<Root><Languages>")}) {
        // The damaged file leaves its elements open, so it exists and can be read but doesn't
        // parse.
        CLanguageManager Fallback(strOther.c_str());
        EXPECT_TRUE(Fallback.SetTextBlock("Screensaver")) << strOther;
    }
}

TEST(LanguageManager, LookupRulesOfTheSmallDocument)
{
    CTestFolder Folder;
    CLanguageManager Manager(Folder.WriteFile("Languages.xml", kSmallDocument).c_str());
    // No SetTextBlock call follows, yet the lookups below find the texts of block "One". A new
    // manager therefore starts with a block already selected.
    std::string strOut;

    // An ANSI text is looked up through its UTF-8 form.
    ASSERT_TRUE(Manager.SetLanguage("en"));
    // The single byte E9 becomes C3 A9 for the comparison with the tag, and the result is
    // converted back to one byte.
    EXPECT_TRUE(Manager.TranslateString("Caf\xE9", strOut));
    EXPECT_EQ(strOut, "Caf\xE9");

    // The first Var of a tag decides, even without a text in the language.
    EXPECT_FALSE(Manager.TranslateString("Twice", strOut));
    EXPECT_EQ(strOut, "Twice");
    // GetStringW goes on to the next Var of the tag.
    EXPECT_EQ(Manager.GetStringW("Twice"), L"second");

    // A Var without the language's text: no translation, and nothing logged.
    ASSERT_TRUE(Manager.SetLanguage("de"));
    // The capture starts after the English lookups, so the empty log below speaks for this one
    // lookup.
    const TestSupport::LogCapture log;
    EXPECT_FALSE(Manager.TranslateString("Only English", strOut));
    EXPECT_EQ(strOut, "Only English");
    // A known tag without a text in the language stays silent, unlike a tag that isn't in the
    // block at all, which is logged.
    EXPECT_EQ(log.Text(), "");

    // A code page that doesn't read as a number is the system's ANSI one.
    EXPECT_EQ(Manager.GetCodepage(), 0u);
    EXPECT_TRUE(Manager.TranslateString("Caf\xE9", strOut));
    EXPECT_EQ(strOut, "Kaffee");
}

// Both documents are well-formed XML, so they are accepted and the resource doesn't step in. The
// manager then has neither languages nor blocks, and every call still has to return a defined
// result.
TEST(LanguageManager, ADocumentWithoutLanguagesListsNothing)
{
    CTestFolder Folder;
    const char* Documents[] = {
            "<Root><TextBlock Tag=\"One\"/></Root>",
            "<Other/>",
    };
    for (const char* szDocument : Documents) {
        // The file is written anew under the same name in each round, and the manager reads it
        // while it is constructed.
        CLanguageManager Manager(Folder.WriteFile("Languages.xml", szDocument).c_str());
        const TestSupport::LogCapture log;
        std::string strOut;
        EXPECT_FALSE(Manager.TranslateString("Exit", strOut)) << szDocument;
        EXPECT_EQ(strOut, "Exit");
        EXPECT_EQ(log.Text(), ""); // nothing to look in: no log line
        EXPECT_EQ(Manager.GetStringW("Exit"), L"translate me!");
        EXPECT_FALSE(Manager.SetLanguage("en"));
        EXPECT_FALSE(Manager.SetTextBlock("One"));
        // With no language to select, the tag is empty and not a default such as "en".
        EXPECT_EQ(Manager.GetLanguageTag(), "");
    }
}

TEST(LanguageManager, TranslatesAWindowAndItsDirectChildren)
{
    CLanguageManager Manager("");
    ASSERT_TRUE(Manager.SetLanguage("de"));
    ASSERT_TRUE(Manager.SetTextBlock("Screensaver"));

    // "Static" is a window class of the system, so the test registers none. Without WS_VISIBLE the
    // window never appears on the screen.
    HWND hWindow
            = CreateWindowExA(0, "Static", "Settings...", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(hWindow, nullptr);
    HWND hChild = CreateWindowExA(0, "Static", "Exit", WS_CHILD, 0, 0, 10, 10, hWindow, nullptr, nullptr, nullptr);
    HWND hUnknown = CreateWindowExA(
            0, "Static", "Unknown caption", WS_CHILD, 0, 0, 10, 10, hWindow, nullptr, nullptr, nullptr);
    // This window hangs below the child and not below the top window. It shows that the walk ends
    // after one level.
    HWND hGrandchild = CreateWindowExA(0, "Static", "Stop", WS_CHILD, 0, 0, 5, 5, hChild, nullptr, nullptr, nullptr);
    ASSERT_TRUE(hChild && hUnknown && hGrandchild);

    // The captions serve as lookup texts and are replaced in place, so a second call in another
    // language would start from the German ones.
    Manager.TranslateWindow(hWindow);
    auto Caption = [](HWND hWnd) {
        // GetWindowTextA cuts the text to the buffer and terminates it, so up to 255 characters
        // arrive.
        char szText[256] = {};
        GetWindowTextA(hWnd, szText, sizeof(szText));
        return std::string(szText);
    };
    EXPECT_EQ(Caption(hWindow), "Einstellungen...");
    EXPECT_EQ(Caption(hChild), "Beenden");
    EXPECT_EQ(Caption(hUnknown), "Unknown caption");
    EXPECT_EQ(Caption(hGrandchild), "Stop");
    // Destroying the parent destroys its children and their children too.
    DestroyWindow(hWindow);
}

TEST(LanguageManager, TheProcessWideManagerStartsInEnglish)
{
    // The manager is shared by all tests in the process, so this holds only if tests that switch
    // its language switch it back.
    EXPECT_EQ(GetLanguageManager().GetLanguageTag(), "en");
    EXPECT_EQ(Translate("Some text nobody translates"), "Some text nobody translates");
}

TEST(LanguageManager, CodePageConversions)
{
    // Five Cyrillic letters take ten bytes in UTF-8 and five in code page 1251, so the length
    // changes along with the values.
    EXPECT_EQ(Utf8ToCodepage("\xD0\x92\xD1\x8B\xD1\x85\xD0\xBE\xD0\xB4", 1251), "\xC2\xFB\xF5\xEE\xE4");
    EXPECT_EQ(Utf8ToCodepage("gen\xC3\xBCgend", 1252), "gen\xFCgend");
    // The Windows conversion functions report a length of zero as an error, so an empty text is a
    // case of its own.
    EXPECT_EQ(Utf8ToCodepage("", 1252), "");
    const std::string strLong(5000, 'a'); // longer than any fixed buffer: converted whole
    EXPECT_EQ(Utf8ToCodepage(strLong, 1252), strLong);
    EXPECT_EQ(AnsiToUtf8("plain"), "plain");
}

// --- Texts the parser must never see ---------------------------------------

std::string Nested(const char* szOpen, const char* szClose, int nDepth)
{
    // All opening parts come before all closing ones: "<a>" and "</a>" with a depth of 2 give
    // "<a><a></a></a>". With "<a/>" and an empty closing part the result is a row of siblings.
    std::string strText;
    for (int i = 0; i < nDepth; ++i) strText += szOpen;
    for (int i = 0; i < nDepth; ++i) strText += szClose;
    return strText;
}

TEST(XmlTextCheck, CutCharactersAndDeepNestingAreFoundAsTheParserWouldMeetThem)
{
    // Positions count from zero and name the first byte of the cut character: in "<a>Caf\xC3" six
    // bytes precede it. The case with a NUL passes its length, since the string would otherwise
    // end at the NUL. The stray closing tags must not push the depth below zero, or the nine
    // elements after them would count as only six levels.
    const struct {
        const char* szWhat;
        std::string strText;
        std::string strProblem;
    } Cases[] = {
            {"whole characters", "<a t=\"Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8C\xB2\"/>", ""},
            {"cut at the end", "<a>Caf\xC3", "a UTF-8 character is cut short at byte 6"},
            {"cut before the syntax", "<a t=\"\xE2\x82\"/>", "a UTF-8 character is cut short at byte 6"},
            {"twelve bytes", "<?xml v=\"\xF0\x9F\x8C", "a UTF-8 character is cut short at byte 9"},
            {"cut before a NUL", std::string("<a>\xC3\0</a>", 8), "a UTF-8 character is cut short at byte 3"},
            {"at the depth limit", Nested("<a>", "</a>", 8), ""},
            {"one level deeper", Nested("<a>", "</a>", 9), "its elements nest deeper than 8 levels"},
            {"self-closed siblings", Nested("<a/>", "", 100), ""},
            {"'>' and '/>' inside values still nest", Nested("<a x=\"/>\" y='>'>", "</a>", 9),
                    "its elements nest deeper than 8 levels"},
            {"comments and CDATA hold no elements",
                    "<r><!--" + Nested("<a>", "", 20) + "--><![CDATA[" + Nested("<a>", "", 20) + "]]></r>", ""},
            {"closing tags at the top close nothing", std::string("</a></a></a>") + Nested("<a>", "</a>", 9),
                    "its elements nest deeper than 8 levels"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.szWhat);
        // The limit itself is still allowed: with 8 passed in, eight levels have no problem and
        // the ninth is reported.
        EXPECT_EQ(XmlTextProblem(C.strText, 8), C.strProblem);
    }
}

// TinyXML parses nested elements recursively, so a very deep document could exhaust the stack.
// Depth and cut characters are therefore checked on the raw text, and only the third case gets as
// far as an error message of the parser.
TEST(LanguageManager, TextsUnsafeForTheParserAreRefusedWithALogLineAndTheResourceServes)
{
    CTestFolder Folder;
    const std::string strSmall = kSmallDocument;
    // The first text ends after "Caf" and the first of the two bytes of the accented letter, hence
    // the 4. The expected log texts for the first two cases are only beginnings, because a byte
    // position or the line end follows.
    const struct {
        const char* szWhat;
        std::string strText;
        const char* szLogged;
    } Cases[] = {
            {"truncated inside a character", strSmall.substr(0, strSmall.find("Caf") + 4),
                    "refused: a UTF-8 character is cut short"},
            {"ten thousand nested elements", "<Root>" + Nested("<a>", "</a>", 10000) + "</Root>",
                    "refused: its elements nest deeper than 64 levels"},
            {"not XML", "<Root><Languages>", "refused: Error reading Element value.\n"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.szWhat);
        // The capture must exist before the manager, whose constructor loads the document and
        // writes the line.
        TestSupport::LogCapture Log;
        const std::string strPath = Folder.WriteFile("Languages.xml", C.strText);
        CLanguageManager Manager(strPath.c_str());
        // This block exists in the resource and not in the small document, so finding it proves
        // the fallback.
        EXPECT_TRUE(Manager.SetTextBlock("Screensaver"));
        // The line names the path of the file, so someone reading the log can tell which document
        // was turned down.
        EXPECT_EQ(Log.Count("Languages: " + strPath + " " + C.szLogged), 1u);
        // The same text given directly yields no document, which shows that the refusal belongs to
        // the parsing function and the fallback to the manager.
        EXPECT_EQ(ParseLanguageDocument(C.strText, "memory"), nullptr);
    }
    // The uncut document is accepted, so the first case fails because of the cut and not because
    // of its content.
    EXPECT_NE(ParseLanguageDocument(strSmall, "memory"), nullptr);
}

} // namespace
