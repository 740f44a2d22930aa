/*
 * Passes requests to the listed storages in order and notes in m_Owners which of them opened each
 * file. OpenFile and Locate add to that map, CloseFile and RemoveStorage take entries out, so a
 * file goes back to its opener once. Opening and modification times stop at the first storage with
 * an answer, while FindFiles asks them all.
 */
#include "Utils/Storage/MetaStorage.h"

#include <algorithm>

namespace Storage {

IStorageFile* CMetaStorage::OpenFile(const char* szName)
{
    for (IStorage* pStorage : m_Storages) {
        if (IStorageFile* pFile = pStorage->OpenFile(szName)) {
            m_Owners[pFile] = pStorage;
            return pFile;
        }
    }
    return nullptr;
}

CMetaStorage::Located CMetaStorage::Locate(const char* szName)
{
    Located where;
    for (IStorage* pStorage : m_Storages) {
        // A path only says where the file would be, so the search goes on behind it; an empty one
        // means the storage has to be asked by opening.
        std::wstring path = pStorage->GetDiskPathOf(szName);
        if (!path.empty()) {
            where.disk.push_back({std::move(path), pStorage});
            continue;
        }
        if (IStorageFile* pFile = pStorage->OpenFile(szName)) {
            m_Owners[pFile] = pStorage;
            where.memoryFile = pFile;
            break;
        }
    }
    return where;
}

void CMetaStorage::CloseFile(IStorageFile* pFile)
{
    auto It = m_Owners.find(pFile);
    if (It == m_Owners.end()) return;
    IStorage* pOwner = It->second;
    // The entry goes first: once the file is deleted, a new one may get the same address.
    m_Owners.erase(It);
    pOwner->CloseFile(pFile);
}

// A name found in two storages is appended twice.
bool CMetaStorage::FindFiles(const char* szPattern, std::vector<std::string>* pNames)
{
    bool bFound = false;
    for (IStorage* pStorage : m_Storages) {
        if (pStorage->FindFiles(szPattern, pNames)) bFound = true;
    }
    return bFound;
}

int64_t CMetaStorage::GetModificationTime(const char* szName)
{
    for (IStorage* pStorage : m_Storages) {
        if (int64_t nTime = pStorage->GetModificationTime(szName)) return nTime;
    }
    return 0;
}

void CMetaStorage::AddStorage(IStorage* pStorage, bool bAtFront)
{
    if (bAtFront)
        m_Storages.insert(m_Storages.begin(), pStorage);
    else
        m_Storages.push_back(pStorage);
}

bool CMetaStorage::Contains(const IStorage* pStorage) const
{
    for (const IStorage* pListed : m_Storages)
        if (pListed == pStorage) return true;
    return false;
}

void CMetaStorage::RemoveStorage(IStorage* pStorage)
{
    // Calls into the storage, so it must still be alive here. erase returns the next entry, which
    // keeps the loop valid.
    for (auto It = m_Owners.begin(); It != m_Owners.end();) {
        if (It->second == pStorage) {
            IStorageFile* pFile = It->first;
            It = m_Owners.erase(It);
            pStorage->CloseFile(pFile);
        } else {
            ++It;
        }
    }
    m_Storages.erase(std::remove(m_Storages.begin(), m_Storages.end(), pStorage), m_Storages.end());
}

} // namespace Storage
