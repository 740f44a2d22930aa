#pragma once
// The playlist dialog's entries, in order: each one's path (in the dialog's list of paths, which only these calls
// change), the id by which the look at its file answers, and whether that look found the file missing. Ids are given
// as entries are appended and entries are only appended or removed, so the ids rise and an answer finds its entry by a
// binary search, whatever was removed above it.
#include "Utils/PathList.h"

#include <cstdint>
#include <string>
#include <vector>

class CPlaylistEntries {
public:
    using EntryId = std::uintptr_t;

    // The entries of the paths, which must be empty and outlive these.
    explicit CPlaylistEntries(CPathList& Paths) : m_Paths(Paths) { }

    // Appends the path; its id, or 0 when the list is full or the path is refused (CPathList::Add).
    EntryId Append(const std::string& strPath);
    // Marks the entry of that id missing; false when it was removed since.
    bool MarkMissing(EntryId nId);
    // Removes the entries whose flag is set (one flag an entry, in order), keeping the order of the rest.
    void Remove(const std::vector<bool>& Selected);

    size_t Count() const { return m_Paths.GetCount(); }
    bool IsMissing(size_t nIndex) const { return m_Entries[nIndex].bMissing; }
    const CPathList& Paths() const { return m_Paths; }

private:
    struct Entry {
        EntryId nId;
        bool bMissing;
    };

    // The paths, as the dialog stores them; m_Entries holds each one's id and mark, index for index.
    CPathList& m_Paths;
    std::vector<Entry> m_Entries;
    EntryId m_nNextId = 1;
};
