#include "Utils/CappedFileRead.h"

#include <windows.h>

CappedRead ReadCappedFile(const std::wstring& path, uint64_t maxBytes, std::vector<unsigned char>& bytes,
        uint64_t* size)
{
    bytes.clear();
    if (size) *size = 0;
    if (path.empty()) return CappedRead::Missing;
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
            FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? CappedRead::Missing
                                                                               : CappedRead::Failed;
    }
    LARGE_INTEGER length = {};
    CappedRead result = CappedRead::Failed;
    if (GetFileSizeEx(file, &length) && length.QuadPart >= 0) {
        if (size) *size = uint64_t(length.QuadPart);
        if (uint64_t(length.QuadPart) > maxBytes) {
            result = CappedRead::TooLarge;
        } else {
            bytes.resize(size_t(length.QuadPart));
            DWORD read = 0;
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

std::string CappedReadFault(CappedRead result, uint64_t size, uint64_t maxBytes)
{
    switch (result) {
    case CappedRead::Read: return std::string();
    case CappedRead::Missing: return "it is not there";
    case CappedRead::TooLarge:
        return "its " + std::to_string((size + (1u << 20) - 1) >> 20) + " MB are more than "
                + std::to_string(maxBytes >> 20) + " MB";
    case CappedRead::Failed: break;
    }
    return "it could not be read";
}
