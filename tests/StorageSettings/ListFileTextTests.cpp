// List files as the user's own tools save them: every form gives the same entries, a ".pls" its "FileN=" lines in
// their order, and a line no file name can be (a NUL, a control character) is refused by name, never stored.
#include "ListFileForms.h"
#include "LogCapture.h"
#include "TestFolder.h"

#include "Utils/AnsiText.h"
#include "Utils/ListFileText.h"
#include "Utils/LogMessageBudget.h"
#include "Utils/PathList.h"
#include "Utils/WideText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ListFileTextTests {

std::vector<std::string> Paths(const CPathList& List)
{
    std::vector<std::string> Result;
    for (size_t i = 0; i < List.GetCount(); ++i) Result.push_back(List.GetAt(i));
    return Result;
}

// A full path, a relative one with a letter outside the basic plane (a surrogate pair in UTF-16), a comment, and a
// last line without its break, as a list saved on Windows has them.
const std::wstring kListText = L"#EXTM3U\r\nC:\\Music\\\u00E9t\u00E9.mp3\r\nsub\\Zo\u00EB\U0001D518.ogg\r\n"
                               L"#EXTINF:12,Artist - Title\r\nlast.wav";

TEST(ListFile, EachFormTheUsersToolsSaveGivesTheSameEntries)
{
    CTestFolder Folder;
    const std::vector<std::string> Expected = {Utf8FromWide(L"C:\\Music\\\u00E9t\u00E9.mp3"),
            Folder / Utf8FromWide(L"sub\\Zo\u00EB\U0001D518.ogg"), Folder / "last.wav"};
    for (const TestSupport::ListFileForm& Form : TestSupport::ListFileForms(kListText, "list")) {
        SCOPED_TRACE(Form.what);
        TestSupport::LogCapture Log;
        CPathList List;
        List.LoadAsWritten(Folder.WriteFile(Form.name, Form.bytes).c_str());
        EXPECT_EQ(Expected, Paths(List));
        EXPECT_EQ(0u, List.GetRefusedCount());
        EXPECT_EQ("", Log.Messages());
    }
}

// Each line is read by what it is: a list of UTF-8 lines that another program added a code-page line to keeps the
// names of both. An ".m3u8" is UTF-8 whatever it holds: the code page's byte is no letter of it.
TEST(ListFile, LinesOfUtf8AndOfTheCodePageInOneFileEachKeepTheirNames)
{
    const std::string strCodePage = ExactAnsi(L"caf\u00E9.mp3");
    ASSERT_EQ(8u, strCodePage.size()) << "the test wants a code page that holds \u00E9 in one byte";
    const std::string strBytes
            = "C:\\M\\\xC3\xA9t\xC3\xA9.mp3\r\nC:\\M\\" + strCodePage + "\r\nC:\\M\\na\xC3\xAFve.mp3\r\n";
    CTestFolder Folder;
    const struct {
        const char* szName;
        std::vector<std::string> Expected;
    } Cases[] = {
            {"mixed.m3u", {"C:\\M\\\xC3\xA9t\xC3\xA9.mp3", "C:\\M\\caf\xC3\xA9.mp3", "C:\\M\\na\xC3\xAFve.mp3"}},
            {"mixed.m3u8", {"C:\\M\\\xC3\xA9t\xC3\xA9.mp3", "C:\\M\\caf\xEF\xBF\xBD.mp3", "C:\\M\\na\xC3\xAFve.mp3"}},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.szName);
        CPathList List;
        List.LoadAsWritten(Folder.WriteFile(Case.szName, strBytes).c_str());
        EXPECT_EQ(Case.Expected, Paths(List));
    }
}

// A ".pls" names its songs in "FileN=" lines, in the order of N whatever the order written (gaps allowed, the key in
// any case); "NumberOfEntries" says what it likes, and every other line is no song.
TEST(ListFile, APlsGivesItsFileEntriesInTheOrderOfTheirNumbers)
{
    CTestFolder Folder;
    const std::string strPls = Folder.WriteFile("radio.pls",
            "[playlist]\r\nNumberOfEntries=2\r\nFile7=C:\\M\\seventh.mp3\r\nTitle7=Seventh\r\nLength7=-1\r\n"
            "file2=second.ogg\r\nFile12=C:\\M\\twelfth.wav\r\nFileX=C:\\M\\no.mp3\r\nFile=C:\\M\\none.mp3\r\n"
            "File3=\r\nVersion=2\r\nC:\\M\\bare.mp3\r\n");
    CPathList List;
    List.LoadAsWritten(strPls.c_str());
    EXPECT_EQ(
            std::vector<std::string>({Folder / "second.ogg", "C:\\M\\seventh.mp3", "C:\\M\\twelfth.wav"}), Paths(List));
    EXPECT_TRUE(IsListFileName("C:\\M\\RADIO.PLS"));
    EXPECT_TRUE(IsListFileName("C:\\M\\list.M3u8"));
    EXPECT_FALSE(IsListFileName("C:\\M\\song.mp3"));
}

