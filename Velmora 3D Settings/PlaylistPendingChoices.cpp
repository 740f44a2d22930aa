// The playlist dialog's choices not shown yet, in the order chosen; see PlaylistPendingChoices.h.
#include "PlaylistPendingChoices.h"

#include <utility>

// Keeps songs and lists in one queue in the order chosen, each marked read or not. A song goes in
// as read, a list only becomes so when ListRead brings its text. TakeReady empties the queue from
// the front up to the first unread list, so a slow list holds back what follows it until it is
// read or DropUnread removes it.
void CPendingChoices::AddSong(const std::string& strPath)
{
    Pending Song;
    Song.Chosen.strPath = strPath;
    Song.bRead = true;
    m_Choices.push_back(std::move(Song));
}

CPendingChoices::ListId CPendingChoices::AddList(const std::string& strPath)
{
    Pending List;
    List.Chosen.strPath = strPath;
    List.Chosen.bList = true;
    List.nList = m_nNextList++;
    m_Choices.push_back(std::move(List));
    return m_Choices.back().nList;
}

bool CPendingChoices::ListRead(ListId nId, CPathList::ListFileText Read)
{
    for (Pending& Next : m_Choices)
        if (Next.nList == nId && !Next.bRead) {
            Next.Chosen.Read = std::move(Read);
            Next.bRead = true;
            return true;
        }
    return false;
}

std::vector<CPendingChoices::Choice> CPendingChoices::TakeReady()
{
    std::vector<Choice> Ready;
    while (!m_Choices.empty() && m_Choices.front().bRead) {
        Ready.push_back(std::move(m_Choices.front().Chosen));
        m_Choices.pop_front();
    }
    return Ready;
}

const std::string* CPendingChoices::FirstUnread() const
{
    // The pointer leads into the queue's own element, so it must not be used after that choice is
    // taken, dropped or cleared.
    for (const Pending& Next : m_Choices)
        if (!Next.bRead) return &Next.Chosen.strPath;
    return nullptr;
}

std::vector<std::string> CPendingChoices::DropUnread()
{
    std::vector<std::string> Dropped;
    for (auto Next = m_Choices.begin(); Next != m_Choices.end();) {
        if (Next->bRead) {
            ++Next;
            continue;
        }
        Dropped.push_back(Next->Chosen.strPath);
        Next = m_Choices.erase(Next);
    }
    return Dropped;
}
