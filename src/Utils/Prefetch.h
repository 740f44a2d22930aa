#pragma once

// Asking the processor for memory a walk will read soon. The scene's objects and meshes lie wherever the heap put
// them, and the platform's drawing of the last frame leaves few of them in the cache: a walk that loads each one
// only when it gets there waits for them one after another, where lines asked for a few objects ahead arrive
// together. A hint only: it changes no value and never faults, whatever the address.
#include <cstddef>

// Every cache line of the bytes [p, p + bytes).
inline void PrefetchBytes(const void* p, size_t bytes)
{
    constexpr size_t kLine = 64;
    const char* at = static_cast<const char*>(p);
    for (size_t offset = 0; offset < bytes; offset += kLine) __builtin_prefetch(at + offset);
}
