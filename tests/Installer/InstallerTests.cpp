// Setup and its uninstaller, run silently as an administrator runs them: the files and values they write are found
// by the programs' own lookups, the installed programs run, and a refused install or a removal leaves what it must.
// Each case needs a fresh Windows: ctest runs each in a Wine prefix of its own.
#include "InstallationFacts.h"
#include "ModuleNames.h"
#include "RunAtStartup.h"
#include "ScratchFolder.h"

#include "D3DApplication/ScreensaverAppInclude/SettingsModuleLauncher.h"
#include "Utils/InstallPathLookup.h"
#include "Utils/ProgramFolder.h"
#include "Utils/SystemUtils.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>
#include <tlhelp32.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

const wchar_t kAppName[] = L"Velmora 3D Screensaver";
const wchar_t kPlayer[] = L"Velmora 3D Screensaver.exe";
const wchar_t kModule[] = L"Velmora 3D Screensaver.scr";
const wchar_t kUninstaller[] = L"Uninstall.exe";
const wchar_t* const kInstalledFiles[]
        = {kPlayer, kModule, L"Leaves.txt", L"units.SSS", L"Background.bmp", kUninstaller};
const wchar_t kSettingsKey[] = L"Software\\Quorlin\\Velmora 3D Screensaver";
const wchar_t kUninstallKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Velmora 3D Screensaver_is1";
const wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const wchar_t kRunValue[] = L"QuorlinAnimatedWallpaper";
const wchar_t kDesktopKey[] = L"Control Panel\\Desktop";
// A folder with blanks and letters beyond ASCII that the ANSI code page holds.
const wchar_t kOwnFolder[] = L"C:\\Spiele und B\u00e4ume\\Velmora W\u00e4ldchen";
// Setup unpacks some 30 MB; a loaded machine takes seconds. A hang is found at this bound.
const DWORD kSetupBound = 120000;
// A woodland loading and one shot.
const DWORD kPlayerBound = 240000;

std::string Narrow(const std::wstring& text)
{
    const int size = WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string narrow(size > 0 ? size - 1 : 0, '\0');
    if (size > 1) WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, &narrow[0], size, nullptr, nullptr);
    return narrow;
}

std::wstring Widen(const std::string& text)
{
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    std::wstring wide(size > 0 ? size - 1 : 0, L'\0');
    if (size > 1) MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, &wide[0], size);
    return wide;
}

// A path of the build (a Unix path) as Wine's drive Z: shows it.
std::wstring BuildPath(const char* unixPath)
{
    std::wstring path = L"Z:" + Widen(unixPath);
    for (wchar_t& c : path)
        if (c == L'/') c = L'\\';
    return path;
}

std::wstring ProgramFilesFolder()
{
    wchar_t folder[MAX_PATH] = {};
    SHGetSpecialFolderPathW(nullptr, folder, CSIDL_PROGRAM_FILES, FALSE);
    return folder;
}

std::wstring DefaultFolder() { return ProgramFilesFolder() + L"\\" + kAppName; }

std::wstring SystemModule()
{
    wchar_t folder[MAX_PATH] = {};
    GetSystemDirectoryW(folder, MAX_PATH);
    return std::wstring(folder) + L"\\" + kModule;
}

