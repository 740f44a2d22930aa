// The playlist dialog driven as a user drives it, checked through the
// "PlayList" value it stores.
#include "PlaylistDlg.h"

#include "ModuleResources.h"
#include "ModuleTestSupport.h"

#include "FileSystemStandIn.h"
#include "ListFileForms.h"
#include "LateFolderStandIn.h"
#include "LogCapture.h"
#include "ScratchFolder.h"

#include "Utils/AnsiText.h"
#include "Utils/FormatString.h"
#include "Utils/LanguageManager.h"
#include "Utils/WideText.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

namespace {

// The bytes of a literal that holds NULs, without its own terminator.
template <size_t N> std::string Bytes(const char (&szText)[N])
{
    return std::string(szText, N - 1);
}

// A full path as VLC writes it into a "file:///" URL: forward slashes, every byte but letters, digits and ":._-"
// percent-encoded.
std::string Percented(const std::string& strPath)
{
    std::string strUrl;
    for (const char c : strPath) {
        if (c == '\\')
            strUrl += '/';
        else if (std::isalnum(static_cast<unsigned char>(c)) || std::strchr(":._-", c))
            strUrl += c;
        else
            strUrl += FormatString("%%%02X", unsigned(static_cast<unsigned char>(c)));
    }
    return strUrl;
}

using Playlist = ScriptedDialog<CPlaylistDlg>;

class PlaylistDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        DeleteTestSettings();
        for (const char* szName : {"a.mp3", "b.ogg", "c.wav", "list.pls"}) folder.Write(szName, "x");
        // Every test's: a message box would wait for a click that never comes.
        CPlaylistDlg::SetNoticeShower([this](HWND, const std::string& strText) { Notices.push_back(strText); });
    }
    void TearDown() override
    {
        CPlaylistDlg::SetFileChooser(nullptr);
        CPlaylistDlg::SetNoticeShower(nullptr);
        EXPECT_EQ(std::vector<std::string>(), Notices) << "said to the user, and no check took it";
        DeleteTestSettings();
    }
    // Runs the dialog with the steps; the stored value afterwards.
    std::string Run(std::function<void(Playlist&)> Steps)
    {
        Playlist Dialog(std::move(Steps), kTestAppName);
        Dialog.Run();
        return ReadTestSetting("PlayList");
    }
    // Lets the next "Add..." choose this selection as the wide open-file dialog would: the buffer's text in UTF-8
    // with its NULs, the offset of the first name in bytes of it.
    static void Choose(const std::string& strBuffer, WORD nFileOffset)
    {
        const std::wstring strWide = WideFromUtf8(strBuffer);
        const WORD nWideOffset = WORD(WideFromUtf8(strBuffer.substr(0, nFileOffset)).size());
        CPlaylistDlg::SetFileChooser([strWide, nWideOffset](OPENFILENAMEW& Request) {
            EXPECT_EQ(
                    DWORD(OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_ALLOWMULTISELECT), Request.Flags);
            EXPECT_EQ(65535u, Request.nMaxFile);
            wmemcpy(Request.lpstrFile, strWide.data(), strWide.size());
            Request.nFileOffset = nWideOffset;
            return TRUE;
        });
    }
    static int ItemCount(Playlist& Dialog) { return int(Dialog.Send(IDC_PLAYLIST, LVM_GETITEMCOUNT)); }
    static std::string ItemText(Playlist& Dialog, int nItem)
    {
        char szText[MAX_PATH * 2] = {};
        LVITEMA Item = {};
        Item.pszText = szText;
        Item.cchTextMax = sizeof(szText);
        Dialog.Send(IDC_PLAYLIST, LVM_GETITEMTEXTA, nItem, reinterpret_cast<LPARAM>(&Item));
        return szText;
    }
    // For the looks at files that answer at once: far past what they take, never reached unless they hang.
    static constexpr DWORD kLongEnough = 60000;
    static void Select(Playlist& Dialog, int nItem)
    {
        LVITEMA Item = {};
        Item.stateMask = LVIS_SELECTED;
        Item.state = LVIS_SELECTED;
        Dialog.Send(IDC_PLAYLIST, LVM_SETITEMSTATE, nItem, reinterpret_cast<LPARAM>(&Item));
    }

    // What the dialog told the user, in order; TakeNotices takes them for a check.
    std::vector<std::string> TakeNotices()
    {
        std::vector<std::string> Taken;
        Taken.swap(Notices);
        return Taken;
    }

    TestSupport::ScratchFolder folder {"playlist-dialog"};
    std::vector<std::string> Notices;
};

TEST_F(PlaylistDialog, KeepsMissingFilesShownAsMissingAndDropsCommentsAndFolders)
{
    // A file that is not there now (an unplugged drive) stays in the list: OK used to store the list without it. A
    // folder is not a song, although it is there.
    WriteTestSetting("PlayList",
            folder.File("a.mp3") + "\n# a comment\n" + folder.File("gone.mp3") + "\n\n" + folder.Path() + "\n"
                    + folder.File("b.ogg") + "\n");
    int nItems = -1;
    std::string strShown;
    const std::string strStored = Run([&](Playlist& Dialog) {
        nItems = ItemCount(Dialog);
        EXPECT_TRUE(Dialog.WaitUntilLooked(kLongEnough));
        char szText[MAX_PATH * 2] = {};
        LVITEMA Item = {};
        Item.pszText = szText;
        Item.cchTextMax = sizeof(szText);
        Dialog.Send(IDC_PLAYLIST, LVM_GETITEMTEXTA, 1, reinterpret_cast<LPARAM>(&Item));
        strShown = szText;
        Dialog.Click(IDOK);
    });
    EXPECT_EQ(3, nItems);
    EXPECT_EQ(folder.File("gone.mp3") + " (missing)", strShown);
    EXPECT_EQ(folder.File("a.mp3") + "\n" + folder.File("gone.mp3") + "\n" + folder.File("b.ogg") + "\n", strStored);
    EXPECT_EQ(std::vector<std::string>({"Saved playlist: lines refused: 1; a folder is not a song."}), TakeNotices());
}

