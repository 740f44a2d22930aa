// Setup and its uninstaller started as Windows starts them, and the registry and files they leave.
#include "SetupRuns.h"

#include "InstallationFacts.h"
#include "InstallerPaths.h"
#include "ModuleNames.h"

#include "Utils/InstallPathLookup.h"
#include "Utils/PlayerDataFiles.h"

#include <shlobj.h>
#include <tlhelp32.h>
#include <wincrypt.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <fstream>
#include <utility>

namespace SetupTest {

// Starts Setup and the uninstaller as real processes, waits for them within bounds, and reads the
// registry values, files and logs they leave. Start hands out a process handle that Finish later
// waits on and closes, and the Run functions join the two into one exit code. The small path,
// registry and file helpers report a missing thing through a plain return value, so that cases can
// compare it. The Installer fixture frames each case: SetUp notes what the written folders hold,
// and TearDown ends leftover processes first, then removes what was added and clears the registry.
// Paths are handed around without a trailing backslash, as callers add their own.
const wchar_t kAppName[] = L"Velmora 3D Screensaver";
const wchar_t kPlayer[] = L"Velmora 3D Screensaver.exe";
const wchar_t kModule[] = L"Velmora 3D Screensaver.scr";
const wchar_t kUninstaller[] = L"Uninstall.exe";
const wchar_t kUninstallerProgram[] = L"Uninstall.bin";
// Built once at program start. A data file counts as installed only when it has a resource, and
// ExpectInstalled looks for each name in this list directly in the install folder.
const std::vector<std::wstring> kInstalledFiles = [] {
    std::vector<std::wstring> files = {kPlayer, kModule};
    for (const PlayerDataFiles::File& file : PlayerDataFiles::kFiles)
        if (file.resource) files.push_back(Widen(file.name));
    files.push_back(kUninstaller);
    files.push_back(kUninstallerProgram);
    return files;
}();
const wchar_t kSettingsKey[] = L"Software\\Quorlin\\Velmora 3D Screensaver";
const wchar_t kQuorlinKey[] = L"Software\\Quorlin";
// This file reads and deletes this key in the 32-bit registry view (KEY_WOW64_32KEY); without that
// flag a 64-bit program would look in another place.
const wchar_t kUninstallKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Velmora 3D Screensaver_is1";
const wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const wchar_t kRunValue[] = L"QuorlinAnimatedWallpaper";
const wchar_t kDesktopKey[] = L"Control Panel\\Desktop";

// UTF-8, as the programs hold every name and text inside.
std::string Narrow(const std::wstring& text)
{
    // The length of -1 makes the size count the closing null, so the string gets one less: a
    // single "ä" gives size 3 and a string of 2 bytes. A failed conversion gives size 0 and an
    // empty string, and text after an embedded null is dropped.
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string narrow(size > 0 ? size - 1 : 0, '\0');
    if (size > 1) WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &narrow[0], size, nullptr, nullptr);
    return narrow;
}

std::wstring Widen(const std::string& text)
{
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    std::wstring wide(size > 0 ? size - 1 : 0, L'\0');
    // Skipped for size 1, which is the closing null alone. The second call writes that null onto
    // the string's own terminator.
    if (size > 1) MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, &wide[0], size);
    return wide;
}

// Wine shows the Unix root as drive Z:, so "/tmp/setup.exe" becomes "Z:\tmp\setup.exe". The path
// has to be absolute on the Unix side, since nothing is put between the drive and its first slash.
std::wstring BuildPath(const char* unixPath)
{
    std::wstring path = L"Z:" + Widen(unixPath);
    for (wchar_t& c : path)
        if (c == L'/') c = L'\\';
    return path;
}

// The last argument, FALSE, asks for the folder's path without creating the folder.
std::wstring SpecialFolder(int id)
{
    wchar_t folder[MAX_PATH] = {};
    SHGetSpecialFolderPathW(nullptr, folder, id, FALSE);
    return folder;
}

std::wstring DefaultFolder()
{
    return SpecialFolder(CSIDL_PROGRAM_FILES) + L"\\" + kAppName;
}

std::wstring SystemModule()
{
    wchar_t folder[MAX_PATH] = {};
    GetSystemDirectoryW(folder, MAX_PATH);
    return std::wstring(folder) + L"\\" + kModule;
}

std::wstring TemporaryFolder()
{
    wchar_t folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    std::wstring path = folder;
    // GetTempPathW ends its path with a backslash. It goes here because callers append "\\" and a
    // name.
    if (!path.empty() && path.back() == L'\\') path.pop_back();
    return path;
}

std::wstring WindowsTemporaryFolder()
{
    return SpecialFolder(CSIDL_WINDOWS) + L"\\Temp";
}

std::wstring StartMenuFolder()
{
    return SpecialFolder(CSIDL_COMMON_PROGRAMS);
}

