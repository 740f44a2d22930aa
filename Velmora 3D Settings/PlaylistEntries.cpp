// The playlist dialog's entries with their ids and marks; see PlaylistEntries.h.
#include "PlaylistEntries.h"

#include <algorithm>
#include <utility>

// Keeps the paths and their id records in step: appending and removing change both, marking only
// the record.
CPlaylistEntries::EntryId CPlaylistEntries::Append(const std::string& strPath)
{
    if (!m_Paths.Add(strPath)) return 0;
    m_Entries.push_back({m_nNextId, false});
    return m_nNextId++;
}

bool CPlaylistEntries::MarkMissing(EntryId nId)
{
    const auto At = std::lower_bound(m_Entries.begin(), m_Entries.end(), nId,
            [](const Entry& Known, EntryId nWanted) { return Known.nId < nWanted; });
    // With ids 1, 3 and 4 left, a search for 2 stops at 3, so the id is compared too.
    if (At == m_Entries.end() || At->nId != nId) return false;
    At->bMissing = true;
    return true;
}

void CPlaylistEntries::Remove(const std::vector<bool>& Selected)
{
    m_Paths.Remove(Selected);
    std::vector<Entry> KeptEntries;
    KeptEntries.reserve(m_Entries.size());
    // An entry past the end of the flags is kept.
    for (size_t i = 0; i < m_Entries.size(); ++i)
        if (i >= Selected.size() || !Selected[i]) KeptEntries.push_back(m_Entries[i]);
    m_Entries = std::move(KeptEntries);
}