// The mark after a missing file's entry is the user's language's, in its letters whatever the system's code page.
TEST_F(PlaylistDialog, TheMissingMarkIsInTheUsersLanguage)
{
    WriteTestSetting("PlayList", folder.File("gone.mp3") + "\n");
    struct Case {
        const char* szLanguage;
        std::wstring strMark;
    };
    const Case Cases[] = {{"en", L" (missing)"}, {"de", L" (fehlt)"}, {"fr", L" (introuvable)"},
            {"ru", L" (\u0444\u0430\u0439\u043B \u043D\u0435 \u043D\u0430\u0439\u0434\u0435\u043D)"}};
    std::vector<std::wstring> Shown;
    Run([&](Playlist& Dialog) {
        EXPECT_TRUE(Dialog.WaitUntilLooked(kLongEnough));
        // The list asks for an entry's text each time it shows it: the language of the moment is the one shown.
        for (const Case& Case : Cases) {
            GetLanguageManager().SetLanguage(Case.szLanguage);
            wchar_t szText[MAX_PATH * 2] = {};
            LVITEMW Item = {};
            Item.pszText = szText;
            Item.cchTextMax = MAX_PATH * 2;
            Dialog.Send(IDC_PLAYLIST, LVM_GETITEMTEXTW, 0, reinterpret_cast<LPARAM>(&Item));
            Shown.push_back(szText);
        }
        GetLanguageManager().SetLanguage("en");
        Dialog.Click(IDOK);
    });
    ASSERT_EQ(4u, Shown.size());
    for (size_t i = 0; i < Shown.size(); ++i) {
        SCOPED_TRACE(Cases[i].szLanguage);
        EXPECT_EQ(WideFromUtf8(folder.File("gone.mp3")) + Cases[i].strMark, Shown[i]);
    }
}

// What the dialog looked at: nothing on a share, whose silence would freeze it for tens of seconds an entry.
std::vector<std::string>& ProbedPaths()
{
    static std::vector<std::string> probed;
    return probed;
}

bool RecordingProbe(const std::string& strPath)
{
    ProbedPaths().push_back(strPath);
    return false;
}

TEST_F(PlaylistDialog, AHugeListShowsItsFirstEntriesAndLooksAtNoShare)
{
    std::string strStored = "\\\\offline\\share\\first.ogg\n";
    for (int i = 1; i < 100000; ++i) strStored += "C:\\Music\\" + std::to_string(i) + ".ogg\n";
    WriteTestSetting("PlayList", strStored);
    ProbedPaths().clear();
    CPathList::SetProbe(&RecordingProbe);
    int nItems = -1;
    const std::string strSaved = Run([&](Playlist& Dialog) {
        nItems = ItemCount(Dialog);
        EXPECT_TRUE(Dialog.WaitUntilLooked(kLongEnough));
        Dialog.Click(IDOK);
    });
    CPathList::SetProbe(nullptr);
    EXPECT_EQ(int(kMaxPathListEntries), nItems);
    EXPECT_EQ(kMaxPathListEntries - 1, ProbedPaths().size()) << "every shown entry but the share's";
    EXPECT_EQ("C:\\Music\\1.ogg", ProbedPaths().front());
    // Compared whole but not printed whole: the texts are 1.5 MB.
    EXPECT_EQ(100000, std::count(strSaved.begin(), strSaved.end(), '\n'));
    EXPECT_TRUE(strStored == strSaved) << "OK stores the entries past those shown back unchanged";
}