// The path Windows reaches once links and short names are resolved, in lower case so that two
// spellings of one place compare equal. Empty when the path can't be opened or its final name
// doesn't fit.
std::wstring FinalPath(const std::wstring& path)
{
    // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a folder. Reading attributes only,
    // with all sharing allowed, keeps this handle from getting in the way of a program that has
    // the file open.
    const HANDLE handle = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
            nullptr);
    if (handle == INVALID_HANDLE_VALUE) return L"";
    wchar_t finalPath[MAX_PATH * 2] = {};
    const DWORD size = GetFinalPathNameByHandleW(handle, finalPath, MAX_PATH * 2, 0);
    CloseHandle(handle);
    // With too small a buffer the call returns the size it needs instead of 0, so both ends of the
    // range mean that there is no usable text.
    if (size == 0 || size >= MAX_PATH * 2) return L"";
    std::wstring final = finalPath;
    // Windows answers in the long form: "\\?\C:\Games" becomes "C:\Games" here and "c:\games"
    // after the next step.
    if (final.compare(0, 4, L"\\\\?\\") == 0) final = final.substr(4);
    CharLowerBuffW(&final[0], DWORD(final.size()));
    return final;
}

std::wstring ShortPath(const std::wstring& path)
{
    wchar_t shortPath[MAX_PATH] = {};
    const DWORD size = GetShortPathNameW(path.c_str(), shortPath, MAX_PATH);
    // As in FinalPath, a size at or above the buffer's is the size needed, not the length written.
    return size > 0 && size < MAX_PATH ? shortPath : L"";
}

// Converts only to learn whether a character had to be replaced. WC_NO_BEST_FIT_CHARS makes a near
// match count as a replacement too, so an accented letter turned into its plain one doesn't pass
// as fitting.
bool FitsAnsiCodePage(const std::wstring& text)
{
    BOOL usedDefault = FALSE;
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.c_str(), -1, nullptr, 0, nullptr, &usedDefault);
    return !usedDefault;
}

// True for files and folders alike.
bool Exists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Binary mode keeps line ends as given. A file already there is emptied first, and a missing
// folder is not created.
bool WriteFile(const std::wstring& path, const std::string& bytes)
{
    std::ofstream file(path.c_str(), std::ios::binary | std::ios::trunc);
    file << bytes;
    return bool(file);
}

// A log as Setup and the uninstaller write it: UTF-16 after its byte-order mark.
static std::wstring ReadLog(const std::wstring& path)
{
    const std::string bytes = ReadWholeFile(path);
    if (bytes.size() < 2) return L"";
    // Skips the two bytes of the mark and counts in whole characters: a log of 8 bytes gives (8 -
    // 2) / 2 = 3 characters, and an odd byte at the end is dropped.
    return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data() + 2), (bytes.size() - 2) / sizeof(wchar_t));
}

std::wstring ReadUninstallLog(const std::wstring& folder)
{
    return ReadLog(folder + L"\\Uninstall.log");
}

const wchar_t kFilesKey[]
        = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Velmora 3D Screensaver_is1\\Files";

// A file's size in bytes, a space, and its SHA-256 in base64, as one text to compare. Empty when
// Windows gives no cryptographic provider.
std::wstring Fingerprint(const std::wstring& path)
{
    const std::string bytes = ReadWholeFile(path);
    HCRYPTPROV provider = 0;
    HCRYPTHASH hash = 0;
    BYTE digest[32] = {};
    DWORD digestSize = sizeof(digest);
    // PROV_RSA_AES is the provider type that knows SHA-256, and CRYPT_VERIFYCONTEXT asks for no
    // stored keys, so no key container has to exist for the account.
    if (!CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT)) return L"";
    CryptCreateHash(provider, CALG_SHA_256, 0, 0, &hash);
    CryptHashData(hash, reinterpret_cast<const BYTE*>(bytes.data()), DWORD(bytes.size()), 0);
    CryptGetHashParam(hash, HP_HASHVAL, digest, &digestSize, 0);
    CryptDestroyHash(hash);
    CryptReleaseContext(provider, 0);
    wchar_t text[64] = {};
    // 32 bytes make 44 base64 characters, 45 with the closing null, so 64 is enough.
    DWORD textSize = 64;
    CryptBinaryToStringW(digest, sizeof(digest), CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF, text, &textSize);
    return std::to_wstring(bytes.size()) + L" " + text;
}

