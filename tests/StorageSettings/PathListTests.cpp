#include "LogCapture.h"
#include "TestFolder.h"

#include "Utils/NetworkPath.h"
#include "Utils/PathList.h"
#include "Utils/StartDeadline.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <functional>
#include <map>
#include <string>

namespace {

std::vector<std::string> Paths(const CPathList& List)
{
    std::vector<std::string> Result;
    for (size_t i = 0; i < List.GetCount(); ++i) Result.push_back(List.GetAt(i));
    return Result;
}

class PathList : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_strSong = m_Folder.WriteFile("song.ogg", "x");
        m_strOther = m_Folder.WriteFile("other.ogg", "x");
        m_strMusicFolder = m_Folder.MakeFolder("music");
    }

    CTestFolder m_Folder;
    std::string m_strSong, m_strOther, m_strMusicFolder;
};

TEST_F(PathList, ParseTakesExistingPathsAndSkipsCommentsEmptyLinesAndMissingFiles)
{
    CPathList List;
    const std::string strText = m_strSong + "\n#" + m_strOther + "\n\n" + m_Folder.Path() + "missing.ogg\n"
            + m_strMusicFolder + "\n" + m_strOther + "\r\n" + m_strOther;
    EXPECT_TRUE(List.Parse(strText, ""));
    // A folder counts; the last line needs no line break.
    EXPECT_EQ(Paths(List), (std::vector<std::string> {m_strSong, m_strMusicFolder, m_strOther, m_strOther}));
}

TEST_F(PathList, LinesEndingInCarriageReturnAndLineFeedKeepEveryEntry)
{
    // Text saved on Windows: the carriage return is no part of the path, whichever reader takes the text.
    const std::string strText = "#EXTM3U\r\n" + m_strSong + "\r\n" + m_strOther + "\r\n\r\nF:\\Unplugged\\gone.ogg\r\n"
            + m_strMusicFolder + "\r";
    CPathList List;
    EXPECT_TRUE(List.Parse(strText, ""));
    EXPECT_EQ(Paths(List), (std::vector<std::string> {m_strSong, m_strOther, m_strMusicFolder}));
    EXPECT_EQ(List.GetMissing(), (std::vector<std::string> {"F:\\Unplugged\\gone.ogg"}));

    CPathList All;
    All.ParseAll(strText);
    EXPECT_EQ(Paths(All), (std::vector<std::string> {m_strSong, m_strOther, "F:\\Unplugged\\gone.ogg", m_strMusicFolder}));

    CPathList Loaded;
    EXPECT_TRUE(Loaded.Load(m_Folder.WriteFile("windows.m3u", strText).c_str()));
    EXPECT_EQ(Paths(Loaded), Paths(List));
}

TEST_F(PathList, ParseTriesTheBaseFolderFirstThenThePathAsWritten)
{
    CPathList List;
    EXPECT_TRUE(List.Parse("song.ogg\n" + m_strOther + "\nnowhere.ogg\n", m_Folder.Path()));
    EXPECT_EQ(Paths(List), (std::vector<std::string> {m_strSong, m_strOther}));

    // Parsing adds to the list, and the result tells whether it holds anything.
    EXPECT_TRUE(List.Parse("nowhere.ogg\n", m_Folder.Path()));
    EXPECT_EQ(List.GetCount(), 2u);
    CPathList Empty;
    EXPECT_FALSE(Empty.Parse("nowhere.ogg\n#comment\n\n", m_Folder.Path()));
}

TEST_F(PathList, LoadFindsRelativeEntriesBesideTheListFile)
{
    CTestFolder Elsewhere;
    Elsewhere.WriteFile("only-here.ogg", "x");
    const std::string strList = m_Folder.WriteFile(
            "mix.m3u", "#EXTM3U\r\nsong.ogg\r\nonly-here.ogg\r\n" + m_strOther + "\r\ngone.ogg\r\n");

    CCurrentFolderScope Cwd(Elsewhere.Path());
    CPathList List;
    EXPECT_TRUE(List.Load(strList.c_str()));
    // Text-mode reading drops the carriage returns.
    EXPECT_EQ(Paths(List), (std::vector<std::string> {m_strSong, "only-here.ogg", m_strOther}));

}

