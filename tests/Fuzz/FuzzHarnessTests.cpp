// The harness itself: guarded blocks end at a no-access page, leaks and
// exceptions are told apart from lazy statics, mutations repeat by seed.

#include "FuzzAllocator.h"
#include "FuzzMutator.h"
#include "FuzzRunner.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <new>
#include <vector>

namespace {

// Taken as a number: the block may be freed already.
DWORD Protection(std::uintptr_t address)
{
    MEMORY_BASIC_INFORMATION info = {};
    VirtualQuery(reinterpret_cast<const void*>(address), &info, sizeof(info));
    return info.State == MEM_COMMIT ? info.Protect : PAGE_NOACCESS;
}

TEST(FuzzAllocator, GuardedBlocksEndAtANoAccessPageAndStayUnreadableWhenFreed)
{
    // GoogleTest builds its per-thread trace store on the first trace of a thread, which may be this one: before
    // the blocks are counted.
    {
        SCOPED_TRACE("first trace");
    }
    Fuzz::Allocator::SetMode(Fuzz::Allocator::Mode::GuardPages);
    const long long before = Fuzz::Allocator::LiveBlocks();
    for (std::size_t size : {1u, 13u, 16u, 24u, 4095u, 4096u, 10000u}) {
        SCOPED_TRACE(size);
        char* block = new char[size];
        block[0] = 1;
        block[size - 1] = 2;
        // Volatile: the compiler must not follow the number back to the freed pointer.
        const volatile std::uintptr_t address = reinterpret_cast<std::uintptr_t>(block);
        EXPECT_EQ(Protection(address + size - 1), static_cast<DWORD>(PAGE_READWRITE));
        EXPECT_EQ(Protection(address + size), static_cast<DWORD>(PAGE_NOACCESS));
        EXPECT_EQ(Fuzz::Allocator::LiveBlocks(), before + 1);
        delete[] block;
        EXPECT_EQ(Protection(address), static_cast<DWORD>(PAGE_NOACCESS));
    }
    // Objects keep the alignment their size allows.
    std::unique_ptr<double> number(new double(1.5));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(number.get()) % alignof(double), 0u);
    Fuzz::Allocator::SetMode(Fuzz::Allocator::Mode::Heap);
    EXPECT_EQ(Fuzz::Allocator::LiveBlocks(), before + 1);
}

// A reader that keeps tens of thousands of blocks alive under guarded memory (a scene's objects and names) must not
// leave the process without memory mappings: under Wine each guarded block takes two of Linux's 65,530, and once they
// ran out the heap could not grow either, so a later request of a few bytes threw std::bad_alloc.
TEST(FuzzAllocator, ManyGuardedBlocksAliveLeaveTheHeapRoomToGrow)
{
    const int kBlocks = 40000;
    std::vector<char*> blocks;
    blocks.reserve(kBlocks);
    Fuzz::Allocator::SetMode(Fuzz::Allocator::Mode::GuardPages);
    try {
        for (int i = 0; i < kBlocks; ++i) blocks.push_back(new char[32]);
    } catch (const std::bad_alloc&) {
    }
    Fuzz::Allocator::SetMode(Fuzz::Allocator::Mode::Heap);
    EXPECT_EQ(blocks.size(), std::size_t(kBlocks)) << "guarded requests failed";
    EXPECT_EQ(Protection(reinterpret_cast<std::uintptr_t>(blocks[0]) + 32), static_cast<DWORD>(PAGE_NOACCESS))
            << "the first blocks are guarded";
    // Large heap blocks are mappings of their own.
    std::vector<std::unique_ptr<char[]>> large;
    try {
        for (int i = 0; i < 64; ++i) large.emplace_back(new char[1 << 20]);
    } catch (const std::bad_alloc&) {
    }
    EXPECT_EQ(large.size(), 64u) << "the heap could not grow";
    for (char* block : blocks) delete[] block;
}

int* g_lazy = nullptr;
int* volatile g_lost = nullptr;

void LeakEveryTime(const std::string&)
{
    g_lost = new int(7);
}

void FillALazyStatic(const std::string&)
{
    if (!g_lazy) g_lazy = new int(7);
}

void Throw(const std::string&)
{
    throw std::runtime_error("bad count");
}

TEST(FuzzRunner, TellsLeaksAndExceptionsFromLazyStatics)
{
    const struct {
        const char* name;
        Fuzz::Entry run;
        Fuzz::Verdict verdict;
    } cases[] = {
            {"leak", LeakEveryTime, Fuzz::Verdict::Leak},
            {"lazy static", FillALazyStatic, Fuzz::Verdict::Passed},
            {"exception", Throw, Fuzz::Verdict::Exception},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fuzz::Target target;
        target.name = c.name;
        target.run = c.run;
        EXPECT_EQ(Fuzz::RunInput(target, "input", true).verdict, c.verdict);
    }
}

TEST(FuzzMutator, RepeatsBySeedAndKeepsToTheSizeLimit)
{
    Fuzz::Target target;
    target.format = Fuzz::Format::Text;
    target.tokens = {"<a>"};
    target.maxSize = 300;
    Fuzz::Mutator first(42, target), second(42, target);
    const std::string seed = "Tuning.Colors.Leaves.r 0.16 0.01 <0, 1> (-3)\n%Tuning\n";
    bool changed = false;
    for (int i = 0; i < 2000; ++i) {
        const std::string a = first.Mutate(seed, "other");
        ASSERT_EQ(a, second.Mutate(seed, "other"));
        ASSERT_LE(a.size(), target.maxSize);
        changed = changed || a != seed;
    }
    EXPECT_TRUE(changed);
}

} // namespace
