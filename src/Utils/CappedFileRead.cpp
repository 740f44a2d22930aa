/*
 * Reads files whole, or just their head, and reports the outcome as a CappedRead instead of
 * throwing its own errors. Both readers open through OpenForReading, which separates a file that
 * is absent from one that can't be opened. ReadFirstCappedFile relies on that difference: absence
 * alone moves it on to the next path.
 */
#include "Utils/CappedFileRead.h"

#include <windows.h>

#include <atomic>

namespace {
// Read on workers, set by tests between starts.
std::atomic<CappedFileReader> g_FirstReader {&ReadCappedFile};

HANDLE OpenForReading(const std::wstring& path, CappedRead* pFault)
{
    *pFault = CappedRead::Missing;
    if (path.empty()) return INVALID_HANDLE_VALUE;
    // Shares reading only: a file that another handle holds open for writing fails to open and
    // counts as Failed, not Missing.
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
            FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) *pFault = CappedRead::Failed;
    }
    return file;
}
} // namespace

CappedRead ReadCappedFile(const std::wstring& path, uint64_t maxBytes, std::vector<unsigned char>& bytes,
        uint64_t* size)
{
    bytes.clear();
    if (size) *size = 0;
    CappedRead fault = CappedRead::Missing;
    const HANDLE file = OpenForReading(path, &fault);
    if (file == INVALID_HANDLE_VALUE) return fault;
    LARGE_INTEGER length = {};
    CappedRead result = CappedRead::Failed;
    if (GetFileSizeEx(file, &length) && length.QuadPart >= 0) {
        if (size) *size = uint64_t(length.QuadPart);
        // Compared in 64 bits and before the resize, so an oversized file costs no memory; size
        // already holds its length for the fault text.
        if (uint64_t(length.QuadPart) > maxBytes) {
            result = CappedRead::TooLarge;
        } else {
            bytes.resize(size_t(length.QuadPart));
            DWORD read = 0;
            // An empty file is a successful read without a ReadFile call. A short read is a
            // failure, and its partial bytes are dropped.
            if (bytes.empty()
                    || (ReadFile(file, bytes.data(), DWORD(bytes.size()), &read, nullptr) && read == bytes.size()))
                result = CappedRead::Read;
            else
                bytes.clear();
        }
    }
    CloseHandle(file);
    return result;
}

CappedFileReader SetFirstCappedFileReader(CappedFileReader reader)
{
    // nullptr is replaced here, so the search can call the loaded pointer unchecked.
    return g_FirstReader.exchange(reader ? reader : &ReadCappedFile);
}

CappedRead ReadFirstCappedFile(const std::vector<std::wstring>& paths, uint64_t maxBytes,
        std::vector<unsigned char>& bytes, uint64_t* size, size_t* which)
{
    // Loaded once, so one search uses the same reader for all its paths.
    const CappedFileReader reader = g_FirstReader.load();
    for (size_t i = 0; i < paths.size(); ++i) {
        const CappedRead read = reader(paths[i], maxBytes, bytes, size);
        // TooLarge and Failed end the search too: a later folder's copy does not stand in for a
        // file that is there but unreadable.
        if (read == CappedRead::Missing) continue;
        if (which) *which = i;
        return read;
    }
    bytes.clear();
    return CappedRead::Missing;
}

CappedRead ReadFileHead(const std::wstring& path, size_t count, std::vector<unsigned char>& bytes)
{
    bytes.clear();
    CappedRead result = CappedRead::Missing;
    const HANDLE file = OpenForReading(path, &result);
    if (file == INVALID_HANDLE_VALUE) return result;
    result = CappedRead::Failed;
    if (GetFileType(file) == FILE_TYPE_DISK) {
        bytes.resize(count);
        DWORD read = 0;
        if (count == 0 || ReadFile(file, bytes.data(), DWORD(count), &read, nullptr)) {
            // Cuts the buffer to what came: 128 asked of a 40-byte file leaves 40, still a
            // success.
            bytes.resize(read);
            result = CappedRead::Read;
        } else {
            bytes.clear();
        }
    }
    CloseHandle(file);
    return result;
}

std::string CappedReadFault(CappedRead result, uint64_t size, uint64_t maxBytes)
{
    switch (result) {
    case CappedRead::Read: return std::string();
    case CappedRead::Missing: return "it is not there";
    case CappedRead::TooLarge:
        // The size is rounded up, so that one byte over a cap of 8 MB reads as 9 MB, not as "8 MB
        // are more than 8 MB".
        return "its " + std::to_string((size + (1u << 20) - 1) >> 20) + " MB are more than "
                + std::to_string(maxBytes >> 20) + " MB";
    case CappedRead::Failed: break;
    }
    return "it could not be read";
}