TEST_F(PathList, AListFileThatIsNotThereIsNamedInTheLog)
{
    TestSupport::LogCapture Log;
    const std::string strMissing = m_Folder / "missing.m3u";
    CPathList Missing;
    EXPECT_FALSE(Missing.Load(strMissing.c_str()));
    EXPECT_EQ(Missing.GetCount(), 0u);
    EXPECT_TRUE(Log.Contains("Playlist file \"" + strMissing + "\" is not there or cannot be read")) << Log.Messages();

    // What the list held stays, and the answer still says so.
    CPathList Kept;
    Kept.Add(m_strSong);
    EXPECT_TRUE(Kept.Load(strMissing.c_str()));
    EXPECT_EQ(Paths(Kept), (std::vector<std::string> {m_strSong}));
}

// A list file past what a full list takes is read up to it: the line it cuts is no entry, and the rest counts as one
// entry left out, with one log line.
TEST_F(PathList, AListFilePastTheReadBoundIsReadUpToItsLastWholeLine)
{
    const std::string strHead = "song.ogg\n#";
    // The bound falls on the "C" of a third line.
    const std::string strList = m_Folder.WriteFile("big.m3u",
            strHead + std::string(kMaxListFileBytes - strHead.size() - 2, 'x') + "\nC:\\cut.ogg\nother.ogg\n");
    TestSupport::LogCapture Log;
    CPathList List;
    List.LoadAsWritten(strList.c_str());
    EXPECT_EQ(Paths(List), (std::vector<std::string> {m_strSong}));
    EXPECT_EQ(1u, List.GetOverCap());
    EXPECT_EQ(1u, Log.Count("only its first 16 MB read")) << Log.Messages();
}

TEST_F(PathList, AnOverlongLineIsOneMissingEntryAndTheListGoesOn)
{
    // A line over 2,022 characters used to end the import without a word.
    const std::string strList = m_Folder.WriteFile("long.m3u", "song.ogg\n" + std::string(2100, 'x') + "\nother.ogg\n");
    CPathList List;
    EXPECT_TRUE(List.Load(strList.c_str()));
    EXPECT_EQ(Paths(List), (std::vector<std::string> {m_strSong, m_strOther}));
    EXPECT_EQ(List.GetMissing(), (std::vector<std::string> {std::string(2100, 'x')}));
}

TEST_F(PathList, DeviceNamesAreNoFilesOfAList)
{
    // Windows says "CON" and "NUL.ogg" exist in every folder; as tracks they would read the console or nothing.
    CPathList List;
    EXPECT_TRUE(List.Parse("CON\nNUL.ogg\nnul\nCOM1.wav\nLPT9\nAux.mp3\nsong.ogg\n", m_Folder.Path()));
    EXPECT_EQ(Paths(List), (std::vector<std::string> {m_strSong}));
    EXPECT_EQ(List.GetMissing(), (std::vector<std::string> {"CON", "NUL.ogg", "nul", "COM1.wav", "LPT9", "Aux.mp3"}));
    EXPECT_FALSE(CPathList::IsUsable(m_Folder.Path() + "NUL.ogg"));
    EXPECT_TRUE(CPathList::IsUsable(m_strSong));

    // The dialog's reading keeps every line, there or not.
    CPathList All;
    All.ParseAll("# comment\n" + m_strSong + "\nF:\\Unplugged\\song.ogg\n\n");
    EXPECT_EQ(Paths(All), (std::vector<std::string> {m_strSong, "F:\\Unplugged\\song.ogg"}));
}

TEST_F(PathList, TextAndFileRoundTrip)
{
    CPathList List;
    List.Add(m_strSong);
    List.Add(m_strOther);
    List.Add(m_strSong); // duplicates are kept

    std::string strText = "kept:";
    List.ToText(strText);
    EXPECT_EQ(strText, "kept:" + m_strSong + "\n" + m_strOther + "\n" + m_strSong + "\n");

    CPathList Parsed;
    EXPECT_TRUE(Parsed.Parse(strText.substr(5), ""));
    EXPECT_EQ(Paths(Parsed), Paths(List));

    const std::string strFile = m_Folder / "saved.m3u";
    List.Save(strFile.c_str());
    EXPECT_EQ(ReadWholeFile(strFile), m_strSong + "\r\n" + m_strOther + "\r\n" + m_strSong + "\r\n");
    CPathList Loaded;
    EXPECT_TRUE(Loaded.Load(strFile.c_str()));
    EXPECT_EQ(Paths(Loaded), Paths(List));

    std::string strEmpty;
    CPathList().ToText(strEmpty);
    EXPECT_EQ(strEmpty, "");

    // The same text from entries held outside a list (an editor's, past the capacity included).
    std::string strEntries = "kept:";
    CPathList::AppendText({m_strSong, m_strOther, m_strSong}, strEntries);
    EXPECT_EQ(strText, strEntries);
}

