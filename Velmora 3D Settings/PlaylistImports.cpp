#include "PlaylistImports.h"

#include "Utils/Playlist.h"

#include <map>
#include <utility>

struct CPlaylistImports::ReadList {
    // Read as a playlist's: its entries on local disks looked at for folders here, off the window's thread.
    CPathList::ListFileText operator()(const CJobQueueBase::Job& List)
    {
        return CPlaylist::ReadListFile(List.strPath, List.nRoom);
    }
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

void CPlaylistImports::Read(UINT_PTR nId, const std::string& strListFile, size_t nRoom)
{
    m_Reads.Add(nId, strListFile, nRoom);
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
