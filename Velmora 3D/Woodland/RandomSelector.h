// RandomSelector: a small container that picks an item at random among the least-used ones and never the previous
// choice twice in a row unless it is the only item (bird-call sounds and places, camera viewpoints).
#pragma once

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

template <typename T> class RandomSelector {
public:
    void Add(const T& item)
    {
        m_Items.push_back(item);
        m_UseCounts.push_back(0);
        m_LastChoice = -1;
    }

    // Chooses, counts the use and returns the item; the null item (always empty) when nothing could be chosen.
    T& GetNext()
    {
        Select();
        if (!IsValid(m_LastChoice)) {
            NullItem() = T {};
            return NullItem();
        }
        return m_Items[size_t(m_LastChoice)];
    }

    void Select()
    {
        ChooseIndex();
        if (IsValid(m_LastChoice)) ++m_UseCounts[size_t(m_LastChoice)];
    }

    // Chooses without counting; returns the new last choice (unchanged on an empty selector).
    int ChooseIndex()
    {
        if (m_Items.empty()) return m_LastChoice;
        const std::vector<int>& candidates = GetCandidates();
        const int r = std::rand();
        m_LastChoice = candidates.empty() ? r % GetCount() : candidates[size_t(r) % candidates.size()];
        return m_LastChoice;
    }

    // The least-used items other than the last choice; the last choice alone when nothing else is left. The list is
    // scratch storage shared by all selectors of this item type: use it before the next search.
    const std::vector<int>& GetCandidates()
    {
        std::vector<int>& candidates = Candidates();
        m_Excluded.push_back(m_LastChoice);
        candidates.clear();
        int least = INT_MAX;
        for (int i = 0; i < GetCount(); ++i) {
            if (std::find(m_Excluded.begin(), m_Excluded.end(), i) != m_Excluded.end()) continue;
            const int count = m_UseCounts[size_t(i)];
            if (count < least) {
                least = count;
                candidates.assign(1, i);
            } else if (count == least) {
                candidates.push_back(i);
            }
        }
        if (candidates.empty() && m_LastChoice >= 0) candidates.push_back(m_LastChoice);
        m_Excluded.pop_back();
        return candidates;
    }

    int GetCount() const { return int(m_Items.size()); }
    int GetUseCount(int index) const { return IsValid(index) ? m_UseCounts[size_t(index)] : 0; }
    int GetLastChoice() const { return m_LastChoice; }

private:
    bool IsValid(int index) const { return index >= 0 && index < GetCount(); }

    static std::vector<int>& Candidates()
    {
        static std::vector<int> list;
        return list;
    }
    static T& NullItem()
    {
        static T item {};
        return item;
    }

    std::vector<T> m_Items;
    std::vector<int> m_UseCounts;
    int m_LastChoice = 0;
    std::vector<int> m_Excluded;
};