// Makes the link with the Unix ln and then checks that Windows' side sees a reparse point, since a
// case about links would prove nothing on a plain folder.
FolderLink::FolderLink(const std::wstring& link, const std::wstring& target) : m_link(UnixPath(link))
{
    EXPECT_TRUE(RunUnix({"/bin/ln", "-s", UnixPath(target), m_link}));
    EXPECT_EQ(FILE_ATTRIBUTE_REPARSE_POINT, GetFileAttributesW(link.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT);
}

FolderLink::~FolderLink()
{
    // Removes the link itself, not the folder it points to.
    RunUnix({"/bin/rm", "-f", m_link});
}

// Programs started through Start inherit this process's environment, so the value reaches them for
// as long as the object lives. 32768 characters is the most a variable can hold.
ScopedVariable::ScopedVariable(const wchar_t* name, const std::wstring& value) : m_name(name)
{
    wchar_t old[32768] = {};
    m_had = GetEnvironmentVariableW(name, old, 32768) > 0;
    m_old = old;
    SetEnvironmentVariableW(name, value.c_str());
}

ScopedVariable::~ScopedVariable()
{
    // A null value deletes the variable, which is how one that wasn't there before goes away
    // again.
    SetEnvironmentVariableW(m_name, m_had ? m_old.c_str() : nullptr);
}

// Gives the write permission to the Unix "others" for the object's life. The destructor takes it
// away without looking at what the folder had before, so the folder should start without it.
WritableForEveryone::WritableForEveryone(const std::wstring& folder) : m_folder(UnixPath(folder))
{
    EXPECT_TRUE(RunUnix({"/bin/chmod", "o+w", m_folder}));
}

WritableForEveryone::~WritableForEveryone()
{
    RunUnix({"/bin/chmod", "o-w", m_folder});
}

static const wchar_t kMarkerRuns[] = L"C:\\Marker runs.txt";
const wchar_t kMarkerExitCode[] = L"VELMORA_MARKER_EXIT_CODE";

// Puts the marker program at `path` in place of whatever is there. Deleting first makes the write
// create a new file, and deleting the record last means that MarkerRuns tells only of runs after
// this call.
void PlantMarker(const std::wstring& path)
{
    const std::string program = ReadWholeFile(BuildPath(MarkerProgramFile()));
    EXPECT_FALSE(program.empty());
    DeleteFileW(path.c_str());
    EXPECT_TRUE(WriteFile(path, program));
    DeleteFileW(kMarkerRuns);
}

std::string MarkerRuns()
{
    return ReadWholeFile(kMarkerRuns);
}

// Names only, without the folder. "." and ".." are left out, which RemoveTree depends on: it calls
// itself for each entry and would otherwise never leave the folder, or climb out of it. A folder
// that can't be listed gives an empty list.
static std::vector<std::wstring> Entries(const std::wstring& folder, const wchar_t* pattern = L"*")
{
    std::vector<std::wstring> entries;
    WIN32_FIND_DATAW found = {};
    HANDLE search = FindFirstFileW((folder + L"\\" + pattern).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return entries;
    do {
        if (lstrcmpW(found.cFileName, L".") != 0 && lstrcmpW(found.cFileName, L"..") != 0)
            entries.push_back(found.cFileName);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return entries;
}

// Looks in both temporary folders and one level deeper, because a copy's folder may hold another
// of the same pattern. The outer folder comes before its inner ones in the result.
std::vector<std::wstring> CopyFolders()
{
    std::vector<std::wstring> folders;
    for (const std::wstring& temporary : {TemporaryFolder(), WindowsTemporaryFolder()})
        for (const std::wstring& entry : Entries(temporary, L"~nsu*")) {
            const std::wstring folder = temporary + L"\\" + entry;
            if (!(GetFileAttributesW(folder.c_str()) & FILE_ATTRIBUTE_DIRECTORY)) continue;
            folders.push_back(folder);
            for (const std::wstring& inner : Entries(folder, L"~nsu*")) folders.push_back(folder + L"\\" + inner);
        }
    return folders;
}

// The path of the ready file goes to the helper as its last argument. A file left by an earlier
// helper is deleted before the start, or it would end the wait at once.
RacingHelper::RacingHelper(std::vector<std::string> arguments)
{
    DeleteFileW(m_ready.c_str());
    arguments.push_back(UnixPath(m_ready));
    EXPECT_TRUE(StartUnix(std::move(arguments)));
    // The helper starts in a fraction of a second; it says so once it watches.
    for (int round = 0; round < 500 && !Exists(m_ready); ++round) Sleep(20);
    EXPECT_TRUE(Exists(m_ready)) << "the racing helper did not start";
}

RacingHelper::~RacingHelper()
{
    // The ready file's content is the helper's process id, so the helper can be ended only if it
    // got as far as writing it.
    const std::string id = ReadWholeFile(m_ready);
    if (!id.empty()) RunUnix({"/bin/kill", id});
    DeleteFileW(m_ready.c_str());
}

// `view` picks the 32-bit or 64-bit side of the registry. A key that exists but can't be opened
// for reading counts as missing.
bool KeyExists(HKEY root, const wchar_t* key, REGSAM view)
{
    HKEY opened = nullptr;
    if (RegOpenKeyExW(root, key, 0, KEY_READ | view, &opened) != ERROR_SUCCESS) return false;
    RegCloseKey(opened);
    return true;
}

// A value's bytes and type; false when there is none.
static bool ReadValue(
        HKEY root, const wchar_t* key, const wchar_t* name, REGSAM view, DWORD& type, std::vector<BYTE>& data)
{
    HKEY opened = nullptr;
    if (RegOpenKeyExW(root, key, 0, KEY_READ | view, &opened) != ERROR_SUCCESS) return false;
    data.assign(4096, 0);
    // The buffer is zeroed and its last character is not offered to Windows, so text stored
    // without a closing null still ends inside it. A value longer than the 4094 bytes offered
    // makes the query fail and reads as missing.
    DWORD size = DWORD(data.size()) - sizeof(wchar_t);
    const bool read = RegQueryValueExW(opened, name, nullptr, &type, data.data(), &size) == ERROR_SUCCESS;
    RegCloseKey(opened);
    return read;
}

// A value of another type, REG_EXPAND_SZ for one, also reads as "<missing>". Cases compare against
// that text, which keeps a missing value apart from an empty one.
std::wstring ReadText(HKEY root, const wchar_t* key, const wchar_t* name, REGSAM view)
{
    DWORD type = 0;
    std::vector<BYTE> data;
    if (!ReadValue(root, key, name, view, type, data) || type != REG_SZ) return L"<missing>";
    return reinterpret_cast<const wchar_t*>(data.data());
}

// 0xFFFFFFFF stands for a missing value or one of another type, so a stored 0xFFFFFFFF can't be
// told from those.
DWORD ReadDword(HKEY root, const wchar_t* key, const wchar_t* name, REGSAM view)
{
    DWORD type = 0;
    std::vector<BYTE> data;
    if (!ReadValue(root, key, name, view, type, data) || type != REG_DWORD) return 0xFFFFFFFF;
    return *reinterpret_cast<const DWORD*>(data.data());
}

// Creates the key when it isn't there. The size is in bytes and includes the closing null: "fr" is
// written as (2 + 1) * 2 = 6 bytes.
bool WriteText(HKEY root, const wchar_t* key, const wchar_t* name, const std::wstring& text, REGSAM view)
{
    HKEY opened = nullptr;
    if (RegCreateKeyExW(root, key, 0, nullptr, 0, KEY_SET_VALUE | view, nullptr, &opened, nullptr) != ERROR_SUCCESS)
        return false;
    const bool written = RegSetValueExW(opened, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                 DWORD((text.size() + 1) * sizeof(wchar_t)))
            == ERROR_SUCCESS;
    RegCloseKey(opened);
    return written;
}

// False also when the key or the value wasn't there, so cleanup can call it without checking and
// drop the result.
bool DeleteValue(HKEY root, const wchar_t* key, const wchar_t* name, REGSAM view)
{
    HKEY opened = nullptr;
    if (RegOpenKeyExW(root, key, 0, KEY_SET_VALUE | view, &opened) != ERROR_SUCCESS) return false;
    const bool deleted = RegDeleteValueW(opened, name) == ERROR_SUCCESS;
    RegCloseKey(opened);
    return deleted;
}

// An empty `folder` starts the program in this process's current folder. The process handle
// belongs to the caller, who normally gives it to Finish; on failure the result holds a null
// process.
Started Start(std::wstring commandLine, const std::wstring& folder)
{
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info = {};
    // CreateProcessW may write into the command line it is given, which is why the text comes by
    // value and is passed as a writable buffer.
    if (!CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                folder.empty() ? nullptr : folder.c_str(), &startup, &info)) {
        // Said where it happened: the caller's assertion only sees that no process came.
        std::fprintf(stderr, "could not start %ls: error %lu\n", commandLine.c_str(), GetLastError());
        return {};
    }
    CloseHandle(info.hThread);
    return {info.hProcess, info.dwProcessId};
}

// Takes over `token` and closes it whether or not the program starts, so a caller must not use it
// again. Unlike Start, a failure here fails the case itself.
Started StartWithToken(HANDLE token, std::wstring commandLine)
{
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info = {};
    const bool started = CreateProcessAsUserW(
            token, nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info);
    CloseHandle(token);
    if (!started) {
        ADD_FAILURE() << "could not start " << Narrow(commandLine) << ": error " << GetLastError();
        return {};
    }
    CloseHandle(info.hThread);
    return {info.hProcess, info.dwProcessId};
}

// Waits up to `bound` ms and gives the exit code. A process still running then is ended and
// reported as -1, not as the 99 it is ended with. The handle is closed either way, so each handle
// may come here once only.
int Finish(HANDLE process, DWORD bound)
{
    int code = -1;
    if (WaitForSingleObject(process, bound) == WAIT_OBJECT_0) {
        DWORD exitCode = 0;
        GetExitCodeProcess(process, &exitCode);
        code = int(exitCode);
    } else {
        TerminateProcess(process, 99);
        // Ending a process is not immediate; this gives it time to let go of its files before the
        // case goes on.
        WaitForSingleObject(process, 10000);
    }
    CloseHandle(process);
    return code;
}

// Asks the variables in the order in which Unix locales rank them and takes the first that isn't
// empty. "de_DE.UTF-8" gives "de"; "C", or no variable at all, gives "en".
std::string LanguageOfTheLocale()
{
    std::string locale;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        char value[64] = {};
        if (GetEnvironmentVariableA(name, value, sizeof(value)) && value[0]) {
            locale = value;
            break;
        }
    }
    const std::string language = locale.substr(0, 2);
    return language == "de" || language == "fr" || language == "ru" ? language : "en";
}

// Quoted because it is the start of a command line: the path may hold spaces, and callers append
// switches to it.
std::wstring SetupProgram()
{
    return L"\"" + BuildPath(TestSetupFile()) + L"\"";
}

std::wstring ShippedSetupProgram()
{
    return L"\"" + BuildPath(ShippedSetupFile()) + L"\"";
}

std::wstring PausingSetupProgram()
{
    return L"\"" + BuildPath(PausingSetupFile()) + L"\"";
}

static int RunSilently(const std::wstring& setupProgram, const std::wstring& arguments)
{
    const Started setup = Start(setupProgram + L" /S " + arguments);
    // -2 means that Setup never started, apart from Finish's -1 for one that ran past its bound.
    return setup.process ? Finish(setup.process, kSetupBound) : -2;
}

int RunSetup(const std::wstring& arguments)
{
    return RunSilently(SetupProgram(), arguments);
}

int RunShippedSetup(const std::wstring& arguments)
{
    return RunSilently(ShippedSetupProgram(), arguments);
}

// The first running process started by `parent`. Windows keeps the parent's id in the child's
// entry after the parent has ended, so this works once the parent is finished. The process is null
// when there is none, and the caller closes the handle otherwise.
Started ChildOf(DWORD parent)
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    Started child;
    for (BOOL more = Process32FirstW(snapshot, &entry); more && !child.process; more = Process32NextW(snapshot, &entry))
        if (entry.th32ParentProcessID == parent) {
            child.process = OpenProcess(
                    SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE, FALSE, entry.th32ProcessID);
            child.id = entry.th32ProcessID;
        }
    CloseHandle(snapshot);
    return child;
}