bool FitsAnsiCodePage(const std::wstring& text)
{
    BOOL usedDefault = FALSE;
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.c_str(), -1, nullptr, 0, nullptr, &usedDefault);
    return !usedDefault;
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string ReadFile(const std::wstring& path)
{
    std::ifstream file(path.c_str(), std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

bool WriteFile(const std::wstring& path, const std::string& bytes)
{
    std::ofstream file(path.c_str(), std::ios::binary | std::ios::trunc);
    file << bytes;
    return bool(file);
}

bool KeyExists(HKEY root, const wchar_t* key, REGSAM view)
{
    HKEY opened = nullptr;
    if (RegOpenKeyExW(root, key, 0, KEY_READ | view, &opened) != ERROR_SUCCESS) return false;
    RegCloseKey(opened);
    return true;
}

// A value's bytes and type; false when there is none.
bool ReadValue(HKEY root, const wchar_t* key, const wchar_t* name, REGSAM view, DWORD& type, std::vector<BYTE>& data)
{
    HKEY opened = nullptr;
    if (RegOpenKeyExW(root, key, 0, KEY_READ | view, &opened) != ERROR_SUCCESS) return false;
    data.assign(4096, 0);
    DWORD size = DWORD(data.size()) - sizeof(wchar_t);
    const bool read = RegQueryValueExW(opened, name, nullptr, &type, data.data(), &size) == ERROR_SUCCESS;
    RegCloseKey(opened);
    return read;
}

// A REG_SZ value; "<missing>" when there is none.
std::wstring ReadText(HKEY root, const wchar_t* key, const wchar_t* name, REGSAM view = KEY_WOW64_64KEY)
{
    DWORD type = 0;
    std::vector<BYTE> data;
    if (!ReadValue(root, key, name, view, type, data) || type != REG_SZ) return L"<missing>";
    return reinterpret_cast<const wchar_t*>(data.data());
}

DWORD ReadDword(HKEY root, const wchar_t* key, const wchar_t* name, REGSAM view)
{
    DWORD type = 0;
    std::vector<BYTE> data;
    if (!ReadValue(root, key, name, view, type, data) || type != REG_DWORD) return 0xFFFFFFFF;
    return *reinterpret_cast<const DWORD*>(data.data());
}

bool WriteText(HKEY root, const wchar_t* key, const wchar_t* name, const std::wstring& text)
{
    HKEY opened = nullptr;
    if (RegCreateKeyExW(root, key, 0, nullptr, 0, KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr, &opened, nullptr)
            != ERROR_SUCCESS)
        return false;
    const bool written = RegSetValueExW(opened, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                 DWORD((text.size() + 1) * sizeof(wchar_t)))
            == ERROR_SUCCESS;
    RegCloseKey(opened);
    return written;
}

struct Started {
    HANDLE process = nullptr;
    DWORD id = 0;
};

Started Start(std::wstring commandLine, const std::wstring& folder = std::wstring())
{
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info = {};
    if (!CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                folder.empty() ? nullptr : folder.c_str(), &startup, &info))
        return {};
    CloseHandle(info.hThread);
    return {info.hProcess, info.dwProcessId};
}

// The exit code, or -1 when the process did not end within the bound (it is ended then).
int Finish(HANDLE process, DWORD bound)
{
    int code = -1;
    if (WaitForSingleObject(process, bound) == WAIT_OBJECT_0) {
        DWORD exitCode = 0;
        GetExitCodeProcess(process, &exitCode);
        code = int(exitCode);
    } else {
        TerminateProcess(process, 99);
        WaitForSingleObject(process, 10000);
    }
    CloseHandle(process);
    return code;
}

int RunSetup(const std::wstring& arguments)
{
    const Started setup = Start(L"\"" + BuildPath(VELMORA_SETUP) + L"\" /S " + arguments);
    return setup.process ? Finish(setup.process, kSetupBound) : -2;
}

// The uninstaller copies itself into the temporary folder, starts the copy and returns at once: the result is the
// copy's.
int RunUninstaller(const std::wstring& folder, const std::wstring& arguments)
{
    const Started first = Start(L"\"" + folder + L"\\" + kUninstaller + L"\" /S " + arguments);
    if (!first.process) return -2;
    const int firstCode = Finish(first.process, kSetupBound);
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    HANDLE copy = nullptr;
    for (BOOL more = Process32FirstW(snapshot, &entry); more && !copy; more = Process32NextW(snapshot, &entry))
        if (entry.th32ParentProcessID == first.id)
            copy = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE, FALSE,
                    entry.th32ProcessID);
    CloseHandle(snapshot);
    return copy ? Finish(copy, kSetupBound) : firstCode;
}

