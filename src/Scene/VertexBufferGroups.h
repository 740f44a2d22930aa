// VertexBufferGroups: the numbers a scene's opaque parts sort by, one per vertex-buffer pool in the order the parts
// first ask, so that parts drawn from one buffer follow each other. Each scene keeps its own table; an entry goes
// once its pool is gone, and no later pool inherits its number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>

#include "Graphics/BufferManager.h"

class VertexBufferGroups {
public:
    // The group of the pool that holds range; ranges without a pool (or no range) share one group.
    int32_t GroupOf(CManagedVertexBuffer* range);
    // Entries held, for checks.
    size_t GetCount() const { return m_Groups.size(); }

private:
    // Keyed by the pool's ownership, not its address: a freed pool's address taken by a new one is another key.
    std::map<std::weak_ptr<const void>, int32_t, std::owner_less<std::weak_ptr<const void>>> m_Groups;
    int32_t m_nNext = 0;
    int32_t m_nNoPool = -1;
};
