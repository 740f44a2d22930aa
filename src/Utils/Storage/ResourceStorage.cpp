/*
 * Presents a module's raw-data resources as files without copying them: OpenFile finds, loads and
 * locks a resource, and the file it returns walks that memory with a cursor. Name searches work on
 * a list instead, gathered by two nested enumeration callbacks, the outer for types and the inner
 * for the names of each type. The list is filled by the first search and kept for later ones.
 */
#include "Utils/Storage/ResourceStorage.h"

#include "Utils/Storage/FilePattern.h"

#include <cstring>

namespace Storage {

namespace {
// RT_RCDATA in its ANSI form, whatever the UNICODE setting.
const LPCSTR kRawDataType = MAKEINTRESOURCEA(10);
} // namespace

// Does not compare nCount with m_nSize: the caller keeps within GetSize() - Tell(), as
// IStorageFile asks.
bool CMemoryFile::Read(void* pDest, uint32_t nCount)
{
    if (nCount) memcpy(pDest, m_pData + m_nCursor, nCount);
    m_nCursor += nCount;
    return true;
}

const void* CMemoryFile::ReadToBuffer(uint32_t nCount)
{
    (void)nCount;
    // Points into the file's own memory at the cursor, so there is nothing for FreeBuffer to
    // release.
    return m_pData + m_nCursor;
}

CResourceFile::CResourceFile(const void* pData, uint32_t nSize, HGLOBAL hResource)
    : CMemoryFile(static_cast<const unsigned char*>(pData), nSize), m_hResource(hResource)
{ }

CResourceFile::~CResourceFile()
{
    FreeResource(m_hResource);
}

IStorageFile* CResourceStorage::OpenFile(const char* szName)
{
    HRSRC hInfo = FindResourceA(m_hModule, szName, kRawDataType);
    if (!hInfo) return nullptr;
    HGLOBAL hResource = LoadResource(m_hModule, hInfo);
    const void* pData = hResource ? LockResource(hResource) : nullptr;
    if (!pData) return nullptr;
    return new CResourceFile(pData, SizeofResource(m_hModule, hInfo), hResource);
}

void CResourceStorage::CloseFile(IStorageFile* pFile)
{
    delete pFile;
}

namespace {

std::string ResourceNameText(LPCSTR szName)
{
    // A resource can be named by a number carried in the pointer itself, which must not be read as
    // text; 101 becomes "101".
    if (IS_INTRESOURCE(szName)) return std::to_string(static_cast<unsigned>(reinterpret_cast<ULONG_PTR>(szName)));
    return szName;
}

// lParam carries the address of the name list through both callbacks; returning TRUE keeps the
// enumeration going.
BOOL CALLBACK AddResourceName(HMODULE, LPCSTR, LPSTR szName, LONG_PTR lParam)
{
    reinterpret_cast<std::vector<std::string>*>(lParam)->push_back(ResourceNameText(szName));
    return TRUE;
}

BOOL CALLBACK AddResourceNamesOfType(HMODULE hModule, LPSTR szType, LONG_PTR lParam)
{
    EnumResourceNamesA(hModule, szType, AddResourceName, lParam);
    return TRUE;
}

} // namespace

void CResourceStorage::CacheResourceNames()
{
    HMODULE hModule = m_hModule ? m_hModule : GetModuleHandleA(nullptr);
    EnumResourceTypesA(hModule, AddResourceNamesOfType, reinterpret_cast<LONG_PTR>(&m_Names));
}

bool CResourceStorage::FindFiles(const char* szPattern, std::vector<std::string>* pNames)
{
    // An empty list counts as not gathered yet.
    if (m_Names.empty()) CacheResourceNames();
    CFilePattern Pattern(szPattern);
    bool bFound = false;
    for (const std::string& strName : m_Names) {
        if (!Pattern.Matches(strName)) continue;
        bFound = true;
        // Without a list to fill, the first match settles the answer.
        if (!pNames) break;
        pNames->push_back(strName);
    }
    return bFound;
}

} // namespace Storage
