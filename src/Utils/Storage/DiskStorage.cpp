#include "Utils/Storage/DiskStorage.h"

#include "Utils/Storage/FilePattern.h"

#include <windows.h>
#include <sys/stat.h>

namespace Storage {

CDiskFile::~CDiskFile()
{
    if (m_pStream) fclose(m_pStream);
    delete[] m_pBuffer;
}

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
    if (nCount == 0) return true;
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

void CDiskStorage::SetRoot(const char* szFolder)
{
    m_strRoot = szFolder ? szFolder : "";
    if (m_strRoot.empty() || m_strRoot.back() != '\\') m_strRoot += '\\';
}

IStorageFile* CDiskStorage::OpenFile(const char* szName)
{
    std::string strPath = m_strRoot + szName;
    FILE* pStream = fopen(strPath.c_str(), "rb");
    if (!pStream) return nullptr;
    return new CDiskFile(pStream);
}

void CDiskStorage::CloseFile(IStorageFile* pFile)
{
    delete pFile;
}

bool CDiskStorage::FindFiles(const char* szPattern, std::vector<std::string>* pNames)
{
    // The folder OpenFile reads from: the root, or the current folder while
    // no root is set.
    std::string strSearch = (m_strRoot.empty() ? std::string(".\\") : m_strRoot) + "*";
    WIN32_FIND_DATAA fd;
    HANDLE hFind = FindFirstFileA(strSearch.c_str(), &fd);
    if (hFind == INVALID_HANDLE_VALUE) return false;
    if (pNames) {
        CFilePattern Pattern(szPattern);
        do {
            if (Pattern.Matches(fd.cFileName)) pNames->push_back(fd.cFileName);
        } while (FindNextFileA(hFind, &fd));
    }
    FindClose(hFind);
    return true;
}

int64_t CDiskStorage::GetModificationTime(const char* szName)
{
    // Joined to the root like OpenFile, so the time is that of the file this
    // storage would open.
    std::string strPath = m_strRoot + szName;
    struct _stat64 st;
    if (_stat64(strPath.c_str(), &st) != 0) return 0;
    return static_cast<int64_t>(st.st_mtime);
}

} // namespace Storage
