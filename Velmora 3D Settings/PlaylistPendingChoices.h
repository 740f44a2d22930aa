#pragma once
// What the playlist dialog's "Add..." chose and does not show yet, in the order chosen: the lists being read (a drive
// spinning up, a share waking) and what was chosen after the first of them. However the reads come in, the list's
// entries and what follows it keep their order: the dialog takes what is ready from the front.
#include "Utils/PathList.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

class CPendingChoices {
public:
    // A list's id, by which its read's answer finds it.
    using ListId = std::uintptr_t;
    // One choice ready to be shown: a song (any path that is no list), or a list with what its read brought.
    struct Choice {
        std::string strPath;
        bool bList = false;
        CPathList::ListFileText Read;
    };

    // A song: it waits behind the lists chosen before it.
    void AddSong(const std::string& strPath);
    // A list whose read begins; its id (never 0).
    ListId AddList(const std::string& strPath);
    // What the read of that list brought; false when no list waits under that id (left out when the wait was over).
    bool ListRead(ListId nId, CPathList::ListFileText Read);
    // The choices ready at the front, in order, taken out: everything before the first list still being read.
    std::vector<Choice> TakeReady();
    // The first list still being read; null when no list is.
    const std::string* FirstUnread() const;
    // Leaves out the lists still being read and gives their paths, in order; what was chosen after them stays.
    std::vector<std::string> DropUnread();
    void Clear() { m_Choices.clear(); }

private:
    struct Pending {
        Choice Chosen;
        ListId nList = 0;
        bool bRead = false;
    };

    std::deque<Pending> m_Choices;
    ListId m_nNextList = 1;
};
