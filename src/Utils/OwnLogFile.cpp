// A log name opened without following a link at it, judged, then emptied through the handle.
#include "Utils/OwnLogFile.h"

#include "Utils/FormatString.h"
#include "Utils/PipeServerAccount.h"
#include "Utils/WideText.h"

namespace {

// Write, and the file's facts for the judgement (a pipe's owner among them: writing brings READ_CONTROL); no link at
// the name followed (Windows opens the link itself). A pipe's server may learn who connected, never act as them:
// identification at most, whoever made the pipe.
constexpr DWORD kLogAccess = GENERIC_WRITE | FILE_READ_ATTRIBUTES;
constexpr DWORD kLogFlags
        = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION;

HANDLE Open(const std::wstring& name, DWORD disposition)
{
    // Shared for reading only: a file another live log writes is refused before it could be emptied.
    return CreateFileW(name.c_str(), kLogAccess, FILE_SHARE_READ, nullptr, disposition, kLogFlags, nullptr);
}

// The file that stands at the name, or a new one: never made through a link to a file that isn't there yet (a new
// file is made only where nothing stands, CREATE_NEW). Once more when a file came or went between the two.
HANDLE OpenOrMake(const std::wstring& name, DWORD& error)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        HANDLE file = Open(name, OPEN_EXISTING);
        if (file != INVALID_HANDLE_VALUE) return file;
        error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND) return INVALID_HANDLE_VALUE;
        file = Open(name, CREATE_NEW);
        if (file != INVALID_HANDLE_VALUE) return file;
        error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return INVALID_HANDLE_VALUE;
    }
    return INVALID_HANDLE_VALUE;
}

bool StartsWithNoCase(const std::wstring& text, const wchar_t* start)
{
    const int length = lstrlenW(start);
    return int(text.size()) >= length && CompareStringOrdinal(text.c_str(), length, start, length, TRUE) == CSTR_EQUAL;
}

bool IsPipeName(const std::wstring& name)
{
    return StartsWithNoCase(name, L"\\\\.\\pipe\\") || StartsWithNoCase(name, L"\\\\?\\pipe\\");
}

bool IsFolderError(DWORD error)
{
    return error == ERROR_PATH_NOT_FOUND || error == ERROR_BAD_NETPATH || error == ERROR_BAD_NET_NAME
            || error == ERROR_INVALID_DRIVE;
}

// Why the name could not be opened, by what stands there as far as its attributes tell, else by the error.
std::string WhyUnopened(const std::wstring& name, DWORD error)
{
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return "it is a link, junction or other reparse point";
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) return "it is a folder";
        if ((attributes & FILE_ATTRIBUTE_READONLY) && error == ERROR_ACCESS_DENIED) return "it is read-only";
    }
    switch (error) {
    case ERROR_SHARING_VIOLATION: return "another program holds it open (another run's log, as a rule)";
    case ERROR_ACCESS_DENIED: return "access to it is denied";
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return "what stands there opens as no file (a link to a file that isn't there)";
    }
    if (IsFolderError(error)) return FormatString("its folder can't be reached (error %lu)", error);
    return FormatString("it can't be opened (error %lu)", error);
}

// Where the opened object lies, as the system resolved it; empty when that can't be read.
std::wstring FinalPath(HANDLE handle)
{
    std::wstring path(32768, L'\0');
    const DWORD length
            = GetFinalPathNameByHandleW(handle, &path[0], DWORD(path.size()), FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0 || length >= path.size()) return std::wstring();
    path.resize(length);
    return path;
}

// Where a file of that name in its folder lies: the folder as the system resolves it (links the administrator made
// above the name are the folder's own), then the name.
std::wstring ExpectedFinalPath(const std::wstring& name)
{
    const size_t separator = name.find_last_of(L"\\/");
    if (separator == std::wstring::npos) return std::wstring();
    const HANDLE folder = CreateFileW(name.substr(0, separator + 1).c_str(), FILE_READ_ATTRIBUTES,
            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
            nullptr);
    if (folder == INVALID_HANDLE_VALUE) return std::wstring();
    std::wstring path = FinalPath(folder);
    CloseHandle(folder);
    if (path.empty()) return path;
    if (path.back() != L'\\') path += L'\\';
    return path + name.substr(separator + 1);
}

// Empty when the opened object is a file of the log's own (`size`, what it holds); else why not.
std::string WhyNotOwn(HANDLE file, const std::wstring& name, unsigned long long& size)
{
    size = 0;
    const DWORD type = GetFileType(file);
    // A collector of logs, only when SYSTEM or an administrator serves it.
    if (type == FILE_TYPE_PIPE && IsPipeName(name)) return WhyPipeServerUntrusted(file);
    if (type != FILE_TYPE_DISK) return "it is no disk file";
    BY_HANDLE_FILE_INFORMATION info = {};
    if (!GetFileInformationByHandle(file, &info))
        return FormatString("what it is can't be read (error %lu)", GetLastError());
    size = (static_cast<unsigned long long>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return "it is a link, junction or other reparse point";
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return "it is a folder";
    // Windows refuses to open it for writing; an administrator under Wine is not refused.
    if (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) return "it is read-only";
    // A second name may be anyone's file: written here, it would be written there.
    if (info.nNumberOfLinks != 1)
        return FormatString("it is one file under %lu names (a hard link)", info.nNumberOfLinks);
    // A link the open went through all the same (Wine follows a Unix link whatever the flag says) shows where the
    // object lies.
    const std::wstring where = FinalPath(file), expected = ExpectedFinalPath(name);
    if (where.empty() || expected.empty()) return "where it lies can't be read";
    if (CompareStringOrdinal(where.c_str(), int(where.size()), expected.c_str(), int(expected.size()), TRUE)
            != CSTR_EQUAL)
        return "it leads elsewhere (" + Utf8FromWide(where) + ")";
    return std::string();
}

} // namespace

OwnLogFile OpenOwnLogFile(const std::string& name)
{
    OwnLogFile own;
    const std::wstring wide = WideFromUtf8(name);
    DWORD error = 0;
    const HANDLE file = OpenOrMake(wide, error);
    if (file == INVALID_HANDLE_VALUE) {
        own.why = WhyUnopened(wide, error);
        own.folderFailed = IsFolderError(error);
        return own;
    }
    unsigned long long size = 0;
    own.why = WhyNotOwn(file, wide, size);
    // Emptied only now, judged ours. An empty file is left as it is: Wine refuses to set the end of one on a full disk.
    if (own.why.empty() && size > 0) {
        LARGE_INTEGER start = {};
        if (!SetFilePointerEx(file, start, nullptr, FILE_BEGIN) || !SetEndOfFile(file))
            own.why = FormatString("it can't be emptied (error %lu)", GetLastError());
    }
    if (!own.why.empty()) {
        CloseHandle(file);
        return own;
    }
    own.handle = file;
    return own;
}