// The program started first may hand over to a child and end before it. The child's exit code is
// then the answer; without a running child, the first program's own code is.
int RunUninstallerPlainly(const std::wstring& folder, const std::wstring& arguments)
{
    const Started first = Start(L"\"" + folder + L"\\" + kUninstaller + L"\" /S " + arguments);
    if (!first.process) return -2;
    const int firstCode = Finish(first.process, kSetupBound);
    const Started copy = ChildOf(first.id);
    return copy.process ? Finish(copy.process, kSetupBound) : firstCode;
}

// The exit code of `run`, or kShownWindow as soon as it shows a window (it is ended then).
static int FinishUnattended(const Started& run)
{
    // Looks for a dialog about every 50 ms until the bound, with the wait on the process as the
    // pace, so a run that ends is noticed without delay.
    for (DWORD waited = 0; waited < kSetupBound; waited += 50) {
        if (VisibleDialogOf(run.id)) {
            TerminateProcess(run.process, 99);
            Finish(run.process, 10000);
            return kShownWindow;
        }
        if (WaitForSingleObject(run.process, 50) == WAIT_OBJECT_0) break;
    }
    // With a bound of 0 this only collects: an ended process gives its code, and one still running
    // after the loop is ended and gives -1.
    return Finish(run.process, 0);
}

