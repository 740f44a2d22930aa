// The minidump writer: the dump's folder and name in wide form, fixed buffers, DbgHelp loaded beside the start.
#include "Utils/MinidumpWriter.h"

#include "Utils/WideText.h"
#include "Utils/FormatString.h"
#include "Utils/LongPathForm.h"
#include "Utils/Log.h"
#include "Utils/ProgramFolder.h"
#include "Utils/SystemLibrary.h"

#include <dbghelp.h>

namespace {

typedef BOOL(WINAPI* MiniDumpWriteDumpFunction)(HANDLE, DWORD, HANDLE, MINIDUMP_TYPE, PMINIDUMP_EXCEPTION_INFORMATION,
        PMINIDUMP_USER_STREAM_INFORMATION, PMINIDUMP_CALLBACK_INFORMATION);
typedef DWORD(WINAPI* SymSetOptionsFunction)(DWORD);
typedef DWORD(WINAPI* SymGetOptionsFunction)();
typedef BOOL(WINAPI* SymInitializeFunction)(HANDLE, PCSTR, BOOL);

// Resolved by a thread of its own made with the crash thread, beside the start: at crash time the loader's lock may
// be held for good.
MiniDumpWriteDumpFunction g_pfnWriteDump = nullptr;
SymInitializeFunction g_pfnIntroduceProcess = nullptr;

// The longest name the system takes in the "\\?\" form, and the longest a dump's own name adds to its folder:
// "minidump-", a process id, "-", a time stamp, ".dmp".
constexpr size_t kLongPathChars = 32767;
constexpr size_t kLongestDumpNameChars = 9 + 10 + 1 + 20 + 4;

// The dump's folder, found at the set-up, and the dump written, named at the crash: fixed buffers, so that the dump
// path allocates nothing; wide, so that a folder with no ANSI form (a user's name in another script) takes a dump;
// as long as the system's longest name, so that any temporary folder does.
wchar_t g_szDumpFolder[kLongPathChars + 1] = {};
wchar_t g_szWrittenDump[kLongPathChars + 1] = {};
// The same name in UTF-8, for the log line and the report: at most three bytes a UTF-16 unit.
char g_szWrittenDumpName[3 * kLongPathChars + 1] = {};

const wchar_t kDumpPrefix[] = L"minidump-";
const wchar_t kDumpExtension[] = L".dmp";

// A redistributable DbgHelp beside the program wins; else the system's own,
// never one found on the search path.
HMODULE LoadDbgHelp()
{
    const std::wstring path = ProgramFolderPathW("DBGHELP.DLL");
    if (!path.empty()) {
        // Its imports come from the system folder, never from the program's.
        if (HMODULE module
                = LoadLibraryWithSearch(path, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32))
            return module;
    }
    return LoadSystemLibrary("DBGHELP.DLL");
}

// A dump holds no symbols, but a DbgHelp that meets the process first while writing it may read every module's
// debug information (Wine's does: about 20 s for ours and the system's).
void DeferSymbolLoading(HMODULE dbgHelp)
{
    auto setOptions = reinterpret_cast<SymSetOptionsFunction>(
            reinterpret_cast<void*>(GetProcAddress(dbgHelp, "SymSetOptions")));
    auto getOptions = reinterpret_cast<SymGetOptionsFunction>(
            reinterpret_cast<void*>(GetProcAddress(dbgHelp, "SymGetOptions")));
    if (setOptions && getOptions) setOptions(getOptions() | SYMOPT_DEFERRED_LOADS);
}

// A dump writer that meets the process first while writing the dump takes in all of its modules, and Wine's then
// copies every function's unwind record of each module into the dump (records that the module's own file holds), each
// read out of the process by a server request that stops it: some 48,000 reads, most of a crash's CPU. Introduced
// first without its modules, the writer lists them for the dump alone. The introduction itself is left to the crash:
// in Wine it is about 0.15 s of such reads, which stop every thread of the start.
void IntroduceProcessToDbgHelp()
{
    if (g_pfnIntroduceProcess) g_pfnIntroduceProcess(GetCurrentProcess(), nullptr, FALSE);
}

// The full path of a folder named by the environment, ending in a backslash; empty when there is none.
std::wstring FullFolderPath(const std::wstring& folder)
{
    if (folder.empty()) return std::wstring();
    std::wstring full(kLongPathChars + 1, L'\0');
    const DWORD length = GetFullPathNameW(folder.c_str(), DWORD(full.size()), &full[0], nullptr);
    if (length == 0 || length >= full.size()) return std::wstring();
    full.resize(length);
    if (full.back() != L'\\') full += L'\\';
    return full;
}

std::wstring EnvironmentValue(const wchar_t* name)
{
    std::wstring value(kLongPathChars + 1, L'\0');
    const DWORD length = GetEnvironmentVariableW(name, &value[0], DWORD(value.size()));
    return length > 0 && length < value.size() ? value.substr(0, length) : std::wstring();
}

// This user's temporary folder, wide; empty when it has no usable form. The system's answer, or, for a folder past
// the length the system's call takes (Wine's refuses past MAX_PATH), the same places looked at in the same order by
// hand. A folder whose dump names would reach MAX_PATH is given in the "\\?\" form, which the system takes past it
// whether or not the program declares long paths and the machine allows them.
std::wstring TemporaryFolder()
{
    wchar_t system[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathW(MAX_PATH + 1, system);
    std::wstring folder = length > 0 && length <= MAX_PATH ? std::wstring(system, length) : std::wstring();
    for (const wchar_t* name : {L"TMP", L"TEMP", L"USERPROFILE"}) {
        if (!folder.empty()) break;
        folder = FullFolderPath(EnvironmentValue(name));
    }
    if (folder.empty() || folder.size() + kLongestDumpNameChars < MAX_PATH) return folder;
    return LongPathForm(folder);
}

// Appends to a fixed buffer; false when it does not fit.
bool Append(wchar_t* buffer, size_t size, size_t& length, const wchar_t* text)
{
    for (; *text; ++text) {
        if (length + 1 >= size) return false;
        buffer[length++] = *text;
    }
    buffer[length] = L'\0';
    return true;
}

bool AppendNumber(wchar_t* buffer, size_t size, size_t& length, unsigned long long number)
{
    wchar_t digits[24];
    wchar_t* at = digits + sizeof(digits) / sizeof(digits[0]) - 1;
    *at = L'\0';
    do {
        *--at = wchar_t(L'0' + number % 10);
        number /= 10;
    } while (number);
    return Append(buffer, size, length, at);
}

// A name no other dump has: the process id and the time, opened with CREATE_NEW so that nothing that stands there
// already (a file, a link planted by someone else) is written through. The name goes into g_szWrittenDump.
HANDLE CreateMinidumpFile()
{
    if (!g_szDumpFolder[0]) return INVALID_HANDLE_VALUE;
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    const unsigned long long stamp = (static_cast<unsigned long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    wchar_t* const path = g_szWrittenDump;
    const size_t size = sizeof(g_szWrittenDump) / sizeof(g_szWrittenDump[0]);
    for (unsigned attempt = 0; attempt < 16; ++attempt) {
        size_t length = 0;
        if (!Append(path, size, length, g_szDumpFolder) || !Append(path, size, length, kDumpPrefix)
                || !AppendNumber(path, size, length, GetCurrentProcessId()) || !Append(path, size, length, L"-")
                || !AppendNumber(path, size, length, stamp + attempt) || !Append(path, size, length, kDumpExtension))
            break;
        const HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) return file;
        if (GetLastError() != ERROR_FILE_EXISTS) break;
    }
    path[0] = L'\0';
    return INVALID_HANDLE_VALUE;
}

} // namespace

void SetUpMinidumpWriter()
{
    if (g_pfnWriteDump) return;
    const std::wstring folder = TemporaryFolder();
    if (folder.size() + kLongestDumpNameChars < sizeof(g_szDumpFolder) / sizeof(g_szDumpFolder[0]))
        folder.copy(g_szDumpFolder, folder.size());
    else
        LogPrintf(&MainLog, "WARNING: the temporary folder has no usable name: a crash writes no minidump\n");
    HMODULE dbgHelp = LoadDbgHelp();
    if (!dbgHelp) {
        LogPrintf(&MainLog, "WARNING: no DBGHELP.DLL: a crash writes no minidump\n");
        return;
    }
    g_pfnWriteDump = reinterpret_cast<MiniDumpWriteDumpFunction>(
            reinterpret_cast<void*>(GetProcAddress(dbgHelp, "MiniDumpWriteDump")));
    if (!g_pfnWriteDump) {
        LogPrintf(&MainLog, "WARNING: DBGHELP.DLL has no MiniDumpWriteDump: a crash writes no minidump\n");
        return;
    }
    DeferSymbolLoading(dbgHelp);
    g_pfnIntroduceProcess = reinterpret_cast<SymInitializeFunction>(
            reinterpret_cast<void*>(GetProcAddress(dbgHelp, "SymInitialize")));
}

NoDump WriteMinidumpFile(DWORD threadId, EXCEPTION_POINTERS* pExceptionInfo)
{
    if (!g_pfnWriteDump) return {NoDump::NoWriter};
    IntroduceProcessToDbgHelp();
    const HANDLE file = CreateMinidumpFile();
    if (file == INVALID_HANDLE_VALUE) return {NoDump::NoFile, GetLastError()};
    MINIDUMP_EXCEPTION_INFORMATION info = {};
    info.ThreadId = threadId;
    info.ExceptionPointers = pExceptionInfo;
    info.ClientPointers = FALSE;
    const bool written
            = g_pfnWriteDump(GetCurrentProcess(), GetCurrentProcessId(), file, MiniDumpNormal, &info, nullptr, nullptr)
            != FALSE;
    const DWORD error = GetLastError();
    CloseHandle(file);
    if (!written) {
        DeleteFileW(g_szWrittenDump);
        g_szWrittenDump[0] = L'\0';
        return {NoDump::WriterFailed, error};
    }
    // No allocation: into the fixed buffer, which holds any name the wide one does.
    if (!WideCharToMultiByte(
                CP_UTF8, 0, g_szWrittenDump, -1, g_szWrittenDumpName, sizeof(g_szWrittenDumpName), nullptr, nullptr))
        g_szWrittenDumpName[0] = '\0';
    return {};
}

const char* WrittenMinidumpPath()
{
    return g_szWrittenDumpName;
}

bool IsMinidumpPath(const std::string& path)
{
    // Either spelling of the folder: a long one's dumps are named in the "\\?\" form.
    const std::wstring folder = PlainPathForm(TemporaryFolder());
    const std::wstring wide = PlainPathForm(WideFromUtf8(path));
    if (folder.empty() || wide.size() <= folder.size()
            || CompareStringOrdinal(wide.c_str(), int(folder.size()), folder.c_str(), int(folder.size()), TRUE)
                    != CSTR_EQUAL)
        return false;
    // "minidump-", digits, "-", digits, ".dmp": nothing else, and no sub-folder.
    const std::wstring name = wide.substr(folder.size());
    const size_t prefix = sizeof(kDumpPrefix) / sizeof(wchar_t) - 1;
    const size_t extension = sizeof(kDumpExtension) / sizeof(wchar_t) - 1;
    if (name.size() <= prefix + extension || name.compare(0, prefix, kDumpPrefix) != 0
            || name.compare(name.size() - extension, extension, kDumpExtension) != 0)
        return false;
    const std::wstring numbers = name.substr(prefix, name.size() - prefix - extension);
    const size_t dash = numbers.find(L'-');
    if (dash == 0 || dash == std::wstring::npos || dash + 1 == numbers.size()) return false;
    for (size_t i = 0; i < numbers.size(); ++i)
        if (i != dash && (numbers[i] < L'0' || numbers[i] > L'9')) return false;
    return true;
}

std::string NoDumpText(const NoDump& why)
{
    switch (why.reason) {
    case NoDump::None: break;
    case NoDump::NoWriter: return "no dump writer (DBGHELP.DLL)";
    case NoDump::SetUpUnfinished:
        return FormatString("the dump writer's set-up did not end within %lu s", kDumpWriterSetUpMs / 1000);
    case NoDump::SetUpKeepsLoaderLock:
        return FormatString("the dump writer's set-up (thread %lu) kept the loader's lock past %lu s", why.detail,
                kDumpWriterSetUpMs / 1000);
    case NoDump::LoaderLockKept: return FormatString("thread %lu kept the loader's lock", why.detail);
    case NoDump::LoaderLockHolderInHeap:
        return FormatString(
                "thread %lu keeps the loader's lock and was inside the process heap's lock when stopped", why.detail);
    case NoDump::NoFile: return FormatString("no file could be made in the temporary folder (error %lu)", why.detail);
    case NoDump::WriterFailed: return FormatString("the dump writer failed (error 0x%08lX)", why.detail);
    }
    return std::string();
}