// An ".m3u" is read no further than the room the list has left, and what it leaves out is said in one log line and
// in the dialog.
TEST_F(PlaylistDialog, AnM3uFillsTheRoomLeftAndSaysInOneLineWhatItLeftOut)
{
    std::string strStored;
    for (size_t i = 2; i < kMaxPathListEntries; ++i) strStored += "C:\\Music\\" + std::to_string(i) + ".ogg\n";
    WriteTestSetting("PlayList", strStored);
    folder.Write("mix.m3u", "#EXTM3U\r\nS:\\1.ogg\nS:\\2.ogg\nS:\\3.ogg\nS:\\4.ogg\nS:\\5.ogg\n");
    const std::string strM3u = folder.File("mix.m3u");
    CPathList::SetProbe([](const std::string& strPath) {
        ProbedPaths().push_back(strPath);
        return strPath.compare(0, 3, "S:\\") == 0;
    });
    TestSupport::LogCapture Log;
    int nItems = -1;
    Run([&](Playlist& Dialog) {
        EXPECT_TRUE(Dialog.WaitUntilLooked(kLongEnough));
        ProbedPaths().clear();
        Choose(strM3u + Bytes("\0\0"), WORD(folder.Path().size()));
        Dialog.Click(IDC_PLAYLIST_ADD);
        EXPECT_TRUE(Dialog.WaitUntilImported(kLongEnough));
        nItems = ItemCount(Dialog);
        EXPECT_TRUE(Dialog.WaitUntilLooked(kLongEnough));
        // The dialog says it too, once back in its loop.
        MSG Message;
        while (Notices.empty() && PeekMessageA(&Message, Dialog.GetHwnd(), 0, 0, PM_REMOVE)) DispatchMessageA(&Message);
        Dialog.Click(IDCANCEL);
    });
    CPathList::SetProbe(nullptr);
    EXPECT_EQ(std::vector<std::string>({"mix.m3u: entries left out: 3; a playlist holds 10000 at most."}),
            TakeNotices());
    EXPECT_EQ(int(kMaxPathListEntries), nItems);
    EXPECT_FALSE(ProbedPaths().empty());
    for (const std::string& strProbed : ProbedPaths())
        EXPECT_TRUE(strProbed.find("1.ogg") != std::string::npos || strProbed.find("2.ogg") != std::string::npos)
                << strProbed << ": past the room left, not looked at";
    EXPECT_EQ(1u, Log.Count("left out"));
    EXPECT_TRUE(Log.Contains("Playlist " + strM3u + ": 3 entries past the first 2 left out")) << Log.Messages();
}

// A list file past what a full list takes is read up to it: its first songs are taken, and the dialog says the cut.
TEST_F(PlaylistDialog, AListPastTheReadBoundIsTakenUpToItAndTheCutSaid)
{
    const std::string strHead = "b.ogg\n#";
    folder.Write("huge.m3u", strHead + std::string(kMaxListFileBytes, 'x') + "\nc.wav\n");
    const std::string strStored = Run([&](Playlist& Dialog) {
        Choose(folder.File("huge.m3u") + Bytes("\0\0"), WORD(folder.Path().size()));
        Dialog.Click(IDC_PLAYLIST_ADD);
        EXPECT_TRUE(Dialog.WaitUntilImported(kLongEnough));
        Dialog.Click(IDOK);
    });
    EXPECT_EQ(folder.File("b.ogg") + "\n", strStored);
    EXPECT_EQ(std::vector<std::string>({"huge.m3u: only its first 16 MB were read."}), TakeNotices());
}

TEST_F(PlaylistDialog, OkOnAnEmptyListStoresTheEmptyText)
{
    EXPECT_EQ("", Run([](Playlist& Dialog) { Dialog.Click(IDOK); }));
    EXPECT_TRUE(TestSettingExists("PlayList"));
}

TEST_F(PlaylistDialog, AddsSeveralChosenFilesWithTheirFolder)
{
    std::string strFolder = folder.Path();
    strFolder.pop_back();
    Choose(strFolder + Bytes("\0a.mp3\0c.wav\0a.mp3\0\0"), WORD(strFolder.size() + 1));
    const std::string strStored = Run([](Playlist& Dialog) {
        Dialog.Click(IDC_PLAYLIST_ADD);
        Dialog.Click(IDOK);
    });
    EXPECT_EQ(folder.File("a.mp3") + "\n" + folder.File("c.wav") + "\n" + folder.File("a.mp3") + "\n", strStored);
}

// An ".m3u"'s lines are taken as written, a relative one beside the list, and one whose file is not there is kept and
// shown as missing, as a stored entry is.
TEST_F(PlaylistDialog, ExpandsM3uPlaylistsInAnyCase)
{
    folder.Write("mix.M3U", "#EXTM3U\r\nb.ogg\nmissing.mp3\n" + folder.File("c.wav") + "\n");
    const std::string strM3u = folder.File("mix.M3U");
    std::vector<std::string> Shown;
    const std::string strStored = Run([&](Playlist& Dialog) {
        Choose(strM3u + Bytes("\0\0"), WORD(folder.Path().size()));
        Dialog.Click(IDC_PLAYLIST_ADD);
        EXPECT_TRUE(Dialog.WaitUntilLooked(kLongEnough));
        for (int i = 0; i < ItemCount(Dialog); ++i) Shown.push_back(ItemText(Dialog, i));
        Dialog.Click(IDOK);
    });
    EXPECT_EQ(std::vector<std::string>(
                      {folder.File("b.ogg"), folder.File("missing.mp3") + " (missing)", folder.File("c.wav")}),
            Shown);
    EXPECT_EQ(folder.File("b.ogg") + "\n" + folder.File("missing.mp3") + "\n" + folder.File("c.wav") + "\n", strStored);
}