// The same two steps as RunUninstallerPlainly, with both the first program and its child watched
// for windows. The command line is used as it stands, so the caller adds any silent switch.
int RunUnattended(const std::wstring& commandLine)
{
    const Started first = Start(commandLine);
    if (!first.process) return -2;
    const int firstCode = FinishUnattended(first);
    if (firstCode == kShownWindow) return firstCode;
    const Started copy = ChildOf(first.id);
    return copy.process ? FinishUnattended(copy) : firstCode;
}

// Gives the exit code of the very program at `path`; a child it leaves running is not waited for.
int RunUninstallerAt(const std::wstring& path, const std::wstring& arguments)
{
    const Started uninstaller = Start(L"\"" + path + L"\" /S " + arguments);
    return uninstaller.process ? Finish(uninstaller.process, kSetupBound) : -2;
}

int RunQuietUninstallString()
{
    // Run exactly as registered, with nothing added. Should the value be missing, the text
    // "<missing>" starts no program and the result is -2.
    const std::wstring command = ReadText(HKEY_LOCAL_MACHINE, kUninstallKey, L"QuietUninstallString", KEY_WOW64_32KEY);
    const Started uninstaller = Start(command);
    return uninstaller.process ? Finish(uninstaller.process, kSetupBound) : -2;
}

// The paths Windows is to delete at its next start. Entries that have a target are renames and are
// left out.
std::vector<std::wstring> RemovedAtRestart()
{
    std::vector<std::wstring> removed;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"System\\CurrentControlSet\\Control\\Session Manager", 0, KEY_READ, &key)
            != ERROR_SUCCESS)
        return removed;
    std::vector<wchar_t> pairs(65536);
    // Two characters at the end are kept back and stay zero, so the walk below finds an end even
    // if the stored value lacks one.
    DWORD size = DWORD(pairs.size() * sizeof(wchar_t)) - 2 * sizeof(wchar_t);
    if (RegQueryValueExW(
                key, L"PendingFileRenameOperations", nullptr, nullptr, reinterpret_cast<BYTE*>(pairs.data()), &size)
            == ERROR_SUCCESS) {
        // Pairs of "\??\source" and the target, empty for a deletion.
        for (const wchar_t* entry = pairs.data(); *entry;) {
            const std::wstring source = entry;
            entry += source.size() + 1;
            const std::wstring target = entry;
            entry += target.size() + 1;
            if (target.empty()) {
                std::wstring path = source.compare(0, 4, L"\\??\\") == 0 ? source.substr(4) : source;
                if (path.size() > 3 && path.back() == L'\\') path.pop_back();
                removed.push_back(path);
            }
        }
    }
    RegCloseKey(key);
    return removed;
}