TEST_F(PathList, RemoveAtMovesLaterPathsUp)
{
    using RemoveOne = void (CPathList::*)(size_t);
    for (const RemoveOne Remove : {static_cast<RemoveOne>(&CPathList::Remove), &CPathList::RemoveAt}) {
        CPathList List;
        for (const char* szPath : {"a", "b", "c"}) List.Add(szPath);
        (List.*Remove)(1);
        EXPECT_EQ(Paths(List), (std::vector<std::string> {"a", "c"}));
        (List.*Remove)(5); // no such index: nothing happens
        (List.*Remove)(0);
        EXPECT_EQ(Paths(List), (std::vector<std::string> {"c"}));
    }
}

// Every flagged path goes in one call and the rest keep their order; a path with no flag (fewer flags than paths)
// stays, and flags past the end change nothing.
TEST_F(PathList, RemoveOfTheFlaggedPathsKeepsTheOrderOfTheRest)
{
    const struct {
        std::vector<bool> Selected;
        std::vector<std::string> Kept;
    } Cases[] = {
            {{true, false, true}, {"b", "d", "e"}},
            {{false, true, true, true, false}, {"a", "e"}},
            {{true, true, true, true, true, true, true}, {}},
            {{}, {"a", "b", "c", "d", "e"}},
            {{false, false, false, false, true}, {"a", "b", "c", "d"}},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(::testing::PrintToString(Case.Selected));
        CPathList List;
        for (const char* szPath : {"a", "b", "c", "d", "e"}) List.Add(szPath);
        List.Remove(Case.Selected);
        EXPECT_EQ(Case.Kept, Paths(List));
        EXPECT_TRUE(List.Add("f")) << "the list takes paths after it";
    }
}

int g_DriveQuestions = 0;

// Drive N: is a mapped network drive, every other one local.
UINT WINAPI FakeDriveType(LPCSTR root)
{
    ++g_DriveQuestions;
    if (!root) return DRIVE_FIXED; // the current folder's
    return (root[0] == 'N' || root[0] == 'n') ? DRIVE_REMOTE : DRIVE_FIXED;
}

TEST(NetworkPath, SharesAndMappedDrivesAreNetworkPathsDevicesAndLocalDrivesAreNot)
{
    const struct {
        const char* path;
        bool network;
    } cases[] = {
            {"\\\\server\\share\\song.ogg", true},
            {"//server/share/song.ogg", true},
            {"\\\\?\\UNC\\server\\share\\song.ogg", true},
            {"\\\\?\\C:\\Music\\song.ogg", false},
            {"\\\\?\\N:\\Music\\song.ogg", true},
            {"\\\\.\\pipe\\song", false},
            // Every spelling Windows has for a share, behind any number of prefixes.
            {"\\\\.\\UNC\\server\\share\\song.ogg", true},
            {"\\\\?\\unc\\server\\share\\song.ogg", true},
            {"\\\\?\\GLOBALROOT\\Device\\Mup\\server\\share\\song.ogg", true},
            {"\\\\?\\globalroot\\device\\LanmanRedirector\\server\\share\\song.ogg", true},
            // Any object of the system's namespace may lead to a share: none is asked about.
            {"\\\\?\\GLOBALROOT\\Device\\HarddiskVolume1\\song.ogg", true},
            {"\\\\?\\GLOBALROOT\\??\\UNC\\server\\share\\song.ogg", true},
            {"\\\\?\\GlobalRoot\\Device\\RdpDr\\;:1\\tsclient\\c\\song.ogg", true},
            {"\\\\.\\GLOBALROOTS\\song.ogg", false},
            {"\\\\.\\N:\\Music\\song.ogg", true},
            {"\\\\?\\" "\\\\?\\" "\\\\.\\" "UNC\\server\\share\\song.ogg", true},
            {"C:\\Music\\song.ogg", false},
            {"N:\\Music\\song.ogg", true},
            {"n:/Music/song.ogg", true},
            {"song.ogg", false},
    };
    g_DriveQuestions = 0;
    CNetworkPaths network(&FakeDriveType);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(c.network, network.IsNetworkPath(c.path));
    }
    EXPECT_EQ(3, g_DriveQuestions) << "C:, N: and the current folder's drive, each asked once";

    // Thousands of prefixes are passed over in place: neither a frame nor a copy each.
    std::string deep;
    for (int i = 0; i < 30000; ++i) deep += "\\\\?\\";
    EXPECT_TRUE(network.IsNetworkPath(deep + "UNC\\server\\share\\song.ogg"));
    EXPECT_FALSE(network.IsNetworkPath(deep + "C:\\song.ogg"));
}

