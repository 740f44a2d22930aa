// The three-way merge of the playlist: read, the dialog's, stored now.
#include "PlaylistMerge.h"

#include "Utils/Playlist.h"

#include <algorithm>
#include <unordered_map>

namespace {

using Counts = std::unordered_map<std::string, long long>;

// Only the number of copies survives here; the order of the list is lost, so MergePlaylist takes
// the order from the lists themselves.
Counts CountOf(const std::vector<std::string>& Entries)
{
    Counts Result;
    for (const std::string& strEntry : Entries) ++Result[strEntry];
    return Result;
}

// An entry the map lacks counts as 0, and the lookup adds no key to it.
long long Find(const Counts& In, const std::string& strEntry)
{
    const auto Found = In.find(strEntry);
    return Found == In.end() ? 0 : Found->second;
}

} // namespace

std::vector<std::string> StoredPlaylistEntries(const std::string& strText)
{
    CPlaylist Stored;
    Stored.ParseAll(strText);
    std::vector<std::string> Entries;
    Entries.reserve(Stored.GetCount() + Stored.GetPastCap().size());
    for (size_t i = 0; i < Stored.GetCount(); ++i) Entries.push_back(Stored.GetAt(i));
    Entries.insert(Entries.end(), Stored.GetPastCap().begin(), Stored.GetPastCap().end());
    return Entries;
}

PlaylistSave MergePlaylist(const std::vector<std::string>& Read, const std::vector<std::string>& Mine,
        const std::vector<std::string>& Stored)
{
    PlaylistSave Save;
    // Vectors compare in order, so a mere reordering also counts as a change. When both sides are
    // unchanged, Stored is taken. The two counters stay 0 on this path, even if Stored differs
    // from Read.
    if (Mine == Read || Stored == Read) {
        Save.Entries = Mine == Read ? Stored : Mine;
        return Save;
    }
    const Counts ReadCounts = CountOf(Read), MineCounts = CountOf(Mine), StoredCounts = CountOf(Stored);
    // How many of each entry the result holds.
    Counts Wanted;
    auto Want = [&](const std::string& strEntry) {
        // An entry can turn up in all three lists and several times in each; working it out once
        // keeps the counters from adding the same difference again.
        if (Wanted.count(strEntry)) return;
        const long long nRead = Find(ReadCounts, strEntry);
        const long long nMine = Find(MineCounts, strEntry) - nRead, nStored = Find(StoredCounts, strEntry) - nRead;
        long long nChange = nMine + nStored;
        // Changes in the same direction overlap instead of adding up: read once, 3 in Mine and 2
        // in Stored gives +2 and +1, so the result holds 1 + 2 = 3. Opposite changes keep the sum:
        // read twice, 1 in Mine and 3 in Stored gives 2.
        if (nMine > 0 && nStored > 0) nChange = std::max(nMine, nStored);
        if (nMine < 0 && nStored < 0) nChange = std::min(nMine, nStored);
        Wanted[strEntry] = std::max(0LL, nRead + nChange);
        if (nStored > 0) Save.nOthersAdded += size_t(nStored);
        if (nStored < 0) Save.nOthersRemoved += size_t(-nStored);
    };
    for (const std::string& strEntry : Stored) Want(strEntry);
    for (const std::string& strEntry : Mine) Want(strEntry);
    // Entries gone from both other lists are met only here, and still have to count in
    // nOthersRemoved.
    for (const std::string& strEntry : Read) Want(strEntry);
    for (const std::vector<std::string>* pFrom : {&Stored, &Mine})
        for (const std::string& strEntry : *pFrom) {
            // A reference, so each copy written uses up one of the wanted number, and Mine
            // supplies only what Stored left over. Read A, Mine A B and Stored A C give A, C, B.
            long long& nLeft = Wanted[strEntry];
            if (nLeft <= 0) continue;
            --nLeft;
            Save.Entries.push_back(strEntry);
        }
    return Save;
}