// Whether nothing at `path` outlives the next restart. A missing path passes. A file passes only
// when it is listed for deletion and is one of the two uninstaller programs. A folder passes when
// it is listed and everything in it passes too, because Windows deletes only an empty folder at
// restart: one forgotten file would keep it.
static bool LeftToTheRestart(const std::wstring& path, const std::vector<std::wstring>& removed)
{
    if (!Exists(path)) return true;
    const bool atRestart = std::any_of(removed.begin(), removed.end(),
            [&](const std::wstring& entry) { return lstrcmpiW(entry.c_str(), path.c_str()) == 0; });
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        const std::wstring name = path.substr(path.find_last_of(L'\\') + 1);
        return atRestart
                && (lstrcmpiW(name.c_str(), kUninstaller) == 0 || lstrcmpiW(name.c_str(), kUninstallerProgram) == 0);
    }
    WIN32_FIND_DATAW entry = {};
    HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &entry);
    // Starting from the folder's own listing means that an unlisted folder fails without a look
    // inside, and the first entry that fails ends the walk.
    bool left = atRestart;
    for (BOOL more = search != INVALID_HANDLE_VALUE; more && left; more = FindNextFileW(search, &entry)) {
        const std::wstring name = entry.cFileName;
        if (name != L"." && name != L"..") left = LeftToTheRestart(path + L"\\" + name, removed);
    }
    if (search != INVALID_HANDLE_VALUE) FindClose(search);
    return left;
}

// Reads the list once and uses it for the whole tree.
bool GoneOrLeftToTheRestart(const std::wstring& path)
{
    return LeftToTheRestart(path, RemovedAtRestart());
}

// Waits for a program named `image`, whoever started it, and gives its handle and full path; the
// caller closes the handle. It gives up when `starter` ends or after 1200 rounds of 100 ms, about
// two minutes. A case that has no starter left passes its own process, so only the bound counts.
HANDLE WaitForProcess(HANDLE starter, const wchar_t* image, std::wstring& path)
{
    for (int round = 0; round < 1200; ++round) {
        HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
        PROCESSENTRY32W entry = {};
        entry.dwSize = sizeof(entry);
        HANDLE found = nullptr;
        for (BOOL more = Process32FirstW(snapshot, &entry); more && !found; more = Process32NextW(snapshot, &entry))
            if (lstrcmpiW(entry.szExeFile, image) == 0)
                found = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION | PROCESS_TERMINATE, FALSE,
                        entry.th32ProcessID);
        CloseHandle(snapshot);
        if (found) {
            wchar_t buffer[MAX_PATH * 2] = {};
            DWORD size = MAX_PATH * 2;
            QueryFullProcessImageNameW(found, 0, buffer, &size);
            path = buffer;
            return found;
        }
        // Comes after the look, so a starter that has already ended still gets one full search.
        if (WaitForSingleObject(starter, 100) == WAIT_OBJECT_0) return nullptr;
    }
    return nullptr;
}

bool WaitUntilTakingInput(HANDLE process, DWORD boundMs)
{
    const ULONGLONG end = GetTickCount64() + boundMs;
    for (;;) {
        const ULONGLONG now = GetTickCount64();
        if (now >= end) return false;
        // Worked out anew each round, so repeated waits together stay within `boundMs`.
        const DWORD left = static_cast<DWORD>(end - now);
        // 0 means that the process is idle and waiting for input. The call can also fail at once,
        // so the wait below keeps the loop from spinning.
        if (WaitForInputIdle(process, left) == 0) return true;
        // Not started yet, or ended: the wait on the process paces the next ask.
        if (WaitForSingleObject(process, std::min<DWORD>(left, 50)) == WAIT_OBJECT_0) return false;
    }
}

// A visible dialog of the process besides `except` (a message box, a folder chooser).
// Waits, paced by the wait on Setup's process, until `ready` holds; false when Setup ended or the bound passed.
bool WaitUntil(HANDLE setup, const std::function<bool()>& ready)
{
    // 1200 rounds of 50 ms make about a minute, plus the time `ready` itself takes. `ready` is
    // asked before the first wait, so a condition that already holds costs nothing.
    for (int round = 0; round < 1200; ++round) {
        if (ready()) return true;
        if (WaitForSingleObject(setup, 50) == WAIT_OBJECT_0) return false;
    }
    return false;
}

// Like WaitUntil, but wakes as soon as a name appears or goes in the watched folders, to catch a
// step that lasts only a moment. False when the process ended or kSetupBound passed without it.
bool WaitForStep(HANDLE process, const Watched& watched, const std::function<bool()>& ready)
{
    // Armed before the first look, so that no change between a look and the wait goes unseen.
    std::vector<HANDLE> waits;
    for (const std::wstring& folder : watched.folders) {
        const HANDLE change = FindFirstChangeNotificationW(
                folder.c_str(), watched.subtree, FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME);
        // A folder that can't be watched is left out; the 50 ms limit on the wait below then still
        // brings a regular look.
        if (change != INVALID_HANDLE_VALUE) waits.push_back(change);
    }
    // The process goes last, so its place in the list equals the number of watched folders: with
    // two folders it is index 2, and a wake with that index means that the process ended.
    const size_t changes = waits.size();
    waits.push_back(process);
    const DWORD start = GetTickCount();
    bool found = false;
    while (!(found = ready()) && GetTickCount() - start < kSetupBound) {
        const DWORD woke = WaitForMultipleObjects(DWORD(waits.size()), waits.data(), FALSE, 50);
        if (woke == WAIT_OBJECT_0 + changes) {
            // One last look, since the step may have come between the look before and the
            // process's end.
            found = ready();
            break;
        }
        // Armed again before the next look.
        for (size_t i = 0; i < changes; ++i)
            if (WaitForSingleObject(waits[i], 0) == WAIT_OBJECT_0) FindNextChangeNotification(waits[i]);
    }
    // Only the change handles are closed; the process handle is the caller's.
    for (size_t i = 0; i < changes; ++i) FindCloseChangeNotification(waits[i]);
    return found;
}

