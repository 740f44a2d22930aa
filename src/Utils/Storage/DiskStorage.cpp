/*
 * Serves the files of one root folder: a name is widened, appended to the root, opened as a C
 * stream and wrapped in a CDiskFile that owns the stream. All reads of a file share the stream's
 * cursor, so measuring the size and reading into the buffer put it back afterwards. Identities
 * come from the Windows handle, through one helper for open files and for paths. Listing and
 * modification times ask the file system without opening a CDiskFile.
 */
#include "Utils/Storage/DiskStorage.h"

#include "Utils/FormatString.h"
#include "Utils/Storage/FilePattern.h"
#include "Utils/WideText.h"

#include <windows.h>
#include <io.h>
#include <sys/stat.h>

namespace Storage {

CDiskFile::~CDiskFile()
{
    if (m_pStream) fclose(m_pStream);
    delete[] m_pBuffer;
}

// Measured by a seek to the end and back; when ftell fails its negative result becomes 0.
uint32_t CDiskFile::GetSize()
{
    long nPos = ftell(m_pStream);
    fseek(m_pStream, 0, SEEK_END);
    long nSize = ftell(m_pStream);
    fseek(m_pStream, nPos, SEEK_SET);
    return nSize < 0 ? 0 : static_cast<uint32_t>(nSize);
}

bool CDiskFile::Read(void* pDest, uint32_t nCount)
{
    // fread returns 0 for an empty item, which would look like a failure below.
    if (nCount == 0) return true;
    // Asks for one item of nCount bytes, so a read cut short by the end of the file is false as a
    // whole.
    return fread(pDest, nCount, 1, m_pStream) == 1;
}

uint32_t CDiskFile::Tell()
{
    long nPos = ftell(m_pStream);
    return nPos < 0 ? 0 : static_cast<uint32_t>(nPos);
}

void CDiskFile::Seek(uint32_t nPos)
{
    fseek(m_pStream, static_cast<long>(nPos), SEEK_SET);
}

const void* CDiskFile::ReadToBuffer(uint32_t nCount)
{
    delete[] m_pBuffer;
    m_pBuffer = new char[nCount ? nCount : 1];
    uint32_t nPos = Tell();
    Read(m_pBuffer, nCount);
    Seek(nPos);
    return m_pBuffer;
}

void CDiskFile::FreeBuffer()
{
    delete[] m_pBuffer;
    m_pBuffer = nullptr;
}

namespace {

// Serial 0x1a with index 0x2f gives "volume 0000001a file 000000000000002f"; the fixed widths keep
// the two index halves from running into each other ambiguously. An invalid handle, or one Windows
// can't describe, gives an empty text.
std::string HandleIdentity(HANDLE file)
{
    BY_HANDLE_FILE_INFORMATION info = {};
    if (file == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(file, &info)) return std::string();
    return FormatString("volume %08lx file %08lx%08lx", static_cast<unsigned long>(info.dwVolumeSerialNumber),
            static_cast<unsigned long>(info.nFileIndexHigh), static_cast<unsigned long>(info.nFileIndexLow));
}

} // namespace

std::string CDiskFile::GetIdentity()
{
    return HandleIdentity(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(m_pStream))));
}

std::string DiskFileIdentity(const std::wstring& path)
{
    // Access 0 asks for the file's attributes alone, and full sharing lets the call succeed beside
    // others who have the file open. The backup flag is what allows a folder to be opened too.
    const HANDLE file = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    const std::string identity = HandleIdentity(file);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    return identity;
}

void CDiskStorage::SetRoot(const char* szFolder)
{
    SetRoot(WideFromUtf8(szFolder ? szFolder : ""));
}

void CDiskStorage::SetRoot(const std::wstring& folder)
{
    m_Root = folder;
    // Names are joined to the root by plain concatenation, so the separator has to be part of it.
    if (m_Root.empty() || m_Root.back() != L'\\') m_Root += L'\\';
}

std::wstring CDiskStorage::GetDiskPathOf(const char* szName)
{
    return m_Root + WideFromUtf8(szName ? szName : "");
}

IStorageFile* CDiskStorage::OpenFile(const char* szName)
{
    const std::wstring path = GetDiskPathOf(szName);
    // Binary mode keeps the stream's positions equal to byte offsets, which GetSize and Seek
    // depend on.
    FILE* pStream = _wfopen(path.c_str(), L"rb");
    if (!pStream) return nullptr;
    return new CDiskFile(pStream, path);
}

void CDiskStorage::CloseFile(IStorageFile* pFile)
{
    delete pFile;
}

bool CDiskStorage::FindFiles(const char* szPattern, std::vector<std::string>* pNames)
{
    // The folder OpenFile reads from: the root, or the current folder while
    // no root is set.
    const std::wstring search = (m_Root.empty() ? std::wstring(L".\\") : m_Root) + L"*";
    WIN32_FIND_DATAW fd;
    // The first entry is already in fd after this call, hence the do-while below.
    HANDLE hFind = FindFirstFileW(search.c_str(), &fd);
    if (hFind == INVALID_HANDLE_VALUE) return false;
    if (pNames) {
        CFilePattern Pattern(szPattern);
        do {
            const std::string name = Utf8FromWide(fd.cFileName);
            if (!name.empty() && Pattern.Matches(name.c_str())) pNames->push_back(name);
        } while (FindNextFileW(hFind, &fd));
    }
    FindClose(hFind);
    return true;
}

int64_t CDiskStorage::GetModificationTime(const char* szName)
{
    // Joined to the root like OpenFile, so the time is that of the file this
    // storage would open.
    const std::wstring path = m_Root + WideFromUtf8(szName ? szName : "");
    struct _stat64 st;
    if (_wstat64(path.c_str(), &st) != 0) return 0;
    return static_cast<int64_t>(st.st_mtime);
}

} // namespace Storage