// Every kind of list the chooser offers, in every form the user's tools save it, and lists that give nothing: the
// list's songs are taken exactly, the song chosen after it is stored behind them, the next OK keeps both, and no line
// that no file name can be is ever stored; what a list refused is said.
TEST_F(PlaylistDialog, EveryListKindGivesItsSongsAndTheSongChosenAfterItIsKept)
{
    const std::wstring strText = L"#EXTM3U\r\n\u00E9t\u00E9.mp3\r\nZo\u00EB\U0001D518.ogg\r\n";
    const std::string strEte = folder.File(Utf8FromWide(L"\u00E9t\u00E9.mp3"));
    const std::string strZoe = folder.File(Utf8FromWide(L"Zo\u00EB\U0001D518.ogg"));
    struct Case {
        std::string strWhat, strName, strBytes;
        std::vector<std::string> Songs;
        std::string strNotice;
    };
    std::vector<Case> Cases;
    for (const TestSupport::ListFileForm& Form : TestSupport::ListFileForms(strText, "list"))
        Cases.push_back({Form.what, Form.name, Form.bytes, {strEte, strZoe}, ""});
    const std::string strCodePage = ExactAnsi(L"caf\u00E9.mp3");
    ASSERT_EQ(8u, strCodePage.size()) << "the test wants a code page that holds \u00E9 in one byte";
    Cases.push_back({"UTF-8 lines and a code-page line", "mixed.m3u",
            "\xC3\xA9t\xC3\xA9.mp3\r\n" + strCodePage + "\r\nZo\xC3\xAB\xF0\x9D\x94\x98.ogg\r\n",
            {strEte, folder.File("caf\xC3\xA9.mp3"), strZoe}, ""});
    Cases.push_back({"a .pls with a gap and a false NumberOfEntries", "radio.pls",
            "[playlist]\r\nNumberOfEntries=1\r\nFile9=Zo\xC3\xAB\xF0\x9D\x94\x98.ogg\r\nTitle9=Zo\r\n"
            "File2=\xC3\xA9t\xC3\xA9.mp3\r\nVersion=2\r\n",
            {strEte, strZoe}, ""});
    Cases.push_back(
            {"a list with a NUL in a line", "stray-nul.m3u", std::string("\xC3\xA9t\xC3\xA9.mp3\r\nb\0.mp3\r\n", 19),
                    {strEte}, "stray-nul.m3u: lines refused: 1; no file name holds a control character."});
    std::string strNoise;
    for (int i = 0; i < 256; ++i) strNoise += char(i);
    Cases.push_back({"a list of no text at all", "noise.m3u", strNoise, {},
            "noise.m3u: lines refused: 3; no file name holds a control character.\n"
            "noise.m3u: no songs were found in it."});
    Cases.push_back({"a list that is not there", "gone.m3u", "", {}, "gone.m3u could not be read and was not added."});
    // Lines ended by CR alone (iTunes' "Export Playlist...", a Mac), with its header and without.
    const std::wstring strCrText = L"#EXTM3U\r#EXTINF:6,plain\r\u00E9t\u00E9.mp3\rZo\u00EB\U0001D518.ogg\r";
    Cases.push_back({"CR line ends, UTF-8", "itunes.m3u", Utf8FromWide(strCrText), {strEte, strZoe}, ""});
    Cases.push_back({"CR line ends, UTF-16LE with its mark", "itunes-unicode.m3u",
            "\xFF\xFE" + TestSupport::Utf16Bytes(strCrText, true), {strEte, strZoe}, ""});
    Cases.push_back({"CR line ends, no header", "bare-cr.m3u", "\xC3\xA9t\xC3\xA9.mp3\rZo\xC3\xAB\xF0\x9D\x94\x98.ogg",
            {strEte, strZoe}, ""});
    Cases.push_back({"VLC's list of file: URLs", "vlc.m3u",
            "#EXTM3U\n#EXTINF:6,plain\nfile:///" + Percented(strEte) + "\n#EXTINF:-1,zoe\nfile:///" + Percented(strZoe)
                    + "\n",
            {strEte, strZoe}, ""});
    Cases.push_back({"VLC's URLs of roots and a folder, a song's with its start time", "folders.m3u",
            "file:///\r\nfile://localhost/C:/\r\nsub/\r\nfile:///" + Percented(strEte) + "?x=1#t=10\r\n", {strEte},
            "folders.m3u: lines refused: 3; a folder is not a song."});
    // An existing folder named as a list names a song, without its slash (in full, and beside the list), is no song
    // however it is written, in either form of list.
    ASSERT_TRUE(CreateDirectoryA(folder.File("music").c_str(), nullptr));
    Cases.push_back({"a .pls naming an existing folder with its slash and without", "folders.pls",
            "[playlist]\r\nFile1=music\r\nFile2=" + folder.File("music")
                    + "\r\nFile3=music\\\r\nFile4=\xC3\xA9t\xC3\xA9.mp3\r\n",
            {strEte}, "folders.pls: lines refused: 3; a folder is not a song."});
    Cases.push_back({"a .m3u8 naming an existing folder with its slash and without", "folders.m3u8",
            "music\n" + folder.File("music") + "\nmusic/\n\xC3\xA9t\xC3\xA9.mp3\n", {strEte},
            "folders.m3u8: lines refused: 3; a folder is not a song."});
    Cases.push_back({"NEL, U+2028 and U+2029 line ends, UTF-8", "unicode-ends.m3u8",
            "#EXTM3U\xC2\x85\xC3\xA9t\xC3\xA9.mp3\xE2\x80\xA8Zo\xC3\xAB\xF0\x9D\x94\x98.ogg\xE2\x80\xA9",
            {strEte, strZoe}, ""});
    Cases.push_back({"a .pls of radio streams and a song", "radio-streams.pls",
            "[playlist]\nFile1=http://radio.invalid:8000/stream\nFile2=\xC3\xA9t\xC3\xA9.mp3\nFile3=mms://radio.invalid/a\n",
            {strEte}, "radio-streams.pls: internet streams: 2; the player does not play them."});
    Cases.push_back({"a list naming itself, another list and a song", "self.m3u", "self.m3u\nother.PLS\n\xC3\xA9t\xC3\xA9.mp3\n",
            {strEte}, "self.m3u: lines refused: 2; a playlist inside a playlist is not read."});
    Cases.push_back({"another player's test list, indented", "indented.m3u",
            "#EXTM3U\n\t#EXTINF:6,tab\n  #EXTINF:7,spaces\n  \xC3\xA9t\xC3\xA9.mp3  \n\tZo\xC3\xAB\xF0\x9D\x94\x98.ogg\t\n",
            {strEte, strZoe}, ""});
    Cases.push_back({"an empty list", "empty.m3u", "", {}, "empty.m3u: no songs were found in it."});
    Cases.push_back({"a list of comments", "comments.m3u8", "#EXTM3U\r\n#EXTINF:6,plain\r\n", {},
            "comments.m3u8: no songs were found in it."});
    for (const Case& Case : Cases) {
        SCOPED_TRACE(Case.strWhat);
        DeleteTestSettings();
        if (Case.strName != "gone.m3u") {
            ASSERT_TRUE(folder.Write(Case.strName, Case.strBytes));
        }
        const std::string strStored = Run([&](Playlist& Dialog) {
            Choose(folder.File(Case.strName) + Bytes("\0\0"), WORD(folder.Path().size()));
            Dialog.Click(IDC_PLAYLIST_ADD);
            Choose(folder.File("a.mp3") + Bytes("\0\0"), WORD(folder.Path().size()));
            Dialog.Click(IDC_PLAYLIST_ADD);
            EXPECT_TRUE(Dialog.WaitUntilImported(kLongEnough));
            Dialog.Click(IDOK);
        });
        std::string strExpected;
        for (const std::string& strSong : Case.Songs) strExpected += strSong + "\n";
        strExpected += folder.File("a.mp3") + "\n";
        EXPECT_EQ(strExpected, strStored);
        EXPECT_EQ(Case.strNotice.empty() ? std::vector<std::string>() : std::vector<std::string>({Case.strNotice}),
                TakeNotices());
        EXPECT_EQ(strExpected, Run([](Playlist& Dialog) { Dialog.Click(IDOK); })) << "the next OK keeps the list";
    }
}

