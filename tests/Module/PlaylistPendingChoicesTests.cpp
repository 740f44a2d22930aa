// The playlist dialog's choices not shown yet, and its entries with their looks' ids, without a window.
#include "PlaylistPendingChoices.h"
#include "PlaylistEntries.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace PendingChoicesTests {

// What the dialog would show of the ready choices, in order: a song by its path, a list as "list:" and its text.
std::vector<std::string> Shown(std::vector<CPendingChoices::Choice> Ready)
{
    std::vector<std::string> Texts;
    for (const CPendingChoices::Choice& Next : Ready)
        Texts.push_back(Next.bList ? "list:" + Next.Read.strText : Next.strPath);
    return Texts;
}

CPathList::ListFileText ReadText(const std::string& strText)
{
    CPathList::ListFileText Read;
    Read.bRead = true;
    Read.strText = strText;
    return Read;
}

// Two lists read in the other order than chosen, a song between and after them: each waits for what came before it.
TEST(PendingChoices, ChoicesAreShownInTheOrderChosenWhateverOrderTheReadsCome)
{
    CPendingChoices Pending;
    Pending.AddSong("first.mp3");
    EXPECT_EQ(std::vector<std::string>({"first.mp3"}), Shown(Pending.TakeReady())) << "nothing to wait for";
    const CPendingChoices::ListId nSlow = Pending.AddList("slow.m3u");
    Pending.AddSong("between.mp3");
    const CPendingChoices::ListId nQuick = Pending.AddList("quick.pls");
    Pending.AddSong("after.mp3");
    EXPECT_NE(nSlow, nQuick);
    EXPECT_NE(0u, nSlow);

    EXPECT_TRUE(Pending.ListRead(nQuick, ReadText("q\n")));
    EXPECT_TRUE(Shown(Pending.TakeReady()).empty()) << "the slow list was chosen first";
    ASSERT_NE(nullptr, Pending.FirstUnread());
    EXPECT_EQ("slow.m3u", *Pending.FirstUnread());

    EXPECT_TRUE(Pending.ListRead(nSlow, ReadText("s\n")));
    EXPECT_EQ(nullptr, Pending.FirstUnread());
    EXPECT_EQ(
            std::vector<std::string>({"list:s\n", "between.mp3", "list:q\n", "after.mp3"}), Shown(Pending.TakeReady()));
    EXPECT_TRUE(Pending.TakeReady().empty());
    EXPECT_FALSE(Pending.ListRead(nSlow, ReadText("again\n"))) << "taken already";
}

// The wait is over: the lists still being read are left out and named, what was chosen after them stays in order,
// and a read that comes later finds nothing to fill.
TEST(PendingChoices, ListsLeftOutAtTheWaitsEndKeepWhatCameAfterThem)
{
    CPendingChoices Pending;
    const CPendingChoices::ListId nLate = Pending.AddList("late.m3u");
    Pending.AddSong("a.mp3");
    const CPendingChoices::ListId nRead = Pending.AddList("read.m3u");
    const CPendingChoices::ListId nLater = Pending.AddList("later.m3u8");
    Pending.AddSong("b.mp3");
    EXPECT_TRUE(Pending.ListRead(nRead, ReadText("r\n")));

    EXPECT_EQ(std::vector<std::string>({"late.m3u", "later.m3u8"}), Pending.DropUnread());
    EXPECT_EQ(nullptr, Pending.FirstUnread());
    EXPECT_EQ(std::vector<std::string>({"a.mp3", "list:r\n", "b.mp3"}), Shown(Pending.TakeReady()));
    EXPECT_FALSE(Pending.ListRead(nLate, ReadText("late\n")));
    EXPECT_FALSE(Pending.ListRead(nLater, ReadText("later\n")));
    EXPECT_TRUE(Pending.TakeReady().empty());
}

// An answer finds its entry by id after removals above it; one for an entry removed finds none.
TEST(PlaylistEntries, AnAnswerFindsItsEntryAfterRemovalsAndARemovedOneNone)
{
    CPathList Paths;
    CPlaylistEntries Entries(Paths);
    std::vector<CPlaylistEntries::EntryId> Ids;
    for (const char* szPath : {"a", "b", "c", "d", "e"}) Ids.push_back(Entries.Append(szPath));
    Entries.Remove({true, false, true});
    ASSERT_EQ(3u, Entries.Count());
    EXPECT_EQ("b", Entries.Paths().GetAt(0));
    EXPECT_EQ("e", Entries.Paths().GetAt(2));

    EXPECT_TRUE(Entries.MarkMissing(Ids[3]));
    EXPECT_FALSE(Entries.MarkMissing(Ids[2])) << "removed";
    EXPECT_FALSE(Entries.MarkMissing(Ids.back() + 1)) << "never given";
    EXPECT_EQ(std::vector<bool>({false, true, false}),
            std::vector<bool>({Entries.IsMissing(0), Entries.IsMissing(1), Entries.IsMissing(2)}));

    // New entries get ids past every one given, removed or not.
    const CPlaylistEntries::EntryId nNext = Entries.Append("f");
    EXPECT_GT(nNext, Ids.back());
    EXPECT_TRUE(Entries.MarkMissing(nNext));
    EXPECT_TRUE(Entries.IsMissing(3));
    EXPECT_EQ(0u, Entries.Append(std::string("g\0h", 3))) << "no entry holds a NUL";
    EXPECT_EQ(4u, Entries.Count());
}

} // namespace PendingChoicesTests