// A read cut at its bound: the last line, which the cut may split, is no entry, whatever the form.
TEST(ListFile, ACutReadDropsItsLastLineInEveryForm)
{
    using TestSupport::Utf16Bytes;
    const std::wstring strText = L"a.mp3\r\nb.mp3\r\nc.m";
    for (const std::string& strBytes : {Utf8FromWide(strText), "\xFF\xFE" + Utf16Bytes(strText, true),
                 "\xFE\xFF" + Utf16Bytes(strText, false), "\xFF\xFE" + Utf16Bytes(strText, true) + "c"})
        EXPECT_EQ("a.mp3\r\nb.mp3\r\n", ListFileEntriesText(strBytes, ListFileKind::Lines, true));
}

// Whatever brings a line in (a list file, the stored value, a chosen path), one holding a NUL or another control
// character is refused and named, and the lines after it are taken. A stray NUL makes no UTF-16 of a whole file.
TEST(PathListRefusals, ALineHoldingAControlCharacterIsRefusedByNameAndTheNextLinesTaken)
{
    // Whatever is written under C:\M is there.
    CPathList::SetProbe([](const std::string& strPath) { return strPath.compare(0, 5, "C:\\M\\") == 0; });
    const std::string strText
            = std::string("C:\\M\\a.mp3\r\nC\0:\0\\\0b\0\r\n", 22) + "C:\\M\\tab\there.mp3\r\nC:\\M\\c.mp3\r\n";
    const std::vector<std::string> Taken = {"C:\\M\\a.mp3", "C:\\M\\c.mp3"};
    const std::vector<std::string> Refused = {std::string("C\0:\0\\\0b\0", 8), "C:\\M\\tab\there.mp3"};
    CTestFolder Folder;
    const std::string strFile = Folder.WriteFile("stray.m3u", strText);
    const struct {
        const char* szReader;
        void (*Read)(CPathList&, const std::string& strText, const std::string& strFile);
    } Readers[] = {
            {"Parse", [](CPathList& List, const std::string& strText, const std::string&) { List.Parse(strText, ""); }},
            {"ParseAll",
                    [](CPathList& List, const std::string& strText, const std::string&) { List.ParseAll(strText); }},
            {"Load",
                    [](CPathList& List, const std::string&, const std::string& strFile) {
                        List.Load(strFile.c_str());
                    }},
            {"LoadAsWritten",
                    [](CPathList& List, const std::string&, const std::string& strFile) {
                        List.LoadAsWritten(strFile.c_str());
                    }},
    };
    for (const auto& Reader : Readers) {
        SCOPED_TRACE(Reader.szReader);
        CPathList List;
        Reader.Read(List, strText, strFile);
        EXPECT_EQ(Taken, Paths(List));
        EXPECT_EQ(Refused, List.GetRefused());
        TestSupport::LogCapture Log;
        List.LogRefused("mix.m3u");
        EXPECT_EQ("Playlist mix.m3u: \"C\\x00:\\x00\\\\x00b\\x00\" refused: no file name holds a control character\n"
                  "Playlist mix.m3u: \"C:\\M\\tab\\x09here.mp3\" refused: no file name holds a control character\n",
                Log.Messages());
    }
    CPathList::SetProbe(nullptr);

    // Nor is a path given one by one taken.
    CPathList Added;
    EXPECT_FALSE(Added.Add(std::string("C:\\M\\a.mp3\0.txt", 15)));
    EXPECT_FALSE(Added.Add("C:\\M\\\x1B.mp3"));
    EXPECT_TRUE(Added.Add("C:\\M\\a.mp3"));
    EXPECT_EQ(std::vector<std::string>({"C:\\M\\a.mp3"}), Paths(Added));
    EXPECT_EQ(2u, Added.GetRefusedCount());
}

// A hostile list of refused lines costs what a list costs: the first names are kept, the rest counted, one line.
TEST(PathListRefusals, RefusalsPastWhatAListHoldsAreCountedInOneLine)
{
    std::string strText;
    for (size_t i = 0; i < kMaxPathListEntries + 3; ++i) strText += "\x01\n";
    CPathList List;
    List.ParseAll(strText);
    EXPECT_EQ(0u, List.GetCount());
    EXPECT_EQ(kMaxPathListEntries, List.GetRefused().size());
    EXPECT_EQ(kMaxPathListEntries + 3, List.GetRefusedCount());
    TestSupport::LogCapture Log;
    {
        const CLogMessageBudget Messages("playlist setting");
        List.LogRefused("setting");
    }
    EXPECT_EQ(1u, Log.Count("Playlist setting: \"\\x01\" refused")) << Log.Messages();
    EXPECT_EQ(1u, Log.Count("Playlist setting: 3 more entries holding a control character refused")) << Log.Messages();
}

} // namespace ListFileTextTests
