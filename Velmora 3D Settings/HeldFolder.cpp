// Opens a folder so that it can't be renamed, and reads its final path and identity from that one handle.
#include "HeldFolder.h"

#include "Utils/LongPathForm.h"
#include "Utils/WideText.h"

#include <shlwapi.h>

#include <cstdio>
#include <vector>

namespace {

// A path function's answer into a buffer: the text, or the input when the call fails or wants more room.
template <class Call> std::wstring Resolved(const std::wstring& strPath, Call PathCall)
{
    std::vector<wchar_t> Buffer(32768, L'\0');
    const DWORD nLength = PathCall(strPath.c_str(), Buffer.data(), DWORD(Buffer.size()));
    if (nLength == 0 || nLength >= Buffer.size()) return strPath;
    return std::wstring(Buffer.data(), nLength);
}

} // namespace

std::string NormalFolderPath(const std::string& strPath)
{
    std::wstring strWide = PlainPathForm(WideFromUtf8(strPath));
    if (strWide.empty()) return std::string();
    strWide = Resolved(strWide, [](const wchar_t* szIn, wchar_t* szOut, DWORD nSize) {
        return GetFullPathNameW(szIn, nSize, szOut, nullptr);
    });
    strWide = Resolved(strWide, GetLongPathNameW);
    if (strWide.size() > 1 && strWide.back() == L'\\' && !PathIsRootW(strWide.c_str())) strWide.pop_back();
    return Utf8FromWide(strWide);
}

CHeldFolder::CHeldFolder(const std::string& strFolder)
{
    // Reading and writing inside it stay shared; deleting and renaming it do not. Listing is asked for because a
    // handle that may only read attributes takes no part in the sharing check, and so would hold nothing.
    // FILE_FLAG_BACKUP_SEMANTICS opens a folder.
    m_hFolder = CreateFileW(WideFromUtf8(strFolder).c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (m_hFolder == INVALID_HANDLE_VALUE) {
        m_nOpenError = GetLastError();
        return;
    }
    std::vector<wchar_t> Final(32768, L'\0');
    const DWORD nLength = GetFinalPathNameByHandleW(m_hFolder, Final.data(), DWORD(Final.size()), 0);
    if (nLength > 0 && nLength < Final.size())
        m_strFinalPath = NormalFolderPath(Utf8FromWide(std::wstring(Final.data(), nLength)));
    BY_HANDLE_FILE_INFORMATION Information = {};
    if (GetFileInformationByHandle(m_hFolder, &Information)) {
        char szIdentity[32];
        std::snprintf(szIdentity, sizeof(szIdentity), "%08lX-%08lX%08lX",
                static_cast<unsigned long>(Information.dwVolumeSerialNumber),
                static_cast<unsigned long>(Information.nFileIndexHigh),
                static_cast<unsigned long>(Information.nFileIndexLow));
        m_strIdentity = szIdentity;
    }
}

CHeldFolder::~CHeldFolder()
{
    if (m_hFolder != INVALID_HANDLE_VALUE) CloseHandle(m_hFolder);
}