// The process of the installed player that another program started; nullptr once `starter` has ended or the bound
// has passed. The wait on the starter paces the search.
HANDLE WaitForPlayer(HANDLE starter, std::wstring& image)
{
    for (int round = 0; round < 1200; ++round) {
        HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
        PROCESSENTRY32W entry = {};
        entry.dwSize = sizeof(entry);
        HANDLE player = nullptr;
        for (BOOL more = Process32FirstW(snapshot, &entry); more && !player; more = Process32NextW(snapshot, &entry))
            if (lstrcmpiW(entry.szExeFile, kPlayer) == 0)
                player = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE, FALSE,
                        entry.th32ProcessID);
        CloseHandle(snapshot);
        if (player) {
            wchar_t path[MAX_PATH * 2] = {};
            DWORD size = MAX_PATH * 2;
            QueryFullProcessImageNameW(player, 0, path, &size);
            image = path;
            return player;
        }
        if (WaitForSingleObject(starter, 100) == WAIT_OBJECT_0) return nullptr;
    }
    return nullptr;
}

class Installer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey, KEY_WOW64_32KEY))
                << "an installation is there already: run each case in a fresh prefix, as ctest does";
    }

    // What a silent install into `folder` leaves: the files, the module among the screensavers, and the values the
    // programs read, read with the programs' own lookups.
    static void ExpectInstalled(const std::wstring& folder, const char* language)
    {
        for (const wchar_t* file : kInstalledFiles) EXPECT_TRUE(Exists(folder + L"\\" + file)) << Narrow(file);
        EXPECT_TRUE(ReadFile(folder + L"\\" + kModule) == ReadFile(SystemModule())) << "the module among the screensavers";
        EXPECT_EQ(Narrow(SystemModule()), ModuleFileName(kApplicationName)) << "the module the player starts";
        EXPECT_EQ(Narrow(folder), ReadInstallFolder(kApplicationName)) << "AppPath";
        EXPECT_EQ(Narrow(folder), ReadInstallLocation(kApplicationName, kUninstallSuffix)) << "InstallLocation";
        EXPECT_EQ(language, GetLanguageCode(ProductSettingsKey.c_str()));

        const REGSAM view = KEY_WOW64_32KEY;
        EXPECT_EQ(L"Velmora 3D Screensaver", ReadText(HKEY_LOCAL_MACHINE, kUninstallKey, L"DisplayName", view));
        EXPECT_EQ(Widen(VELMORA_VERSION), ReadText(HKEY_LOCAL_MACHINE, kUninstallKey, L"DisplayVersion", view));
        EXPECT_EQ(L"Quorlin", ReadText(HKEY_LOCAL_MACHINE, kUninstallKey, L"Publisher", view));
        const std::wstring uninstaller = L"\"" + folder + L"\\" + kUninstaller + L"\"";
        EXPECT_EQ(uninstaller, ReadText(HKEY_LOCAL_MACHINE, kUninstallKey, L"UninstallString", view));
        EXPECT_EQ(uninstaller + L" /S", ReadText(HKEY_LOCAL_MACHINE, kUninstallKey, L"QuietUninstallString", view));
        EXPECT_EQ(L"\"" + folder + L"\\" + kPlayer + L"\",0",
                ReadText(HKEY_LOCAL_MACHINE, kUninstallKey, L"DisplayIcon", view));
        // In KB: the two programs alone take more than 10 MB.
        const DWORD size = ReadDword(HKEY_LOCAL_MACHINE, kUninstallKey, L"EstimatedSize", view);
        EXPECT_GT(size, 10000u);
        EXPECT_LT(size, 1000000u);
        EXPECT_EQ(1u, ReadDword(HKEY_LOCAL_MACHINE, kUninstallKey, L"NoModify", view));
        EXPECT_EQ(1u, ReadDword(HKEY_LOCAL_MACHINE, kUninstallKey, L"NoRepair", view));
    }

    static std::wstring Setting(const wchar_t* name) { return ReadText(HKEY_LOCAL_MACHINE, kSettingsKey, name); }
    static std::wstring Screensaver() { return ReadText(HKEY_CURRENT_USER, kDesktopKey, L"SCRNSAVE.EXE"); }
    static std::wstring LogOnStart() { return ReadText(HKEY_CURRENT_USER, kRunKey, kRunValue); }
};