// A value another program stored with NULs in its lines (or this one, before it read "Unicode" lists): each such line
// is refused by name and said, the lines after it are shown, and OK stores them without it.
TEST_F(PlaylistDialog, AStoredLineHoldingANulIsRefusedAndTheLinesAfterItKept)
{
    // "C:\b" as a "Unicode" list's line read in the code page: its mark as "ÿþ", a NUL after each letter.
    const std::string strBroken = "\xC3\xBF\xC3\xBE" + std::string("C\0:\0\\\0b\0", 8);
    WriteTestSetting("PlayList", folder.File("a.mp3") + "\n" + strBroken + "\n" + folder.File("b.ogg") + "\n");
    ASSERT_EQ('\0', ReadTestSetting("PlayList")[folder.File("a.mp3").size() + 6]) << "the NUL is stored";
    TestSupport::LogCapture Log;
    int nItems = -1;
    const std::string strStored = Run([&](Playlist& Dialog) {
        nItems = ItemCount(Dialog);
        Dialog.Click(IDOK);
    });
    EXPECT_EQ(2, nItems);
    EXPECT_EQ(folder.File("a.mp3") + "\n" + folder.File("b.ogg") + "\n", strStored);
    EXPECT_EQ(
            std::vector<std::string>({"Saved playlist: lines refused: 1; no file name holds a control character."}),
            TakeNotices());
    EXPECT_TRUE(
            Log.Contains("Playlist setting: \"\xC3\xBF\xC3\xBE" + std::string("C\\x00:\\x00\\\\x00b\\x00\" refused")))
            << Log.Messages();
}

// A saved list whose every file answers a minute late (a sleeping NAS, a share that went away): the dialog shows its
// entries at once and answers while they are looked at, and an imported list is read off its thread, its songs on
// shares not looked at (those on local disks are, for folders, by the same read). OK and Cancel do not wait for the
// looks.
TEST_F(PlaylistDialog, SlowEntriesAreLookedAtOffTheDialogsThread)
{
    std::string strStored;
    for (int i = 1; i <= 100; ++i) strStored += "C:\\Slow\\" + std::to_string(i) + ".ogg\n";
    WriteTestSetting("PlayList", strStored);
    folder.Write("slow.m3u", "S:\\1.ogg\n\\\\nas\\music\\2.ogg\n");
    const std::string strM3u = folder.File("slow.m3u");
    std::string strSaved;
    {
        TestSupport::FileSystemStandIn Hanging(true);
        Hanging.AddRemoteDrive('S');
        int nItems = -1;
        bool bLookedAtAll = true;
        LRESULT nAnswered = 0;
        strSaved = Run([&](Playlist& Dialog) {
            nItems = ItemCount(Dialog);
            Choose(strM3u + Bytes("\0\0"), WORD(folder.Path().size()));
            Dialog.Click(IDC_PLAYLIST_ADD);
            // The window answers while the looks hang.
            DWORD_PTR nResult = 0;
            nAnswered = SendMessageTimeoutA(Dialog.GetHwnd(), WM_NULL, 0, 0, SMTO_BLOCK, 1000, &nResult);
            // The list is read on a thread of its own, which no look holds.
            EXPECT_TRUE(Dialog.WaitUntilImported(kLongEnough));
            bLookedAtAll = Dialog.WaitUntilLooked(0);
            Dialog.Click(IDOK);
        });
        EXPECT_EQ(100, nItems);
        EXPECT_NE(0, nAnswered);
        EXPECT_FALSE(bLookedAtAll) << "the stand-in holds every look";
        EXPECT_EQ(std::vector<std::string>(), TestSupport::FileSystemStandIn::AskedOnDrawingThread());
    }
    EXPECT_EQ(strStored + "S:\\1.ogg\n\\\\nas\\music\\2.ogg\n", strSaved);
}