// Links as Windows keeps them, which Wine cannot make: symbolic links and junctions by their reparse data's target,
// drive letters by the device they stand for.
int g_LinkQuestions = 0;

LinkAnswer FakeLinkTarget(const std::wstring& path, std::wstring& target)
{
    ++g_LinkQuestions;
    static const std::map<std::wstring, std::wstring> links = {
            {L"C:", L"\\Device\\HarddiskVolume1"},
            {L"S:", L"\\??\\UNC\\server\\share"}, // subst S: \\server\share
            {L"C:\\Links\\Music", L"\\??\\UNC\\server\\share\\music"},
            {L"C:\\Links\\Mup", L"\\Device\\Mup\\server\\share"},
            {L"C:\\Links\\Local", L"\\??\\D:\\Music"}, // a junction
            {L"D:\\Music\\Shared", L"\\\\server\\share"},
            {L"C:\\Links\\Relative", L"..\\Links\\Music"},
            {L"C:\\Links\\Loop", L"C:\\Links\\Loop"},
    };
    std::wstring key = path;
    if (key.compare(0, 4, L"\\\\?\\") == 0) key.erase(0, 4);
    for (wchar_t& c : key) c = c == L'/' ? L'\\' : c;
    for (const auto& link : links)
        if (_wcsicmp(link.first.c_str(), key.c_str()) == 0) {
            target = link.second;
            return LinkAnswer::Link;
        }
    return LinkAnswer::None;
}

UINT WINAPI FixedDrives(LPCSTR)
{
    return DRIVE_FIXED;
}

TEST(NetworkPath, ALocalPathThroughALinkToAShareIsANetworkPath)
{
    const struct {
        const char* path;
        bool network;
    } cases[] = {
            {"C:\\Links\\Music\\song.ogg", true},
            {"c:/links/music/song.ogg", true},
            {"\\\\?\\C:\\Links\\Music\\song.ogg", true},
            {"C:\\Links\\Mup\\song.ogg", true},
            {"C:\\Links\\Music", true},
            {"S:\\song.ogg", true},
            {"C:\\Links\\Relative\\song.ogg", true},
            {"C:\\Links\\Local\\Shared\\song.ogg", true}, // a junction, then a link on the other drive
            {"C:\\Links\\Local\\song.ogg", false},
            {"C:\\Links\\Loop\\song.ogg", false},
            {"C:\\Music\\song.ogg", false},
            // D:\Music\Shared is a link, C:\Music\Shared (asked after it) is none: each drive has its own folders.
            {"C:\\Music\\Shared\\song.ogg", false},
    };
    CNetworkPaths network(&FixedDrives, &FakeLinkTarget);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(c.network, network.IsNetworkPath(c.path));
    }
    g_LinkQuestions = 0;
    EXPECT_TRUE(network.IsNetworkPath("C:\\Links\\Music\\other.ogg"));
    EXPECT_FALSE(network.IsNetworkPath("C:\\Music\\other.ogg"));
    EXPECT_EQ(1, g_LinkQuestions) << "folders and drives are asked once: only the new local file";
}