TEST_F(Installer, ASilentInstallIntoTheDefaultFolderWritesWhatTheProgramsRead)
{
    ASSERT_EQ(0, RunSetup(L""));
    // The Windows UI language chooses, as the language page's default.
    const LANGID ui = PRIMARYLANGID(GetUserDefaultUILanguage());
    const char* language = ui == LANG_GERMAN ? "de" : ui == LANG_FRENCH ? "fr" : ui == LANG_RUSSIAN ? "ru" : "en";
    ExpectInstalled(DefaultFolder(), language);
    EXPECT_EQ(SystemModule(), Screensaver()) << "no screensaver was chosen: ours becomes the current one";
    EXPECT_EQ(L"<missing>", LogOnStart()) << "the wallpaper starts at log-on only when asked";
}

TEST_F(Installer, ASilentInstallIntoAFolderWithBlanksAndNonAsciiLettersWritesWhatTheProgramsRead)
{
    ASSERT_TRUE(FitsAnsiCodePage(kOwnFolder)) << "the programs could not name their files there";
    ASSERT_EQ(0, RunSetup(L"/LANG=fr /AUTOSTART /D=" + std::wstring(kOwnFolder)));
    ExpectInstalled(kOwnFolder, "fr");
    // As the tray menu and the settings dialog write it: the dialog shows its box checked.
    EXPECT_EQ(ExpectedRunCommand(StartupInstallFolder(kApplicationName)), Narrow(LogOnStart()));
    EXPECT_EQ(L"\"" + std::wstring(kOwnFolder) + L"\\" + kPlayer + L"\" /w", LogOnStart());
}

// Windows starts the module from the system folder, which holds no player: it finds the one Setup installed.
TEST_F(Installer, TheScreensaverRunFindsTheInstalledPlayerThroughAppPathThenThroughInstallLocation)
{
    ASSERT_EQ(0, RunSetup(L"/D=" + std::wstring(kOwnFolder)));
    for (const char* through : {"AppPath", "InstallLocation"}) {
        SCOPED_TRACE(through);
        if (std::string(through) == "InstallLocation") {
            ASSERT_EQ(ERROR_SUCCESS, RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, kSettingsKey, L"AppPath"));
        }
        const Started module = Start(L"\"" + SystemModule() + L"\" /s");
        ASSERT_TRUE(module.process);
        std::wstring image;
        HANDLE player = WaitForPlayer(module.process, image);
        ASSERT_TRUE(player) << "the module ended without starting the player";
        EXPECT_EQ(std::wstring(kOwnFolder) + L"\\" + kPlayer, image);
        TerminateProcess(player, 0);
        CloseHandle(player);
        EXPECT_EQ(0, Finish(module.process, 30000)) << "the module ends with its player";
    }
}

TEST_F(Installer, TheInstalledPlayerLoadsTheWoodland)
{
    ASSERT_EQ(0, RunSetup(L""));
    TestSupport::ScratchFolder logs("installed-player-logs");
    ASSERT_EQ(S_OK, WriteRegistryString(HKEY_LOCAL_MACHINE, "Software\\Quorlin", "LogsRootDir", logs.Path(), true));
    // As the module starts it: from its install folder. Four seconds of fixed-step frames outlast the splash fade.
    const Started player = Start(L"\"" + DefaultFolder() + L"\\" + kPlayer + L"\" /TESTINGMODE=1,4,0", DefaultFolder());
    ASSERT_TRUE(player.process);
    EXPECT_EQ(0, Finish(player.process, kPlayerBound));
    const std::string log = logs.Read("Velmora.log");
    EXPECT_NE(std::string::npos, log.find("Deleting splash screen")) << log.substr(log.size() - std::min<size_t>(log.size(), 4000));
}

