// OK's merge of the playlist with what another settings window stored since the dialog read it.
#include "PlaylistMerge.h"

#include <gtest/gtest.h>

namespace {

using Entries = std::vector<std::string>;

TEST(PlaylistMerge, KeepsWhatEitherWriterAddedOrRemoved)
{
    struct Case {
        const char* szName;
        // Read is the base both sides started from, so a difference from it tells an addition from
        // a removal. With Read {a, b}, Mine {b} and Stored {a, b, s}, a goes because it was
        // removed here and s stays because it was added elsewhere.
        Entries Read, Mine, Stored, Result;
        // Counts of how Stored differs from Read, expected as 0 when Mine equals Read, even though
        // Stored gained b in the first row. A song both sides added or removed still counts.
        size_t nOthersAdded, nOthersRemoved;
    } const Cases[] = {
            {"nothing changed here: what is stored", {"a"}, {"a"}, {"a", "b"}, {"a", "b"}, 0, 0},
            {"nobody else wrote: the list as it is here", {"a", "b"}, {"b", "c"}, {"a", "b"}, {"b", "c"}, 0, 0},
            {"both added: theirs, then ours", {"a"}, {"a", "m"}, {"a", "s"}, {"a", "s", "m"}, 1, 0},
            {"they removed, we added", {"a", "b"}, {"a", "b", "m"}, {"b"}, {"b", "m"}, 0, 1},
            {"we removed, they added", {"a", "b"}, {"b"}, {"a", "b", "s"}, {"b", "s"}, 1, 0},
            {"the same song added by both, once", {"a"}, {"a", "x"}, {"a", "x"}, {"a", "x"}, 1, 0},
            {"removed by both", {"a", "b"}, {"b", "m"}, {"b"}, {"b", "m"}, 0, 1},
            {"a song held twice, one removed here", {"a", "a", "b"}, {"a", "b"}, {"a", "a", "b", "s"}, {"a", "b", "s"},
                    1, 0},
            {"their list emptied, ours grown", {"a"}, {"a", "m"}, {}, {"m"}, 0, 1},
    };
    for (const Case& Row : Cases) {
        SCOPED_TRACE(Row.szName);
        const PlaylistSave Save = MergePlaylist(Row.Read, Row.Mine, Row.Stored);
        // Vector equality also checks order and repeated songs.
        EXPECT_EQ(Row.Result, Save.Entries);
        EXPECT_EQ(Row.nOthersAdded, Save.nOthersAdded);
        EXPECT_EQ(Row.nOthersRemoved, Save.nOthersRemoved);
    }
}

TEST(PlaylistMerge, StoredEntriesAreTheLinesTheDialogKeeps)
{
    EXPECT_EQ(Entries({"C:\\a.wav", "D:\\b.ogg"}), StoredPlaylistEntries("C:\\a.wav\n# note\n\nD:\\b.ogg\n"));
    EXPECT_EQ(Entries(), StoredPlaylistEntries(""));
    // Both the path ending in a backslash and the bare drive are dropped.
    EXPECT_EQ(Entries({"C:\\a.wav"}), StoredPlaylistEntries("C:\\music\\\nC:\\a.wav\nC:\n")) << "a folder is not a song";
}

} // namespace