// Everything under C:\Tree is there, nothing under C:\Deep\Gone is; no links.
std::vector<std::wstring> g_Walked;

LinkAnswer FolderTree(const std::wstring& path, std::wstring&)
{
    g_Walked.push_back(path);
    return _wcsnicmp(path.c_str(), L"C:\\Deep\\Gone", 12) == 0 ? LinkAnswer::Missing : LinkAnswer::None;
}

TEST(NetworkPath, TheWalkStopsAtTheFirstNameNotThereAsksEachFolderOnceAndTakesNoOverlongPath)
{
    CNetworkPaths network(&FixedDrives, &FolderTree);
    std::string deep = "C:\\Deep\\Gone";
    while (deep.size() < 20000) deep += "\\folder";
    const struct {
        std::string path;
        size_t asked;
    } cases[] = {
            {deep + "\\song.ogg", 3}, // the drive, C:\Deep, then Gone: nothing below it is asked
            {deep + "\\other.ogg", 0},
            {"c:\\deep\\gone\\x\\y.ogg", 0},
            {std::string("C:\\") + std::string(kMaxPathChars, 'x'), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.substr(0, 40));
        g_Walked.clear();
        EXPECT_FALSE(network.IsNetworkPath(c.path));
        EXPECT_EQ(c.asked, g_Walked.size());
    }

    // A thousand entries a hundred folders deep in one tree: each folder asked once, then each file.
    std::string folders = "C:\\Tree";
    for (int i = 0; i < 100; ++i) folders += "\\f" + std::to_string(i);
    g_Walked.clear();
    for (int i = 0; i < 1000; ++i) EXPECT_FALSE(network.IsNetworkPath(folders + "\\" + std::to_string(i) + ".ogg"));
    EXPECT_EQ(1101u, g_Walked.size());
}

// Names under C:\Bad answer the error of the case, as a loop of links, a folder that refuses a look, a drive not
// ready or a name too long do on Windows; every other name is a folder. Wine makes none of these errors.
DWORD g_BadError = 0;
std::vector<std::wstring> g_Looked;

DWORD AttributesWithBadFolder(const std::wstring& path, DWORD* error)
{
    g_Looked.push_back(path);
    if (_wcsnicmp(path.c_str(), L"C:\\Bad", 6) == 0) {
        *error = g_BadError;
        return INVALID_FILE_ATTRIBUTES;
    }
    *error = ERROR_SUCCESS;
    return FILE_ATTRIBUTE_DIRECTORY;
}

LinkAnswer LinkBesideBadFolder(const std::wstring& path, std::wstring& target)
{
    return ReadLinkTargetAsking(&AttributesWithBadFolder, path, target);
}

TEST(NetworkPath, TheWalkEndsAtTheFirstNameThatAnswersAnyError)
{
    const struct {
        DWORD error;
        const char* what;
    } cases[] = {
            {ERROR_CANT_RESOLVE_FILENAME, "a loop of links"},
            {ERROR_ACCESS_DENIED, "a folder that refuses a look"},
            {ERROR_NOT_READY, "a drive not ready"},
            {ERROR_FILENAME_EXCED_RANGE, "a name too long"},
            {ERROR_PATH_NOT_FOUND, "a folder not there"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        g_BadError = c.error;
        g_Looked.clear();
        CNetworkPaths network(&FixedDrives, &LinkBesideBadFolder);
        EXPECT_FALSE(network.IsNetworkPath("C:\\Bad\\below\\the\\loop\\song.ogg"));
        ASSERT_EQ(1u, g_Looked.size());
        EXPECT_EQ(L"C:\\Bad", g_Looked[0]);
    }
}

TEST(NetworkPath, AHostileEntryCostsAFewQuestionsNotOneForEachOfItsNames)
{
    const struct {
        std::string name;
        std::string step;
        size_t asked;
    } cases[] = {
            {"below a name that answers an error", "\\x", 1}, // C:\Bad
            {"thousands of \".\" names", "\\.", 2},             // C:\Tree, then the file
            {"thousands of \"..\" names", "\\x\\..", 2},
            {"thousands of doubled slashes", "\\\\", 2},
    };
    g_BadError = ERROR_CANT_RESOLVE_FILENAME;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string entry = c.asked == 1 ? "C:\\Bad" : "C:\\Tree";
        while (entry.size() < 32000) entry += c.step;
        entry += "\\song.ogg";
        g_Looked.clear();
        CNetworkPaths network(&FixedDrives, &LinkBesideBadFolder);
        EXPECT_FALSE(network.IsNetworkPath(entry));
        EXPECT_EQ(c.asked, g_Looked.size());
    }
}