// The second Setup is given no folder: it installs over the first, wherever that went.
TEST_F(Installer, ASecondInstallReplacesTheProgramsAndKeepsTheSettingsAndTheUsersFiles)
{
    ASSERT_EQ(0, RunSetup(L"/LANG=de /D=" + std::wstring(kOwnFolder)));
    const std::wstring folder = kOwnFolder;
    ASSERT_TRUE(WriteText(HKEY_LOCAL_MACHINE, kSettingsKey, L"GraphicsQuality", L"2: 3"));
    ASSERT_TRUE(WriteFile(folder + L"\\Leaves.txt", "an older release's groups"));
    ASSERT_TRUE(WriteFile(folder + L"\\My notes.txt", "mine"));

    ASSERT_EQ(0, RunSetup(L""));
    EXPECT_EQ(ReadFile(BuildPath(VELMORA_PROGRAMS) + L"\\Leaves.txt"), ReadFile(folder + L"\\Leaves.txt"));
    EXPECT_EQ(L"2: 3", Setting(L"GraphicsQuality"));
    EXPECT_EQ("de", GetLanguageCode(ProductSettingsKey.c_str())) << "the language chosen before stays";
    EXPECT_EQ("mine", ReadFile(folder + L"\\My notes.txt"));
    EXPECT_FALSE(Exists(DefaultFolder())) << "no second copy";
}

TEST_F(Installer, SetupAndTheUninstallerRefuseToWorkWhileThePlayerRunsAndChangeNothing)
{
    ASSERT_EQ(0, RunSetup(L""));
    const std::wstring folder = DefaultFolder();
    ASSERT_TRUE(WriteFile(folder + L"\\Leaves.txt", "an older release's groups"));
    const Started player = Start(L"\"" + folder + L"\\" + kPlayer + L"\"", folder);
    ASSERT_TRUE(player.process);
    WaitForInputIdle(player.process, kPlayerBound);

    EXPECT_NE(0, RunSetup(L""));
    EXPECT_EQ("an older release's groups", ReadFile(folder + L"\\Leaves.txt")) << "no file replaced";
    EXPECT_NE(0, RunUninstaller(folder, L""));
    for (const wchar_t* file : kInstalledFiles) EXPECT_TRUE(Exists(folder + L"\\" + file)) << Narrow(file);
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey, KEY_WOW64_32KEY));
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(player.process, 0)) << "the player ran all along";
    TerminateProcess(player.process, 0);
    Finish(player.process, 10000);
}

TEST_F(Installer, UninstallRemovesWhatSetupPutAndKeepsTheSettingsAndTheUsersFiles)
{
    ASSERT_EQ(0, RunSetup(L"/AUTOSTART"));
    const std::wstring folder = DefaultFolder();
    ASSERT_TRUE(WriteText(HKEY_LOCAL_MACHINE, kSettingsKey, L"GraphicsQuality", L"2: 3"));
    ASSERT_TRUE(WriteFile(folder + L"\\My notes.txt", "mine"));
    ASSERT_EQ(SystemModule(), Screensaver());
    ASSERT_NE(L"<missing>", LogOnStart());

    ASSERT_EQ(0, RunUninstaller(folder, L""));
    for (const wchar_t* file : kInstalledFiles) EXPECT_FALSE(Exists(folder + L"\\" + file)) << Narrow(file);
    EXPECT_EQ("mine", ReadFile(folder + L"\\My notes.txt"));
    EXPECT_FALSE(Exists(SystemModule()));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey, KEY_WOW64_32KEY));
    EXPECT_EQ("", ReadInstallFolder(kApplicationName)) << "neither AppPath nor InstallLocation";
    EXPECT_EQ(L"2: 3", Setting(L"GraphicsQuality"));
    EXPECT_EQ(L"3: en", Setting(L"Language"));
    EXPECT_EQ(L"<missing>", Screensaver());
    EXPECT_EQ(L"<missing>", LogOnStart());
}