// The logs of silent runs that ended on a refusal, Setup's and the uninstaller's.
static const wchar_t kSilentLogs[] = L"Velmora 3D Screensaver * #*.log";

// Gives the text of all these logs together and deletes them, so a second call tells only of later
// runs. TearDown calls it for the deletion alone.
std::wstring TakeSilentLogs()
{
    std::wstring logs;
    for (const std::wstring& entry : Entries(TemporaryFolder(), kSilentLogs)) {
        logs += ReadLog(TemporaryFolder() + L"\\" + entry);
        DeleteFileW((TemporaryFolder() + L"\\" + entry).c_str());
    }
    return logs;
}

// Works for a file, a folder or nothing at all, and reports no failure. A folder is emptied before
// it is removed because RemoveDirectoryW refuses one that still has entries.
void RemoveTree(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        for (const std::wstring& entry : Entries(path)) RemoveTree(path + L"\\" + entry);
        RemoveDirectoryW(path.c_str());
    } else {
        // DeleteFileW refuses a read-only file, so the attribute is cleared first.
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(path.c_str());
    }
}

// Sets the length of an existing file without writing content for it, so a very large file takes
// little time to make. No sharing is allowed: this fails while another program has the file open.
bool GrowSparse(const std::wstring& path, LONGLONG size)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER end;
    end.QuadPart = size;
    const bool grown = SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
    CloseHandle(file);
    return grown;
}

LONGLONG FileSize(const std::wstring& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return -1;
    // The low half is unsigned and joins the high one unchanged: high 1 and low 0 give 4294967296.
    // A missing file gives -1 above, apart from an empty one's 0.
    return LONGLONG(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
}

// Ends what Setup, the uninstaller (and its copies) and the installed programs left running.
static void EndOurProcesses()
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        const std::wstring image = entry.szExeFile;
        // "Setup" may stand anywhere in the name, in just this spelling, and "Un_" only at its
        // start. The match is by name alone, so a test program with "Setup" in its own name would
        // end itself here.
        if (lstrcmpiW(image.c_str(), kPlayer) != 0 && lstrcmpiW(image.c_str(), kModule) != 0
                && lstrcmpiW(image.c_str(), kUninstaller) != 0 && lstrcmpiW(image.c_str(), kUninstallerProgram) != 0
                && image.find(L"Setup") == std::wstring::npos
                && lstrcmpiW(image.c_str(), L"Un.exe") != 0 && _wcsnicmp(image.c_str(), L"Un_", 3) != 0)
            continue;
        HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, entry.th32ProcessID);
        if (!process) continue;
        TerminateProcess(process, 0);
        // Windows won't delete a program's file while it runs, and TearDown deletes these files
        // next.
        WaitForSingleObject(process, 10000);
        CloseHandle(process);
    }
    CloseHandle(snapshot);
}

// The folders where Setup, the uninstaller and the cases make files and folders of their own: whatever a case made
// there goes at its end, so that the next case, of this fixture or of another sharing the prefix, finds them as the
// first case found them.
static std::vector<std::wstring> WrittenFolders()
{
    // "C:" has no backslash because Entries and RemoveTree add one. SetUp and TearDown pair this
    // list with m_entries by position, so the order must be the same on each call.
    return {L"C:", SpecialFolder(CSIDL_PROGRAM_FILES), TemporaryFolder(), WindowsTemporaryFolder(), StartMenuFolder()};
}

void Installer::SetUp()
{
    // Stops before anything is noted. GoogleTest still calls TearDown after a failed SetUp, which
    // then finds m_entries empty.
    ASSERT_FALSE(Registered()) << "an installation is there already: a case before did not put Windows back";
    m_entries.clear();
    for (const std::wstring& folder : WrittenFolders()) m_entries.push_back(Entries(folder));
    // Kept because TearDown deletes the whole key this value lies in and has to write it back.
    m_analytics = ReadText(HKEY_LOCAL_MACHINE, kQuorlinKey, L"DisableAnalytics");
}