// A walk run as a job of the start: its third look waits until the test lets it go, and the start's clock passes
// the deadline meanwhile, so that the start gives the job up while that look is out.
struct AbandonedWalk {
    static AbandonedWalk* current;
    std::atomic<int> looks {0};
    HANDLE thirdLookOut = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE letGo = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE walkEnded = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ~AbandonedWalk()
    {
        CloseHandle(thirdLookOut);
        CloseHandle(letGo);
        CloseHandle(walkEnded);
    }
    void Look()
    {
        if (++looks != 3) return;
        SetEvent(thirdLookOut);
        WaitForSingleObject(letGo, INFINITE);
    }
    static LinkAnswer Link(const std::wstring&, std::wstring&)
    {
        current->Look();
        return LinkAnswer::None;
    }
    static bool Probe(const std::string&)
    {
        current->Look();
        return true;
    }
};
AbandonedWalk* AbandonedWalk::current = nullptr;

TEST(NetworkPath, AnAbandonedWalkAsksNoFurtherNameAfterItsAbandonment)
{
    std::string deep = "C:\\Tree";
    for (int i = 0; i < 100; ++i) deep += "\\f" + std::to_string(i);
    std::string list;
    for (int i = 0; i < 100; ++i) list += "C:\\Tree\\" + std::to_string(i) + ".ogg\n";
    const struct {
        const char* name;
        std::function<void()> walk;
    } cases[] = {
            {"one deep entry", [deep] { CNetworkPaths().IsNetworkPath(deep + "\\song.ogg"); }},
            {"a list of entries", [list] { CPathList().Parse(list, std::string()); }},
    };
    CStartDeadline& deadline = CStartDeadline::Instance();
    double now = 1000.0;
    deadline.SetClock([&now] { return now; });
    CNetworkPaths::SetSystemQueries(&FixedDrives, &AbandonedWalk::Link);
    CPathList::SetProbe(&AbandonedWalk::Probe);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Kept alive past the test: a walk that does not end holds it.
        AbandonedWalk* walk = new AbandonedWalk;
        AbandonedWalk::current = walk;
        deadline.Begin(60.0);
        // The start's own turns while it waits: once the third look is out, its clock passes the deadline.
        deadline.SetWaiter([&now, walk] {
            if (WaitForSingleObject(walk->thirdLookOut, 0) == WAIT_OBJECT_0) now += 61.0;
        });
        const std::function<void()> walkThenSay = c.walk;
        EXPECT_FALSE(deadline.Run("Playlist", [walkThenSay, walk] {
            walkThenSay();
            SetEvent(walk->walkEnded);
        }));
        const int looksAtAbandonment = walk->looks;
        SetEvent(walk->letGo);
        ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(walk->walkEnded, 60000)) << "the walk never ended";
        EXPECT_EQ(3, looksAtAbandonment);
        EXPECT_EQ(looksAtAbandonment, walk->looks) << "looks asked after the abandonment";
        deadline.SetWaiter(nullptr);
        deadline.End();
        delete walk;
    }
    CPathList::SetProbe(nullptr);
    CNetworkPaths::SetSystemQueries(nullptr, nullptr);
    deadline.SetClock(nullptr);
}

// What the list looked at, and on which thread.
struct ProbeLog {
    static std::vector<std::string>& Asked()
    {
        static std::vector<std::string> asked;
        return asked;
    }
    static bool Probe(const std::string& path)
    {
        Asked().push_back(path);
        return false;
    }
};

class PathListProbe : public ::testing::Test {
protected:
    void SetUp() override
    {
        ProbeLog::Asked().clear();
        CPathList::SetProbe(&ProbeLog::Probe);
    }
    void TearDown() override { CPathList::SetProbe(nullptr); }
};