// From the click that opens the dialog to its first answer, whatever the saved list holds.
constexpr DWORD kAnswersWithinMs = 1000;

// The cap's worth of saved entries, none of whose files is there (a mark for each): the dialog answers within a
// second of the click, and every entry is shown and marked.
TEST_F(PlaylistDialog, AFullSavedListAnswersWithinASecondOfTheClick)
{
    std::string strStored;
    for (size_t i = 0; i < kMaxPathListEntries; ++i) strStored += folder.File("gone " + std::to_string(i) + ".ogg") + "\n";
    WriteTestSetting("PlayList", strStored);
    DWORD nAnsweredMs = 0;
    int nItems = -1;
    std::vector<std::string> Shown;
    const DWORD nClick = GetTickCount();
    const std::string strSaved = Run([&](Playlist& Dialog) {
        nAnsweredMs = GetTickCount() - nClick;
        nItems = ItemCount(Dialog);
        EXPECT_TRUE(Dialog.WaitUntilLooked(kLongEnough));
        for (int nItem : {0, nItems / 2, nItems - 1}) Shown.push_back(ItemText(Dialog, nItem));
        Dialog.Click(IDOK);
    });
    EXPECT_LE(nAnsweredMs, kAnswersWithinMs);
    EXPECT_EQ(int(kMaxPathListEntries), nItems);
    EXPECT_EQ(std::vector<std::string>({folder.File("gone 0.ogg (missing)"), folder.File("gone 5000.ogg (missing)"),
                      folder.File("gone 9999.ogg (missing)")}),
            Shown);
    EXPECT_TRUE(strStored == strSaved) << "OK stores the list unchanged";
}

// An imported list on a drive that answers late: the click returns and the dialog answers while the read waits, what
// was chosen after the list waits behind it, and the lines arrive in order, a relative one beside the list, once the
// drive answers.
TEST_F(PlaylistDialog, AListWhoseReadsAnswerLateIsReadOffTheDialogsThread)
{
    folder.Write("late.m3u", "#EXTM3U\r\nb.ogg\nS:\\1.ogg\n");
    WriteTestSetting("PlayList", folder.File("c.wav") + "\n");
    int nWhileLate = -1, nLateReads = -1, nOnDialogsThread = -1;
    bool bReadWhileLate = true;
    std::vector<std::string> Shown;
    const std::string strSaved = Run([&](Playlist& Dialog) {
        TestSupport::LateFolderStandIn Drive(folder.Path(), {"late.m3u"});
        Choose(folder.File("late.m3u") + Bytes("\0\0"), WORD(folder.Path().size()));
        Dialog.Click(IDC_PLAYLIST_ADD);
        Choose(folder.File("a.mp3") + Bytes("\0\0"), WORD(folder.Path().size()));
        Dialog.Click(IDC_PLAYLIST_ADD);
        bReadWhileLate = Dialog.WaitUntilImported(0);
        nWhileLate = ItemCount(Dialog);
        nOnDialogsThread = Drive.LateReadsOnDrawingThread();
        Drive.Answer();
        EXPECT_TRUE(Dialog.WaitUntilImported(kLongEnough));
        nLateReads = Drive.LateReadsBegun();
        for (int i = 0; i < ItemCount(Dialog); ++i) Shown.push_back(ItemText(Dialog, i));
        Dialog.Click(IDOK);
    });
    EXPECT_EQ(0, nOnDialogsThread);
    EXPECT_FALSE(bReadWhileLate);
    EXPECT_EQ(1, nWhileLate) << "the stored entry alone";
    EXPECT_EQ(1, nLateReads);
    EXPECT_EQ(std::vector<std::string>({folder.File("c.wav"), folder.File("b.ogg"), "S:\\1.ogg", folder.File("a.mp3")}),
            Shown);
    EXPECT_EQ(folder.File("c.wav") + "\n" + folder.File("b.ogg") + "\nS:\\1.ogg\n" + folder.File("a.mp3") + "\n",
            strSaved);
}

