// Replaces the global operator new and delete of the fuzzing program: counted
// heap blocks, or blocks that end at a no-access page (see FuzzAllocator.h).

#include "FuzzAllocator.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

using Fuzz::Allocator::Mode;

const std::uint32_t kMagic = 0x5A11F00Du;
const std::size_t kPage = 4096;
// Bigger requests are never guarded: the address space would run out.
const std::size_t kLargestGuarded = 64u << 20;
// Freed guarded spans kept unreadable before their address space is returned.
const std::size_t kQuarantine = 128;
// Guarded spans mapped at once, the quarantine's and the spares included. Under Wine each is two of the process's
// memory mappings (its pages and the no-access page after them), and Linux allows 65,530 by default: a reader that
// kept tens of thousands of blocks alive used them all up, and then the heap could not grow either, so requests of a
// few bytes threw std::bad_alloc out of readers that never asked for much. Past this many the heap serves, with room
// to grow.
const long long kMostGuardedSpans = 20000;

// Just before every block; copied in and out whole because a guarded block
// may start at any byte.
struct Header {
    void* base;
    std::size_t span;
    std::uint32_t magic;
    std::uint32_t guarded;
};

std::atomic<int> g_mode {static_cast<int>(Mode::Heap)};
std::atomic<long long> g_live {0};
std::atomic<long long> g_guardedSpans {0};
std::atomic<std::size_t> g_largest {0};

// A span of guarded pages (the no-access page after them not counted).
struct Span {
    char* base;
    std::size_t size;
};

// Spans past the quarantine, kept mapped and unreadable for the next block of their size: under Wine a span mapped
// anew and given back costs two more system calls and fresh zeroed pages, most of the replay's system time.
const std::size_t kSpares = 1024;

SRWLOCK g_quarantineLock = SRWLOCK_INIT;
Span g_quarantine[kQuarantine];
std::size_t g_quarantineNext = 0;
Span g_spares[kSpares];
std::size_t g_spareCount = 0;

// A spare span of that size, taken out of the spares; null without one.
char* TakeSpare(std::size_t size)
{
    char* base = nullptr;
    AcquireSRWLockExclusive(&g_quarantineLock);
    for (std::size_t i = 0; i < g_spareCount; ++i) {
        if (g_spares[i].size != size) continue;
        base = g_spares[i].base;
        g_spares[i] = g_spares[--g_spareCount];
        break;
    }
    ReleaseSRWLockExclusive(&g_quarantineLock);
    return base;
}

// Gives a span's address space back.
void Unmap(char* base)
{
    VirtualFree(base, 0, MEM_RELEASE);
    g_guardedSpans.fetch_sub(1, std::memory_order_relaxed);
}

// Past the budget of spans, the oldest spare makes room: true when one did.
bool GiveBackASpare()
{
    char* base = nullptr;
    AcquireSRWLockExclusive(&g_quarantineLock);
    if (g_spareCount > 0) base = g_spares[--g_spareCount].base;
    ReleaseSRWLockExclusive(&g_quarantineLock);
    if (base) Unmap(base);
    return base != nullptr;
}

// The strictest alignment a type of this size can need: the size is a
// multiple of it. Lets a guarded block end exactly at the page.
std::size_t NaturalAlignment(std::size_t size)
{
    const std::size_t lowest = size & (~size + 1);
    return lowest == 0 || lowest > 16 ? 16 : lowest;
}

void WriteHeader(std::uintptr_t user, const Header& header)
{
    std::memcpy(reinterpret_cast<void*>(user - sizeof(Header)), &header, sizeof(Header));
}

void* AllocateFromHeap(std::size_t size, std::size_t alignment)
{
    if (alignment < 16) alignment = 16;
    const std::size_t extra = sizeof(Header) + alignment;
    if (size > SIZE_MAX - extra) return nullptr;
    char* base = static_cast<char*>(std::malloc(size + extra));
    if (!base) return nullptr;
    std::uintptr_t user = reinterpret_cast<std::uintptr_t>(base) + sizeof(Header);
    user = (user + alignment - 1) & ~static_cast<std::uintptr_t>(alignment - 1);
    WriteHeader(user, Header {base, 0, kMagic, 0});
    return reinterpret_cast<void*>(user);
}

