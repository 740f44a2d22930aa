// VertexBufferGroups: numbering the pools in order of first use, forgetting the ones that are gone.
#include "Scene/VertexBufferGroups.h"

#include <iterator>

int32_t VertexBufferGroups::GroupOf(CManagedVertexBuffer* range)
{
    std::weak_ptr<const void> pool;
    if (range) {
        // The part asks when it first draws: the range is brought to the device now, as drawing would.
        range->Update();
        pool = range->GetPoolToken();
    }
    if (pool.expired()) {
        if (m_nNoPool < 0) m_nNoPool = m_nNext++;
        return m_nNoPool;
    }
    const auto found = m_Groups.find(pool);
    if (found != m_Groups.end()) return found->second;
    // A new pool: the entries of pools freed since go first (a scene uses a handful of pools).
    for (auto it = m_Groups.begin(); it != m_Groups.end();) it = it->first.expired() ? m_Groups.erase(it) : std::next(it);
    const int32_t group = m_nNext++;
    m_Groups.emplace(pool, group);
    return group;
}
