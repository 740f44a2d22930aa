// List files as the user's own tools save them: every form gives the same entries, a ".pls" its "FileN=" lines in
// their order, and a line no file name can be (a NUL, a control character) is refused by name, never stored.
#include "ListFileForms.h"
#include "LogCapture.h"
#include "TestFolder.h"

#include "Utils/AnsiText.h"
#include "Utils/FormatString.h"
#include "Utils/ListFileLine.h"
#include "Utils/ListFileText.h"
#include "Utils/LogMessageBudget.h"
#include "Utils/PathList.h"
#include "Utils/Playlist.h"
#include "Utils/WideText.h"

#include <gtest/gtest.h>

#include <cctype>

#include <string>
#include <vector>

namespace ListFileTextTests {

std::vector<std::string> Paths(const CPathList& List)
{
    std::vector<std::string> Result;
    for (size_t i = 0; i < List.GetCount(); ++i) Result.push_back(List.GetAt(i));
    return Result;
}

// The line ends lists are saved with: CR LF on Windows, LF, and CR alone (iTunes' "Export Playlist...", lists made on
// a Mac).
const struct LineEnd {
    const char* szWhat;
    const char* szEnd;
    const wchar_t* szWideEnd;
} kLineEnds[] = {{"CR LF", "\r\n", L"\r\n"}, {"LF", "\n", L"\n"}, {"CR", "\r", L"\r"}};

// The lines, each followed by the end.
std::string Joined(const std::vector<std::string>& Lines, const char* szEnd)
{
    std::string strText;
    for (const std::string& strLine : Lines) strText += strLine + szEnd;
    return strText;
}

// A full path, a relative one with a letter outside the basic plane (a surrogate pair in UTF-16), a comment, and a
// last line without its break, each line ended as the tool that saved the list ends them.
std::wstring ListText(const wchar_t* szEnd)
{
    return std::wstring(L"#EXTM3U") + szEnd + L"#EXTINF:6,plain" + szEnd + L"C:\\Music\\\u00E9t\u00E9.mp3" + szEnd
            + L"sub\\Zo\u00EB\U0001D518.ogg" + szEnd + L"#EXTINF:12,Artist - Title" + szEnd + L"last.wav";
}

TEST(ListFile, EachFormAndLineEndTheUsersToolsSaveGivesTheSameEntries)
{
    CTestFolder Folder;
    const std::vector<std::string> Expected = {Utf8FromWide(L"C:\\Music\\\u00E9t\u00E9.mp3"),
            Folder / Utf8FromWide(L"sub\\Zo\u00EB\U0001D518.ogg"), Folder / "last.wav"};
    for (const LineEnd& End : kLineEnds) {
        for (const TestSupport::ListFileForm& Form : TestSupport::ListFileForms(ListText(End.szWideEnd), "list")) {
            SCOPED_TRACE(std::string(Form.what) + ", " + End.szWhat);
            TestSupport::LogCapture Log;
            CPathList List;
            List.LoadAsWritten(Folder.WriteFile(Form.name, Form.bytes).c_str());
            EXPECT_EQ(Expected, Paths(List));
            EXPECT_EQ(0u, List.GetRefusedCount());
            EXPECT_EQ("", Log.Messages());
        }
    }
}

// Each line is read by what it is, whichever line end it has: a list of UTF-8 lines that another program added a
// code-page line to keeps the names of both. An ".m3u8" is UTF-8 whatever it holds: the code page's byte is no letter
// of it.
TEST(ListFile, LinesOfUtf8AndOfTheCodePageInOneFileEachKeepTheirNames)
{
    const std::string strCodePage = ExactAnsi(L"caf\u00E9.mp3");
    ASSERT_EQ(8u, strCodePage.size()) << "the test wants a code page that holds \u00E9 in one byte";
    CTestFolder Folder;
    const struct {
        const char* szName;
        std::vector<std::string> Expected;
    } Cases[] = {
            {"mixed.m3u", {"C:\\M\\\xC3\xA9t\xC3\xA9.mp3", "C:\\M\\caf\xC3\xA9.mp3", "C:\\M\\na\xC3\xAFve.mp3"}},
            {"mixed.m3u8", {"C:\\M\\\xC3\xA9t\xC3\xA9.mp3", "C:\\M\\caf\xEF\xBF\xBD.mp3", "C:\\M\\na\xC3\xAFve.mp3"}},
    };
    for (const LineEnd& End : kLineEnds) {
        const std::string strBytes = Joined(
                {"C:\\M\\\xC3\xA9t\xC3\xA9.mp3", "C:\\M\\" + strCodePage, "C:\\M\\na\xC3\xAFve.mp3"}, End.szEnd);
        for (const auto& Case : Cases) {
            SCOPED_TRACE(std::string(Case.szName) + ", " + End.szWhat);
            CPathList List;
            List.LoadAsWritten(Folder.WriteFile(Case.szName, strBytes).c_str());
            EXPECT_EQ(Case.Expected, Paths(List));
        }
    }
}

// NEL, U+2028 and U+2029, which some editors and converters end lines with, end a line of a Unicode text, in every
// form, as they do one of the stored value's text. In the code page the byte 0x85 is a letter ("\u2026" in Windows'
// code pages) and stays in its name.
TEST(ListFile, UnicodeLineEndsEndLinesOfUnicodeTextAndTheCodePagesByteIsALetter)
{
    CTestFolder Folder;
    for (const wchar_t* szEnd : {L"\u0085", L"\u2028", L"\u2029"}) {
        const std::wstring strText = std::wstring(L"#EXTM3U") + szEnd + L"C:\\M\\a.mp3" + szEnd
                + L"C:\\M\\\u00E9t\u00E9.mp3" + szEnd + L"b.ogg";
        const std::vector<std::string> Expected = {"C:\\M\\a.mp3", "C:\\M\\\xC3\xA9t\xC3\xA9.mp3", Folder / "b.ogg"};
        for (const TestSupport::ListFileForm& Form : TestSupport::ListFileForms(strText, "list")) {
            SCOPED_TRACE(std::string(Form.what) + ", U+" + FormatString("%04X", unsigned(*szEnd)));
            CPathList List;
            List.LoadAsWritten(Folder.WriteFile(Form.name, Form.bytes).c_str());
            EXPECT_EQ(Expected, Paths(List));
            EXPECT_EQ(0u, List.GetRefusedCount());
        }
        CPathList Stored;
        Stored.ParseAll(Utf8FromWide(std::wstring(L"C:\\M\\a.mp3") + szEnd + L"C:\\M\\\u00E9t\u00E9.mp3" + szEnd));
        EXPECT_EQ(std::vector<std::string>(Expected.begin(), Expected.begin() + 2), Paths(Stored));
    }

    // One a URL encodes is refused: stored, it would end the line where the value is read back.
    CPathList Encoded;
    Encoded.LoadAsWritten(Folder.WriteFile("encoded.m3u", "file:///C:/M/a%C2%85b.mp3\nfile:///C:/M/c.mp3\n").c_str());
    EXPECT_EQ(std::vector<std::string>({"C:\\M\\c.mp3"}), Paths(Encoded));
    EXPECT_EQ(1u, Encoded.GetRefusedCount());

    const std::string strCodePage = ExactAnsi(L"Wait\u2026.mp3");
    ASSERT_EQ("Wait\x85.mp3", strCodePage) << "the test wants a code page that holds \u2026 as 0x85";
    CPathList List;
    List.LoadAsWritten(Folder.WriteFile("ellipsis.m3u", "C:\\M\\" + strCodePage + "\r\nC:\\M\\b.mp3\r\n").c_str());
    EXPECT_EQ(std::vector<std::string>({"C:\\M\\Wait\xE2\x80\xA6.mp3", "C:\\M\\b.mp3"}), Paths(List));
}

// UTF-16 without a mark, of names whose letters are CJK with a low byte of 0 (U+4E00, U+5300, U+3000): their NULs
// fall on the other side of their units than ASCII letters' do, so that the side most NULs fall on can be wrong; the
// order is the one in which the lines read as lines. One line without a break reads by its ASCII letters.
TEST(ListFile, MarklessUtf16OfCjkNamesWithAZeroLowByteReadsInItsOwnByteOrder)
{
    using TestSupport::Utf16Bytes;
    const struct {
        std::wstring strText, strEntries;
    } Cases[] = {
            {L"\u4E00\u5300\u3000\u4E00.wav\r\nC:\\\u4E00\u5300\\\u3000\u4E00\u5300.mp3\r\n\u5300\u4E00\u5300\u4E00\u5300.ogg\r\n",
                    L"\u4E00\u5300\u3000\u4E00.wav\nC:\\\u4E00\u5300\\\u3000\u4E00\u5300.mp3\n\u5300\u4E00\u5300\u4E00\u5300.ogg\n"},
            {L"\u4E00\u5300\u4E00\u5300\u4E00\u5300\u4E00\u5300\u4E00\u5300.wav\n\u4E00.mp3\n",
                    L"\u4E00\u5300\u4E00\u5300\u4E00\u5300\u4E00\u5300\u4E00\u5300.wav\n\u4E00.mp3\n"},
            {L"\u4E00\u4E00.wav", L"\u4E00\u4E00.wav"},
            {L"C:\\Musik\\\u00E9t\u00E9.mp3\rb.mp3\r", L"C:\\Musik\\\u00E9t\u00E9.mp3\nb.mp3\n"},
    };
    for (const auto& Case : Cases) {
        for (const bool bLittleEnd : {true, false}) {
            SCOPED_TRACE(Utf8FromWide(Case.strEntries) + (bLittleEnd ? ", little end first" : ", big end first"));
            EXPECT_EQ(Utf8FromWide(Case.strEntries),
                    ListFileEntriesText(Utf16Bytes(Case.strText, bLittleEnd), ListFileKind::Lines, false));
        }
    }
}

// A ".pls" names its songs in "FileN=" lines, in the order of N whatever the order written (gaps allowed, the key in
// any case, N of any length, a line indented), with any line end; "NumberOfEntries" says what it likes, and every
// other line is no song.
TEST(ListFile, APlsGivesItsFileEntriesInTheOrderOfTheirNumbers)
{
    CTestFolder Folder;
    for (const LineEnd& End : kLineEnds) {
        SCOPED_TRACE(End.szWhat);
        const std::string strPls = Joined({"[playlist]", "NumberOfEntries=2", "File7=C:\\M\\seventh.mp3", "Title7=Seventh",
                                                  "Length7=-1", "file2=second.ogg", "File12=C:\\M\\twelfth.wav",
                                                  "FileX=C:\\M\\no.mp3", "File=C:\\M\\none.mp3", "File3=",
                                                  "File1234567890=C:\\M\\ten digits.mp3",
                                                  "File00000000000000000008=eighth.ogg",
                                                  "\tFile99999999999999999999=C:\\M\\last.mp3", "Version=2", "C:\\M\\bare.mp3"},
                End.szEnd);
        CPathList List;
        List.LoadAsWritten(Folder.WriteFile("radio.pls", strPls).c_str());
        EXPECT_EQ(std::vector<std::string>({Folder / "second.ogg", "C:\\M\\seventh.mp3", Folder / "eighth.ogg",
                          "C:\\M\\twelfth.wav", "C:\\M\\ten digits.mp3", "C:\\M\\last.mp3"}),
                Paths(List));
    }
    EXPECT_TRUE(IsListFileName("C:\\M\\RADIO.PLS"));
    EXPECT_TRUE(IsListFileName("C:\\M\\list.M3u8"));
    EXPECT_FALSE(IsListFileName("C:\\M\\song.mp3"));
}

// Each form of the table is a list by its name in any letter case, read by its own kind, and a line naming one inside
// a list is another list; a name that only holds the end (".m3u.ogg") is none.
TEST(ListFileForms, EachFormIsAListByItsNameAndReadByItsKind)
{
    for (const ListFileForm& Form : kListFileForms) {
        std::string strUpper = Form.szExtension;
        for (char& c : strUpper) c = char(std::toupper(static_cast<unsigned char>(c)));
        for (const std::string& strName : {"C:\\M\\mix" + std::string(Form.szExtension), "C:\\M\\MIX" + strUpper}) {
            SCOPED_TRACE(strName);
            EXPECT_TRUE(IsListFileName(strName));
            EXPECT_EQ(Form.Kind, ListFileKindOf(strName));
            EXPECT_EQ(ListLineKind::List, ReadListLine(strName, "C:\\M\\outer.m3u").kind);
            EXPECT_FALSE(IsListFileName(strName + ".ogg"));
            EXPECT_EQ(ListFileKind::Lines, ListFileKindOf(strName + ".ogg"));
        }
    }
}

// Lines as players and editors write them, in a list on a drive and in one on a share: VLC's "file:" URLs (percent-
// encoded UTF-8) are the paths they name, an old browser's "C|" and a drive written as the host included, and their
// query and fragment no part of the name; a name from the root is on the list's drive or share, other URLs are
// streams, lists are lists, and a URL of a folder or root names no file. A plain name of a folder is a name like any
// other: whether a folder is taken is the list's own rule.
TEST(ListFileLine, EachLineIsTheSongItNamesAStreamAListOrAFolder)
{
    const ListLineKind Song = ListLineKind::Song, Stream = ListLineKind::Stream, List = ListLineKind::List,
                       Folder = ListLineKind::Folder;
    const struct {
        const char* szLine;
        ListLineKind Kind;
        const char* szOnDrive;
        const char* szOnShare;
    } Cases[] = {
            {"file:///C:/music/plain.wav", Song, "C:\\music\\plain.wav", "C:\\music\\plain.wav"},
            {"file:///C:/M%C3%BCsik/%E6%AD%8C%E6%9B%B2%20one.mp3", Song, "C:\\M\xC3\xBCsik\\\xE6\xAD\x8C\xE6\x9B\xB2 one.mp3",
                    "C:\\M\xC3\xBCsik\\\xE6\xAD\x8C\xE6\x9B\xB2 one.mp3"},
            {"FILE://localhost/C:/a%25b%zz%4.wav", Song, "C:\\a%b%zz%4.wav", "C:\\a%b%zz%4.wav"},
            {"file:/C:/short.wav", Song, "C:\\short.wav", "C:\\short.wav"},
            {"file://server/share/a%23b.wav", Song, "\\\\server\\share\\a#b.wav", "\\\\server\\share\\a#b.wav"},
            {"file:////server/share/a.wav", Song, "\\\\server\\share\\a.wav", "\\\\server\\share\\a.wav"},
            {"file:///music/stick.wav", Song, "D:\\music\\stick.wav", "\\\\nas\\songs\\music\\stick.wav"},
            {"\\music\\stick.wav", Song, "D:\\music\\stick.wav", "\\\\nas\\songs\\music\\stick.wav"},
            {"/music/stick.wav", Song, "D:/music/stick.wav", "\\\\nas\\songs/music/stick.wav"},
            {"\\\\other\\share\\a.wav", Song, "\\\\other\\share\\a.wav", "\\\\other\\share\\a.wav"},
            {"E:\\a.wav", Song, "E:\\a.wav", "E:\\a.wav"},
            {"sub/a%20b.wav", Song, "sub/a%20b.wav", "sub/a%20b.wav"},
            {"Track 1: intro.mp3", Song, "Track 1: intro.mp3", "Track 1: intro.mp3"},
            {"http://radio.invalid:8000/stream", Stream, "http://radio.invalid:8000/stream",
                    "http://radio.invalid:8000/stream"},
            {"HTTPS://radio.invalid/x.mp3", Stream, "HTTPS://radio.invalid/x.mp3", "HTTPS://radio.invalid/x.mp3"},
            {"mms://radio.invalid/a", Stream, "mms://radio.invalid/a", "mms://radio.invalid/a"},
            {"rtsp://radio.invalid/a", Stream, "rtsp://radio.invalid/a", "rtsp://radio.invalid/a"},
            {"icecast+ssl:radio", Stream, "icecast+ssl:radio", "icecast+ssl:radio"},
            {"b.m3u", List, "b.m3u", "b.m3u"},
            {"\\lists\\c.PLS", List, "D:\\lists\\c.PLS", "\\\\nas\\songs\\lists\\c.PLS"},
            {"file:///C:/lists/d.m3u8", List, "C:\\lists\\d.m3u8", "C:\\lists\\d.m3u8"},
            {"file:///C|/music/x.wav", Song, "C:\\music\\x.wav", "C:\\music\\x.wav"},
            {"file:///e%7C/music/x.wav", Song, "e:\\music\\x.wav", "e:\\music\\x.wav"},
            {"file://C:/music/x.wav", Song, "C:\\music\\x.wav", "C:\\music\\x.wav"},
            {"file://c|/music/x.wav", Song, "c:\\music\\x.wav", "c:\\music\\x.wav"},
            {"file:///C:/music/x.wav?x=1", Song, "C:\\music\\x.wav", "C:\\music\\x.wav"},
            {"file:///C:/music/x.wav#t=10", Song, "C:\\music\\x.wav", "C:\\music\\x.wav"},
            {"file:///C:/music/x%23y.wav?a#b?c", Song, "C:\\music\\x#y.wav", "C:\\music\\x#y.wav"},
            {"file://server/share/a.wav#t=10", Song, "\\\\server\\share\\a.wav", "\\\\server\\share\\a.wav"},
            {"C:\\music\\#1.wav", Song, "C:\\music\\#1.wav", "C:\\music\\#1.wav"},
            {"file:///", Folder, "D:\\", "\\\\nas\\songs\\"},
            {"file://localhost/C:/", Folder, "C:\\", "C:\\"},
            {"file://localhost", Folder, "file://localhost", "file://localhost"},
            {"file://C:", Folder, "C:", "C:"},
            {"file:///C:/music/?x=1", Folder, "C:\\music\\", "C:\\music\\"},
            {"file://server/share", Folder, "\\\\server\\share", "\\\\server\\share"},
            {"C:\\music\\", Song, "C:\\music\\", "C:\\music\\"},
            {"E:", Song, "E:", "E:"},
            {"\\", Song, "D:\\", "\\\\nas\\songs\\"},
            {"sub/", Song, "sub/", "sub/"},
            {"sub\\..", Song, "sub\\..", "sub\\.."},
            {"\\\\other\\share", Song, "\\\\other\\share", "\\\\other\\share"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.szLine);
        const ListLine OnDrive = ReadListLine(Case.szLine, "D:\\lists\\mix.m3u");
        EXPECT_EQ(int(Case.Kind), int(OnDrive.kind));
        EXPECT_EQ(Case.szOnDrive, OnDrive.strName);
        const ListLine OnShare = ReadListLine(Case.szLine, "\\\\nas\\songs\\lists\\mix.m3u");
        EXPECT_EQ(int(Case.Kind), int(OnShare.kind));
        EXPECT_EQ(Case.szOnShare, OnShare.strName);
    }
}

// A list as VLC saves it, with radio streams, a list inside it and the indented lines of other players' own test
// lists: both readers take its songs, blanks around a line off before it is judged a comment or a name, and name each
// line they refused, with its reason.
TEST(ListFileLine, AListOfUrlsStreamsAListAndIndentedLinesGivesItsSongsAndNamesTheRest)
{
    // A path is there unless it holds a colon past its drive's (a full path joined to the list's folder).
    CPathList::SetProbe([](const std::string& strPath) { return strPath.find(':', 2) == std::string::npos; });
    CTestFolder Folder;
    const std::string strFile = Folder.WriteFile("vlc.m3u",
            "#EXTM3U\n#EXTINF:6,plain\nfile:///C:/music/pl%C3%A4in.wav\n#EXTINF:-1,radio\n"
            "http://radio.invalid:8000/stream\n\t#EXTINF:3,tab\n  #EXTINF:4,spaces\n   test/test file.avi \t\n"
            "other.m3u\nfile:///C:/a%00b.wav\nmms://radio.invalid/a\n\\music\\stick.wav\n");
    const std::string strRoot = Folder.Path().substr(0, 2);
    const struct {
        const char* szReader;
        void (*Read)(CPathList&, const std::string& strFile);
    } Readers[] = {
            {"Load", [](CPathList& List, const std::string& strFile) { List.Load(strFile.c_str()); }},
            {"LoadAsWritten", [](CPathList& List, const std::string& strFile) { List.LoadAsWritten(strFile.c_str()); }},
    };
    for (const auto& Reader : Readers) {
        SCOPED_TRACE(Reader.szReader);
        TestSupport::LogCapture Log;
        CPathList List;
        Reader.Read(List, strFile);
        EXPECT_EQ(std::vector<std::string>(
                          {"C:\\music\\pl\xC3\xA4in.wav", Folder / "test/test file.avi", strRoot + "\\music\\stick.wav"}),
                Paths(List));
        EXPECT_EQ(std::vector<std::string>({std::string("C:\\a\0b.wav", 10)}), List.GetRefused());
        EXPECT_EQ(2u, List.GetStreamCount());
        EXPECT_EQ(1u, List.GetListCount());
        List.LogRefused("vlc.m3u");
        EXPECT_EQ("Playlist vlc.m3u: \"C:\\a\\x00b.wav\" refused: no file name holds a control character\n"
                  "Playlist vlc.m3u: \"http://radio.invalid:8000/stream\" refused: an internet stream, which the player "
                  "does not play\n"
                  "Playlist vlc.m3u: \"mms://radio.invalid/a\" refused: an internet stream, which the player does not "
                  "play\n"
                  "Playlist vlc.m3u: \"other.m3u\" refused: a playlist inside a playlist is not read\n",
                Log.Messages());
    }
    CPathList::SetProbe(nullptr);
}

// A list that gives no song (empty, comments only, streams only, every line refused) says so in the log, whichever
// reader read it; one that gives a song or a missing entry does not.
TEST(ListFileLine, AListWithNoSongsSaysSoInTheLog)
{
    CPathList::SetProbe([](const std::string& strPath) { return strPath.find("gone") == std::string::npos; });
    CTestFolder Folder;
    const struct {
        const char* szName;
        std::string strBytes;
        bool bNoSongs;
    } Cases[] = {
            {"empty.m3u", "", true},
            {"blank.m3u", "\r\n \t\r\n", true},
            {"comments.m3u", "#EXTM3U\r#EXTINF:6,plain\r", true},
            {"streams.pls", "[playlist]\nFile1=http://radio.invalid/a\n", true},
            {"refused.m3u8", std::string("C:\\M\\a\0b.mp3\n", 13), true},
            {"song.m3u", "#EXTM3U\ra.mp3", false},
            {"gone.m3u", "gone.mp3\n", false},
    };
    for (const auto& Case : Cases) {
        for (const bool bAsWritten : {false, true}) {
            SCOPED_TRACE(std::string(Case.szName) + (bAsWritten ? ", as written" : ""));
            const std::string strFile = Folder.WriteFile(Case.szName, Case.strBytes);
            TestSupport::LogCapture Log;
            CPathList List;
            if (bAsWritten)
                List.LoadAsWritten(strFile.c_str());
            else
                List.Load(strFile.c_str());
            EXPECT_EQ(Case.bNoSongs ? 1u : 0u, Log.Count("Playlist file \"" + strFile + "\": no songs were found in it"))
                    << Log.Messages();
        }
    }
    CPathList::SetProbe(nullptr);
}

// A read cut at its bound: the last line, which the cut may split, is no entry, whatever the form.
TEST(ListFile, ACutReadDropsItsLastLineInEveryForm)
{
    using TestSupport::Utf16Bytes;
    for (const std::wstring strText : {L"a.mp3\r\nb.mp3\r\nc.m", L"a.mp3\rb.mp3\rc.m", L"a.mp3\nb.mp3\nc.m"})
        for (const std::string& strBytes : {Utf8FromWide(strText), "\xFF\xFE" + Utf16Bytes(strText, true),
                     "\xFE\xFF" + Utf16Bytes(strText, false), "\xFF\xFE" + Utf16Bytes(strText, true) + "c"})
            EXPECT_EQ("a.mp3\nb.mp3\n", ListFileEntriesText(strBytes, ListFileKind::Lines, true));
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
    EXPECT_FALSE(Added.Add("C:\\M\\a\xE2\x80\xA8.mp3")) << "a Unicode line end would end the stored line";
    EXPECT_TRUE(Added.Add("C:\\M\\a.mp3"));
    EXPECT_EQ(std::vector<std::string>({"C:\\M\\a.mp3"}), Paths(Added));
    EXPECT_EQ(3u, Added.GetRefusedCount());
}

// A playlist names songs: there a line naming a folder is refused by name whichever reader read it, a list's URL of a
// root included, and the readers that look at the file system (a list file's, also as written) refuse a folder they
// find there, written without its slash, while the stored value's editor keeps it as written. Any other path list takes an existing folder however it is written; a
// "file:" URL of a folder names no file in either.
TEST(PathListRefusals, APlaylistRefusesALineNamingAFolderByNameAndAnyOtherListTakesIt)
{
    CTestFolder Folder;
    const std::string strSub = Folder.MakeFolder("sub");
    const std::string strSong = Folder.WriteFile("a.mp3", "x");
    const std::string strText = strSub + "\\\n" + strSong + "\nC:\n" + strSub + "\n";
    const std::string strFile = Folder.WriteFile("mix.m3u", "file:///\nfile://localhost/C:/\nsub/\na.mp3\nsub\n");
    struct Outcome {
        std::vector<std::string> Taken;
        std::vector<std::string> Said;
    };
    const struct {
        const char* szReader;
        void (*Read)(CPathList&, const std::string& strText, const std::string& strFile);
        Outcome Playlist;
        Outcome Other;
    } Readers[] = {
            {"Parse", [](CPathList& List, const std::string& strText, const std::string&) { List.Parse(strText, ""); },
                    {{strSong}, {strSub + "\\", "C:", strSub}}, {{strSub + "\\", strSong, "C:", strSub}, {}}},
            {"ParseAll",
                    [](CPathList& List, const std::string& strText, const std::string&) { List.ParseAll(strText); },
                    {{strSong, strSub}, {strSub + "\\", "C:"}}, {{strSub + "\\", strSong, "C:", strSub}, {}}},
            {"Load",
                    [](CPathList& List, const std::string&, const std::string& strFile) {
                        List.Load(strFile.c_str());
                    },
                    {{strSong}, {"file:///", "file://localhost/C:/", "sub/", "sub"}},
                    {{Folder / "sub/", strSong, strSub}, {"file:///", "file://localhost/C:/"}}},
            {"LoadAsWritten",
                    [](CPathList& List, const std::string&, const std::string& strFile) {
                        List.LoadAsWritten(strFile.c_str());
                    },
                    {{strSong}, {"file:///", "file://localhost/C:/", "sub/", "sub"}},
                    {{Folder / "sub/", strSong, strSub}, {"file:///", "file://localhost/C:/"}}},
    };
    for (const auto& Reader : Readers) {
        for (const bool bPlaylist : {true, false}) {
            SCOPED_TRACE(std::string(Reader.szReader) + (bPlaylist ? ", a playlist" : ", another list"));
            const Outcome& Expected = bPlaylist ? Reader.Playlist : Reader.Other;
            CPathList AnyPaths;
            CPlaylist Songs;
            CPathList& List = bPlaylist ? Songs : AnyPaths;
            Reader.Read(List, strText, strFile);
            EXPECT_EQ(Expected.Taken, Paths(List));
            EXPECT_EQ(Expected.Said.size(), List.GetFolderCount());
            EXPECT_EQ(0u, List.GetRefusedCount());
            TestSupport::LogCapture Log;
            List.LogRefused("mix.m3u");
            std::string strSaid;
            for (const std::string& strLine : Expected.Said)
                strSaid += "Playlist mix.m3u: \"" + strLine + "\" refused: a folder is not a song\n";
            EXPECT_EQ(strSaid, Log.Messages());
        }
    }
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
