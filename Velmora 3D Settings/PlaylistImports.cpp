#include "PlaylistImports.h"

#include <map>
#include <utility>

struct CPlaylistImports::ReadList {
    CPathList::ListFileText operator()(const std::string& strListFile) { return CPathList::ReadListFile(strListFile); }
};

struct CPlaylistImports::ReadTexts {
    // Read and not taken yet, by id.
    std::map<UINT_PTR, CPathList::ListFileText> byId;

    void Keep(HWND hWindow, UINT nMessage, UINT_PTR nId, CPathList::ListFileText Read)
    {
        byId[nId] = std::move(Read);
        PostMessageA(hWindow, nMessage, nId, 0);
    }
};

CPlaylistImports::CPlaylistImports(HWND hWindow, UINT nMessage) : m_Reads(hWindow, nMessage) { }

void CPlaylistImports::Read(UINT_PTR nId, const std::string& strListFile)
{
    m_Reads.Add(nId, strListFile);
}

bool CPlaylistImports::Take(UINT_PTR nId, CPathList::ListFileText& Read)
{
    return m_Reads.TakeAnswers([&](ReadTexts& Texts) {
        const auto Found = Texts.byId.find(nId);
        if (Found == Texts.byId.end()) return false;
        Read = std::move(Found->second);
        Texts.byId.erase(Found);
        return true;
    });
}

bool CPlaylistImports::WaitUntilRead(DWORD nTimeoutMs)
{
    return m_Reads.WaitUntilDone(nTimeoutMs);
}