// A span of that size, readable and writable, its no-access page after it; null when the system refuses.
char* MapSpan(std::size_t span)
{
    DWORD old = 0;
    if (char* spare = TakeSpare(span)) {
        if (VirtualProtect(spare, span, PAGE_READWRITE, &old)) return spare;
        Unmap(spare);
        return nullptr;
    }
    while (g_guardedSpans.fetch_add(1, std::memory_order_relaxed) >= kMostGuardedSpans) {
        g_guardedSpans.fetch_sub(1, std::memory_order_relaxed);
        if (!GiveBackASpare()) return nullptr;
    }
    char* base = static_cast<char*>(VirtualAlloc(nullptr, span + kPage, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    // A block without its no-access page would pass for guarded.
    if (base && !VirtualProtect(base + span, kPage, PAGE_NOACCESS, &old)) {
        Unmap(base);
        return nullptr;
    }
    if (!base) g_guardedSpans.fetch_sub(1, std::memory_order_relaxed);
    return base;
}

void* AllocateGuarded(std::size_t size, std::size_t alignment)
{
    const std::size_t span = (size + sizeof(Header) + alignment + kPage - 1) / kPage * kPage;
    char* base = MapSpan(span);
    if (!base) return nullptr;
    std::uintptr_t user = reinterpret_cast<std::uintptr_t>(base + span) - size;
    user &= ~static_cast<std::uintptr_t>(alignment - 1);
    WriteHeader(user, Header {base, span, kMagic, 1});
    return reinterpret_cast<void*>(user);
}

void* Allocate(std::size_t size, std::size_t alignment)
{
    std::size_t largest = g_largest.load(std::memory_order_relaxed);
    while (size > largest && !g_largest.compare_exchange_weak(largest, size)) { }

    void* block = nullptr;
    if (g_mode.load(std::memory_order_relaxed) == static_cast<int>(Mode::GuardPages) && size <= kLargestGuarded)
        block = AllocateGuarded(size, alignment);
    // Past the guarded spans' budget (or when the system refuses more) the heap serves.
    if (!block) block = AllocateFromHeap(size, alignment);
    if (block) g_live.fetch_add(1, std::memory_order_relaxed);
    return block;
}

void Free(void* block)
{
    if (!block) return;
    Header header;
    std::memcpy(&header, static_cast<char*>(block) - sizeof(Header), sizeof(Header));
    if (header.magic != kMagic) {
        // Not ours: a fault here is the finding itself (a wild or double free).
        RaiseException(STATUS_HEAP_CORRUPTION, EXCEPTION_NONCONTINUABLE, 0, nullptr);
    }
    header.magic = 0;
    std::memcpy(static_cast<char*>(block) - sizeof(Header), &header, sizeof(Header));
    g_live.fetch_sub(1, std::memory_order_relaxed);
    if (!header.guarded) {
        std::free(header.base);
        return;
    }
    DWORD old = 0;
    VirtualProtect(header.base, header.span, PAGE_NOACCESS, &old);
    AcquireSRWLockExclusive(&g_quarantineLock);
    const Span oldest = g_quarantine[g_quarantineNext];
    g_quarantine[g_quarantineNext] = Span {static_cast<char*>(header.base), header.span};
    g_quarantineNext = (g_quarantineNext + 1) % kQuarantine;
    const bool spare = oldest.base && g_spareCount < kSpares;
    if (spare) g_spares[g_spareCount++] = oldest;
    ReleaseSRWLockExclusive(&g_quarantineLock);
    if (oldest.base && !spare) Unmap(oldest.base);
}

void* AllocateOrThrow(std::size_t size, std::size_t alignment)
{
    void* block = Allocate(size, alignment);
    if (!block) throw std::bad_alloc();
    return block;
}

} // namespace

namespace Fuzz {
namespace Allocator {

void SetMode(Mode mode)
{
    g_mode.store(static_cast<int>(mode));
}

Mode GetMode()
{
    return static_cast<Mode>(g_mode.load());
}

long long LiveBlocks()
{
    return g_live.load();
}

std::size_t LargestRequest()
{
    return g_largest.load();
}

void ResetLargestRequest()
{
    g_largest.store(0);
}

} // namespace Allocator
} // namespace Fuzz

void* operator new(std::size_t size)
{
    return AllocateOrThrow(size, NaturalAlignment(size));
}

void* operator new[](std::size_t size)
{
    return AllocateOrThrow(size, NaturalAlignment(size));
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size, NaturalAlignment(size));
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size, NaturalAlignment(size));
}

void* operator new(std::size_t size, std::align_val_t alignment)
{
    return AllocateOrThrow(size, static_cast<std::size_t>(alignment));
}

void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return AllocateOrThrow(size, static_cast<std::size_t>(alignment));
}

void operator delete(void* block) noexcept
{
    Free(block);
}

void operator delete[](void* block) noexcept
{
    Free(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    Free(block);
}

void operator delete[](void* block, std::size_t) noexcept
{
    Free(block);
}

void operator delete(void* block, const std::nothrow_t&) noexcept
{
    Free(block);
}

void operator delete[](void* block, const std::nothrow_t&) noexcept
{
    Free(block);
}

void operator delete(void* block, std::align_val_t) noexcept
{
    Free(block);
}

void operator delete[](void* block, std::align_val_t) noexcept
{
    Free(block);
}

void operator delete(void* block, std::size_t, std::align_val_t) noexcept
{
    Free(block);
}

void operator delete[](void* block, std::size_t, std::align_val_t) noexcept
{
    Free(block);
}