void Installer::TearDown()
{
    // First of all, as running programs would hold their files and could write new ones during the
    // cleanup.
    EndOurProcesses();
    // Files: what the case made in the folders written to (the drive's root, Program Files, the temporary folders,
    // the Start menu), the default folder, ours in the system folder and the Start menu, NSIS's copies and Setup's
    // private folders in the temporary folders.
    const std::vector<std::wstring> folders = WrittenFolders();
    // The check against m_entries matters after a SetUp that stopped early: with nothing noted,
    // every entry would look new and be deleted. Only top-level names are compared, so changes
    // inside a folder that was already there are not undone here.
    for (size_t i = 0; i < folders.size() && i < m_entries.size(); ++i)
        for (const std::wstring& entry : Entries(folders[i]))
            if (std::find(m_entries[i].begin(), m_entries[i].end(), entry) == m_entries[i].end())
                RemoveTree(folders[i] + L"\\" + entry);
    // Removed by name even if it was there at SetUp, so an installation left by an earlier case
    // doesn't stay for the next.
    RemoveTree(DefaultFolder());
    RemoveTree(SystemModule());
    RemoveTree(SystemModule().substr(0, SystemModule().rfind(L'\\')) + L"\\Velmora.log");
    RemoveTree(StartMenuFolder() + L"\\Velmora 3D Animated Wallpaper.lnk");
    RemoveTree(StartMenuFolder() + L"\\Velmora 3D Screensaver Settings.lnk");
    for (const std::wstring& temporary : {TemporaryFolder(), WindowsTemporaryFolder()})
        for (const std::wstring& entry : Entries(temporary, L"~nsu*")) RemoveTree(temporary + L"\\" + entry);
    TakeSilentLogs();
    // The registry: ours, and the maker's key as the harness made it.
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, kQuorlinKey);
    // Written only if SetUp found it, so a harness without the value doesn't gain one.
    if (m_analytics != L"<missing>") WriteText(HKEY_LOCAL_MACHINE, kQuorlinKey, L"DisableAnalytics", m_analytics);
    HKEY uninstall = nullptr;
    // RegDeleteTreeW takes no registry view, so the parent is opened in the 32-bit one and the
    // product's key is deleted through that handle, its Files key with it.
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall", 0,
                KEY_ALL_ACCESS | KEY_WOW64_32KEY, &uninstall)
            == ERROR_SUCCESS) {
        RegDeleteTreeW(uninstall, L"Velmora 3D Screensaver_is1");
        RegCloseKey(uninstall);
    }
    RegDeleteTreeW(HKEY_CURRENT_USER, kQuorlinKey);
    // Only the values go here and below: the keys belong to Windows and hold other settings.
    DeleteValue(HKEY_CURRENT_USER, kDesktopKey, L"SCRNSAVE.EXE");
    DeleteValue(HKEY_CURRENT_USER, kRunKey, kRunValue);
    // Drops the whole list, whoever made its entries, so that RemovedAtRestart starts from nothing
    // in the next case.
    DeleteValue(
            HKEY_LOCAL_MACHINE, L"System\\CurrentControlSet\\Control\\Session Manager", L"PendingFileRenameOperations");
}

// Checks a finished installation in `folder` from its files to its uninstall entry. Each check is
// an EXPECT, so one run shows everything that is wrong.
void Installer::ExpectInstalled(const std::wstring& folder, const char* language)
{
    for (const std::wstring& file : kInstalledFiles) EXPECT_TRUE(Exists(folder + L"\\" + file)) << Narrow(file);
    // Compared inside EXPECT_TRUE rather than with EXPECT_EQ, which would print both programs'
    // bytes on a failure.
    EXPECT_TRUE(ReadWholeFile(folder + L"\\" + kModule) == ReadWholeFile(SystemModule()))
            << "the module among the screensavers";
    EXPECT_EQ(Narrow(SystemModule()), ModuleFileName(kApplicationName)) << "the module the player starts";
    EXPECT_EQ(Narrow(folder), ReadInstallFolder(kApplicationName)) << "AppPath";
    EXPECT_EQ(Narrow(folder), ReadInstallLocation(kApplicationName, kUninstallSuffix)) << "InstallLocation";
    EXPECT_EQ(language, GetLanguageCode(kProductSettingsKey));

    const REGSAM view = KEY_WOW64_32KEY;
    EXPECT_EQ(L"Velmora 3D Screensaver", ReadText(HKEY_LOCAL_MACHINE, kUninstallKey, L"DisplayName", view));
    EXPECT_EQ(Widen(VELMORA_VERSION), ReadText(HKEY_LOCAL_MACHINE, kUninstallKey, L"DisplayVersion", view));
    EXPECT_EQ(L"Quorlin", ReadText(HKEY_LOCAL_MACHINE, kUninstallKey, L"Publisher", view));
    // Both name the uninstall launcher, which NSIS never copies; the caller sees the uninstall's own exit code.
    const std::wstring uninstaller = L"\"" + folder + L"\\" + kUninstaller + L"\"";
    EXPECT_EQ(uninstaller, ReadText(HKEY_LOCAL_MACHINE, kUninstallKey, L"UninstallString", view));
    // The same command with the silent switch; RunQuietUninstallString runs this text as it is
    // registered.
    EXPECT_EQ(uninstaller + L" /S", ReadText(HKEY_LOCAL_MACHINE, kUninstallKey, L"QuietUninstallString", view));
    EXPECT_EQ(L"\"" + folder + L"\\" + kPlayer + L"\",0",
            ReadText(HKEY_LOCAL_MACHINE, kUninstallKey, L"DisplayIcon", view));
    // In KB: the two programs alone take more than 10 MB.
    const DWORD size = ReadDword(HKEY_LOCAL_MACHINE, kUninstallKey, L"EstimatedSize", view);
    EXPECT_GT(size, 10000u);
    // The upper bound catches a size written in bytes, as 10 MB would be over 10000000. It also
    // catches a missing value, which ReadDword gives as 0xFFFFFFFF and which passes the check
    // above.
    EXPECT_LT(size, 1000000u);
    EXPECT_EQ(1u, ReadDword(HKEY_LOCAL_MACHINE, kUninstallKey, L"NoModify", view));
    EXPECT_EQ(1u, ReadDword(HKEY_LOCAL_MACHINE, kUninstallKey, L"NoRepair", view));
}

} // namespace SetupTest