TEST_F(PathListProbe, AListTakesItsFirstEntriesUpToTheCapAndLooksAtNoneBeyond)
{
    std::string text = "# a comment is no entry\n";
    const size_t over = 5;
    for (size_t i = 0; i < kMaxPathListEntries + over; ++i) text += "C:\\Music\\" + std::to_string(i) + ".ogg\n";
    CPathList parsed;
    parsed.Parse(text, "");
    EXPECT_EQ(kMaxPathListEntries, parsed.GetMissing().size());
    EXPECT_EQ(over, parsed.GetOverCap());
    EXPECT_EQ(kMaxPathListEntries, ProbeLog::Asked().size()) << "entries past the cap are not looked at";

    CPathList all;
    all.ParseAll(text);
    EXPECT_EQ(kMaxPathListEntries, all.GetCount());
    EXPECT_EQ("C:\\Music\\0.ogg", all.GetAt(0));
    EXPECT_EQ(over, all.GetOverCap());
    EXPECT_FALSE(all.Add("C:\\Music\\one-more.ogg"));
    EXPECT_EQ(kMaxPathListEntries, all.GetCount());
}

// The setting's text and an ".m3u" file alike: read no further than the capacity, and one line for what was left out.
TEST_F(PathListProbe, AListIsReadUpToItsCapacityAndWhatItLeftOutIsOneLogLine)
{
    struct Case {
        const char* form;
        size_t capacity, entries;
        const char* logged; // after "Playlist <source>: "
    };
    const Case cases[] = {
            {"setting", kMaxPathListEntries, kMaxPathListEntries + 2, "2 entries past the first 10000 left out\n"},
            {"mix.m3u", 3, 5, "2 entries past the first 3 left out\n"},
            {"mix.m3u", 5, 5, nullptr},
    };
    CTestFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.form) + " " + std::to_string(c.capacity));
        std::string text = "#EXTM3U\r\n";
        for (size_t i = 0; i < c.entries; ++i) text += "C:\\Music\\" + std::to_string(i) + ".ogg\r\n";
        ProbeLog::Asked().clear();
        TestSupport::LogCapture log;
        CPathList list;
        list.SetCapacity(c.capacity);
        std::string source = c.form;
        if (source == "setting") {
            list.Parse(text, "");
        } else {
            source = folder.WriteFile(c.form, text);
            list.Load(source.c_str());
        }
        list.LogLeftOut(source);
        EXPECT_EQ(c.logged ? "Playlist " + source + ": " + c.logged : std::string(), log.Messages());
        EXPECT_EQ(c.entries - c.capacity, list.GetOverCap());
        EXPECT_FALSE(ProbeLog::Asked().empty());
        for (const std::string& asked : ProbeLog::Asked())
            EXPECT_LT(std::stoul(asked.substr(asked.rfind('\\') + 1)), c.capacity) << asked << ": past the capacity";
    }
}

TEST_F(PathListProbe, EntriesOnSharesAreTakenWithoutALook)
{
    CPathList parsed;
    parsed.Parse("\\\\offline\\share\\a.ogg\nsong.ogg\n//offline/share/b.ogg\n", "\\\\offline\\lists\\");
    EXPECT_EQ(Paths(parsed), (std::vector<std::string> {"\\\\offline\\share\\a.ogg", "\\\\offline\\lists\\song.ogg",
                                     "//offline/share/b.ogg"}));
    CPathList stored; // as the player reads its setting: no folder
    stored.Parse("\\\\offline\\share\\a.ogg\n", "");
    EXPECT_EQ(Paths(stored), (std::vector<std::string> {"\\\\offline\\share\\a.ogg"}));
    EXPECT_TRUE(ProbeLog::Asked().empty());
}

TEST_F(PathListProbe, AnEntryLongerThanAnyPathIsMissingWithoutALook)
{
    const std::string overlong = "C:\\Music\\" + std::string(kMaxPathChars, 'x') + ".ogg";
    CPathList parsed;
    parsed.Parse(overlong + "\nC:\\Music\\a.ogg\n", "");
    EXPECT_EQ(parsed.GetMissing(), (std::vector<std::string> {overlong, "C:\\Music\\a.ogg"}));
    EXPECT_EQ(ProbeLog::Asked(), (std::vector<std::string> {"C:\\Music\\a.ogg"}));
}

} // namespace
