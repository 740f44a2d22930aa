#include "PlaylistLooks.h"

#include "Utils/NetworkPath.h"
#include "Utils/PathList.h"

struct CPlaylistLooks::LookAtFile {
    // Asks each drive and link once for all the entries, as the player's walk does. Its walk below a hostile entry
    // ends between names once the dialog has gone.
    CNetworkPaths Network;

    // True when the entry's file is missing.
    bool operator()(const CJobQueueBase::Job& Entry)
    {
        return !Network.IsNetworkPath(Entry.strPath) && !CPathList::IsUsable(Entry.strPath);
    }
};

struct CPlaylistLooks::Missing {
    // Found missing, not taken yet; the window was posted when the first of them came.
    std::vector<UINT_PTR> ids;

    void Keep(HWND hWindow, UINT nMessage, UINT_PTR nId, bool bMissing)
    {
        if (!bMissing) return;
        if (ids.empty()) PostMessageA(hWindow, nMessage, 0, 0);
        ids.push_back(nId);
    }
};

CPlaylistLooks::CPlaylistLooks(HWND hWindow, UINT nMessage) : m_Looks(hWindow, nMessage) { }

void CPlaylistLooks::Look(UINT_PTR nId, const std::string& strPath)
{
    m_Looks.Add(nId, strPath);
}

void CPlaylistLooks::Look(std::vector<std::pair<UINT_PTR, std::string>> Entries)
{
    std::vector<CJobQueueBase::Job> Jobs;
    Jobs.reserve(Entries.size());
    for (auto& Entry : Entries) Jobs.push_back({Entry.first, std::move(Entry.second), 0});
    m_Looks.Add(std::move(Jobs));
}

std::vector<UINT_PTR> CPlaylistLooks::TakeMissing()
{
    return m_Looks.TakeAnswers([](Missing& Found) {
        std::vector<UINT_PTR> Taken;
        Taken.swap(Found.ids);
        return Taken;
    });
}

bool CPlaylistLooks::WaitUntilLooked(DWORD nTimeoutMs)
{
    return m_Looks.WaitUntilDone(nTimeoutMs);
}