// OK while an imported list's read is held: the dialog waits, saying so with OK disabled (the list's name as it is,
// whatever the language's code page), and once the drive answers it stores the stored entry, the list's lines and the
// song chosen after the list, in the order they were chosen.
TEST_F(PlaylistDialog, OkDuringALateImportWaitsAndKeepsTheListAndTheLaterChoicesInOrder)
{
    const std::string strName = "l\xC3\xA4te.m3u";
    const std::string strAnsiName = ExactAnsi(WideFromUtf8(strName));
    ASSERT_FALSE(strAnsiName.empty()) << "the test wants a code page that holds \u00E4";
    folder.Write(strAnsiName, "b.ogg\nS:\\1.ogg\n");
    WriteTestSetting("PlayList", folder.File("c.wav") + "\n");
    TestSupport::LateFolderStandIn Drive(folder.Path(), {strAnsiName});
    std::string strLine;
    bool bOkEnabled = true;
    const std::string strSaved = Run([&](Playlist& Dialog) {
        Choose(folder.File(strName) + Bytes("\0\0"), WORD(folder.Path().size()));
        Dialog.Click(IDC_PLAYLIST_ADD);
        Choose(folder.File("a.mp3") + Bytes("\0\0"), WORD(folder.Path().size()));
        Dialog.Click(IDC_PLAYLIST_ADD);
        EXPECT_TRUE(Drive.WaitForLateReads(1, kLongEnough)) << "the read began before OK";
        Dialog.Click(IDOK);
        wchar_t szLine[256] = {};
        GetWindowTextW(Dialog.GetItem(IDC_PLAYLIST_STATUS), szLine, 256);
        strLine = Utf8FromWide(szLine);
        bOkEnabled = Dialog.Enabled(IDOK);
        // The drive wakes: the read's answer reaches the waiting dialog, which then saves and ends.
        Drive.Answer();
    });
    EXPECT_EQ("Reading " + strName + "...", strLine);
    EXPECT_FALSE(bOkEnabled);
    EXPECT_EQ(folder.File("c.wav") + "\n" + folder.File("b.ogg") + "\nS:\\1.ogg\n" + folder.File("a.mp3") + "\n",
            strSaved);
}

// A list still unread when OK's wait is over is left out and named to the user; the song chosen after it is kept, and
// the lines read after the dialog went touch nothing.
TEST_F(PlaylistDialog, AListUnreadWhenOksWaitIsOverIsNamedAndTheLaterChoicesKept)
{
    folder.Write("late.m3u", "b.ogg\n");
    WriteTestSetting("PlayList", folder.File("c.wav") + "\n");
    TestSupport::LogCapture Log;
    std::string strSaved;
    {
        TestSupport::LateFolderStandIn Drive(folder.Path(), {"late.m3u"});
        strSaved = Run([&](Playlist& Dialog) {
            Choose(folder.File("late.m3u") + Bytes("\0\0"), WORD(folder.Path().size()));
            Dialog.Click(IDC_PLAYLIST_ADD);
            Choose(folder.File("a.mp3") + Bytes("\0\0"), WORD(folder.Path().size()));
            Dialog.Click(IDC_PLAYLIST_ADD);
            EXPECT_TRUE(Drive.WaitForLateReads(1, kLongEnough)) << "the read began before the dialog went";
            Dialog.Click(IDOK);
            SendMessageA(Dialog.GetHwnd(), WM_TIMER, CPlaylistDlg::kImportWaitTimer, 0);
        });
        Drive.Answer();
        EXPECT_TRUE(Drive.WaitForAnswers(1, kLongEnough)) << "the read ended after the dialog went";
    }
    EXPECT_EQ(folder.File("c.wav") + "\n" + folder.File("a.mp3") + "\n", strSaved);
    EXPECT_EQ(std::vector<std::string>(
                      {"These playlists could not be read in time and were not added:\n" + folder.File("late.m3u")}),
            TakeNotices());
    // A dialog opened after it shows the stored list alone.
    int nItems = -1;
    Run([&](Playlist& Dialog) {
        nItems = ItemCount(Dialog);
        Dialog.Click(IDCANCEL);
    });
    EXPECT_EQ(2, nItems);
    EXPECT_EQ(0u, Log.Count("late.m3u")) << Log.Messages();
}

// The bound on OK's wait for a list still being read, as docs/playlists.md gives it: the dialog's timer takes this
// constant, so a change of it shows here.
TEST(PlaylistDialogBounds, OksWaitForAListStillBeingReadIsFifteenSeconds)
{
    EXPECT_EQ(15000u, CPlaylistDlg::kImportWaitMs);
}

// Cancel while OK waits drops the list and the song chosen after it.
TEST_F(PlaylistDialog, CancelDuringOksWaitKeepsTheStoredValue)
{
    folder.Write("late.m3u", "b.ogg\n");
    WriteTestSetting("PlayList", folder.File("c.wav") + "\n");
    TestSupport::LateFolderStandIn Drive(folder.Path(), {"late.m3u"});
    const std::string strSaved = Run([&](Playlist& Dialog) {
        Choose(folder.File("late.m3u") + Bytes("\0\0"), WORD(folder.Path().size()));
        Dialog.Click(IDC_PLAYLIST_ADD);
        Choose(folder.File("a.mp3") + Bytes("\0\0"), WORD(folder.Path().size()));
        Dialog.Click(IDC_PLAYLIST_ADD);
        Dialog.Click(IDOK);
        Dialog.Click(IDCANCEL);
    });
    Drive.Answer();
    EXPECT_EQ(folder.File("c.wav") + "\n", strSaved);
}

// A dialog never shown has no thread to read on: a list is read at once, and what comes after it is taken behind it.
TEST_F(PlaylistDialog, AddFileOnADialogNeverShownTakesTheListAndWhatFollows)
{
    folder.Write("list.m3u", "b.ogg\nc.wav\n");
    CPlaylistDlg Dialog(kTestAppName);
    Dialog.AddFile(folder.File("list.m3u"));
    Dialog.AddFile(folder.File("a.mp3"));
    std::vector<std::string> Paths;
    for (size_t i = 0; i < Dialog.Paths().GetCount(); ++i) Paths.push_back(Dialog.Paths().GetAt(i));
    EXPECT_EQ(std::vector<std::string>({folder.File("b.ogg"), folder.File("c.wav"), folder.File("a.mp3")}), Paths);
}