TEST_F(Installer, UninstallWithPurgeRemovesTheSettingsToo)
{
    ASSERT_EQ(0, RunSetup(L""));
    ASSERT_TRUE(WriteText(HKEY_LOCAL_MACHINE, kSettingsKey, L"GraphicsQuality", L"2: 3"));
    ASSERT_EQ(0, RunUninstaller(DefaultFolder(), L"/PURGE"));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kSettingsKey, KEY_WOW64_64KEY));
    EXPECT_FALSE(Exists(DefaultFolder()));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey, KEY_WOW64_32KEY));
}

// The screensaver and the log-on start the user gave another program are theirs: Setup and the uninstaller keep
// them.
TEST_F(Installer, AnotherProgramsScreensaverAndLogOnStartStay)
{
    const std::wstring other = L"C:\\windows\\system32\\Another.scr";
    const std::wstring otherStart = L"\"C:\\Another\\Another.exe\" /w";
    ASSERT_TRUE(WriteText(HKEY_CURRENT_USER, kDesktopKey, L"SCRNSAVE.EXE", other));
    ASSERT_TRUE(WriteText(HKEY_CURRENT_USER, kRunKey, kRunValue, otherStart));
    ASSERT_EQ(0, RunSetup(L""));
    EXPECT_EQ(other, Screensaver());
    EXPECT_EQ(otherStart, LogOnStart());
    ASSERT_EQ(0, RunUninstaller(DefaultFolder(), L""));
    EXPECT_EQ(other, Screensaver());
    EXPECT_EQ(otherStart, LogOnStart());
}

TEST_F(Installer, AFolderThatCantTakeTheProgramsEndsWithAnErrorAndInstallsNothing)
{
    const std::wstring inTheWay = L"C:\\In the way.txt";
    ASSERT_TRUE(WriteFile(inTheWay, "a file"));
    struct Case {
        const char* what;
        std::wstring folder;
    };
    std::vector<Case> cases = {
            {"a file of that name", inTheWay},
            {"a folder below a file", inTheWay + L"\\Velmora"},
            {"a name longer than Windows' paths", L"C:\\" + std::wstring(240, L'x')},
            {"no drive", L"Programs\\Velmora"},
            {"the root of a drive", L"C:\\"},
            {"letters the ANSI code page lacks", L"C:\\\u03a0\u03c1\u03bf\u03b3\u03c1\u03ac\u03bc\u03bc\u03b1\u03c4\u03b1"},
    };
    if (FitsAnsiCodePage(cases.back().folder)) cases.pop_back();
    if (GetDriveTypeW(L"Q:\\") == DRIVE_NO_ROOT_DIR) cases.push_back({"a drive that isn't there", L"Q:\\Velmora"});
    for (const Case& refused : cases) {
        SCOPED_TRACE(refused.what);
        EXPECT_NE(0, RunSetup(L"/D=" + refused.folder));
        EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey, KEY_WOW64_32KEY));
        EXPECT_EQ(L"<missing>", Setting(L"AppPath"));
        EXPECT_FALSE(Exists(SystemModule()));
        EXPECT_FALSE(Exists(DefaultFolder())) << "not in the default folder instead";
        EXPECT_FALSE(Exists(refused.folder + L"\\" + kPlayer));
    }
    EXPECT_EQ("a file", ReadFile(inTheWay));
    EXPECT_FALSE(Exists(L"C:\\" + std::wstring(240, L'x')));
}

} // namespace
