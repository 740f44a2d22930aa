#pragma once
// What the playlist dialog's OK stores when another writer (a second settings window) may have stored the list since
// the dialog read it. The dialog's own changes (songs added, entries removed) are made to what is stored at that
// moment, so the other writer's new entries stay and its removals hold: nothing either one confirmed is lost.
#include <string>
#include <vector>

// Every entry of a stored "PlayList" text, in order, those past what the dialog shows included; lines refused (a
// control character, a folder) left out, as the dialog leaves them.
std::vector<std::string> StoredPlaylistEntries(const std::string& strText);

struct PlaylistSave {
    // What OK stores; OK writes it only when its text differs from what is stored.
    std::vector<std::string> Entries;
    // The other writer's entries kept (added since the dialog read the list) and dropped (removed since), when the
    // dialog's own changes were merged with them.
    size_t nOthersAdded = 0;
    size_t nOthersRemoved = 0;
};

// Read: what the dialog read as it opened; Mine: what it holds now; Stored: what is stored now. Without a change here
// the result is what is stored; without a change there, the dialog's list. Else an entry's count in the result is
// what it was read with, changed by what either side added or removed (the same song added by both, or removed by
// both, counts once); the stored order comes first, then the dialog's own new entries in its order.
PlaylistSave MergePlaylist(const std::vector<std::string>& Read, const std::vector<std::string>& Mine,
        const std::vector<std::string>& Stored);