TEST_F(PlaylistDialog, RemovesExactlyTheSelectedEntries)
{
    WriteTestSetting("PlayList",
            folder.File("a.mp3") + "\n" + folder.File("b.ogg") + "\n" + folder.File("c.wav") + "\n"
                    + folder.File("list.pls") + "\n");
    const std::string strStored = Run([](Playlist& Dialog) {
        Dialog.Click(IDC_PLAYLIST_REMOVE); // nothing selected: nothing happens
        Select(Dialog, 0);
        Select(Dialog, 2);
        Dialog.Click(IDC_PLAYLIST_REMOVE);
        Dialog.Click(IDOK);
    });
    EXPECT_EQ(folder.File("b.ogg") + "\n" + folder.File("list.pls") + "\n", strStored);
}

// Two settings windows open at once over one stored list (the Start menu's "Settings" and Windows' "Settings..."):
// the second OK keeps what the first one stored, and its own removals hold.
TEST_F(PlaylistDialog, TwoDialogsAtOnceKeepEachOthersSongs)
{
    const std::string strPlain = folder.File("plain.wav"), strFirst = folder.File("\xc3\xa9t\xc3\xa9.wav"),
                      strSecond = folder.File("\xe6\xad\x8c\xe6\x9b\xb2.wav");
    struct Case {
        const char* szName;
        bool bSecondAdds;
        bool bSecondRemovesPlain;
        std::string strStored;
    } const Cases[] = {
            {"both add", true, false, strPlain + "\n" + strFirst + "\n" + strSecond + "\n"},
            {"the second only presses OK", false, false, strPlain + "\n" + strFirst + "\n"},
            {"the second removes an entry it had", false, true, strFirst + "\n"},
    };
    for (const Case& Row : Cases) {
        SCOPED_TRACE(Row.szName);
        WriteTestSetting("PlayList", strPlain + "\n");
        const TestSupport::LogCapture Log;
        const std::string strStored = Run([&](Playlist& First) {
            Playlist Second(
                    [&](Playlist& Second) {
                        Choose(strFirst + Bytes("\0\0"), WORD(folder.Path().size()));
                        First.Click(IDC_PLAYLIST_ADD);
                        First.Click(IDOK);
                        if (Row.bSecondAdds) {
                            Choose(strSecond + Bytes("\0\0"), WORD(folder.Path().size()));
                            Second.Click(IDC_PLAYLIST_ADD);
                        }
                        if (Row.bSecondRemovesPlain) {
                            Select(Second, 0);
                            Second.Click(IDC_PLAYLIST_REMOVE);
                        }
                        Second.Click(IDOK);
                    },
                    kTestAppName);
            Second.Run();
        });
        EXPECT_EQ(Row.strStored, strStored);
        EXPECT_EQ(Row.bSecondAdds || Row.bSecondRemovesPlain, Log.Contains("another settings window")) << Log.Text();
    }
}

// The list view holds no text of its own: typing finds the entry that starts with what was typed, in any case.
TEST_F(PlaylistDialog, TypingFindsTheEntryThatStartsWithIt)
{
    WriteTestSetting("PlayList", "C:\\Music\\Alder.ogg\nD:\\Birch.ogg\nd:\\beech.ogg\n");
    std::vector<int> Found;
    Run([&](Playlist& Dialog) {
        for (const char* szTyped : {"d:\\b", "D:\\BE", "c:", "E:"}) {
            LVFINDINFOA Find = {};
            Find.flags = LVFI_STRING | LVFI_PARTIAL;
            Find.psz = szTyped;
            Found.push_back(int(Dialog.Send(IDC_PLAYLIST, LVM_FINDITEMA, WPARAM(-1), reinterpret_cast<LPARAM>(&Find))));
        }
        Dialog.Click(IDCANCEL);
    });
    EXPECT_EQ(std::vector<int>({1, 2, 0, -1}), Found);
}

TEST_F(PlaylistDialog, CancelAndCloseKeepTheStoredValue)
{
    const std::string strBefore = folder.File("a.mp3") + "\n";
    WriteTestSetting("PlayList", strBefore);
    Choose(folder.File("b.ogg") + Bytes("\0\0"), WORD(folder.Path().size()));
    EXPECT_EQ(strBefore, Run([](Playlist& Dialog) {
        Dialog.Click(IDC_PLAYLIST_ADD);
        Dialog.Click(IDCANCEL);
    }));
    EXPECT_EQ(strBefore, Run([](Playlist& Dialog) {
        Select(Dialog, 0);
        Dialog.Click(IDC_PLAYLIST_REMOVE);
        SendMessageA(Dialog.GetHwnd(), WM_CLOSE, 0, 0);
    }));
}

TEST_F(PlaylistDialog, ACancelledChoiceChangesNothing)
{
    CPlaylistDlg::SetFileChooser([](OPENFILENAMEW&) { return FALSE; });
    EXPECT_EQ("", Run([](Playlist& Dialog) {
        Dialog.Click(IDC_PLAYLIST_ADD);
        Dialog.Click(IDOK);
    }));
}

} // namespace
