// What loading a file's objects costs in memory traffic: every byte the program asks of operator new while a file
// loads is counted, and twice the objects may cost about twice the bytes, never the square. The list of the objects a
// file made once grew by one place an object and was copied whole each time: 50,000 objects took minutes.
#include "SceneFixture.h"

#include <windows.h>

#include <atomic>
#include <new>

namespace {
std::atomic<bool> g_Counting {false};
std::atomic<uint64_t> g_Bytes {0};
} // namespace

void* operator new(std::size_t size)
{
    if (g_Counting.load(std::memory_order_relaxed)) g_Bytes.fetch_add(size, std::memory_order_relaxed);
    if (void* block = HeapAlloc(GetProcessHeap(), 0, size ? size : 1)) return block;
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept
{
    if (block) HeapFree(GetProcessHeap(), 0, block);
}

void operator delete(void* block, std::size_t) noexcept
{
    operator delete(block);
}

namespace {

class SceneLoadingCost : public SceneFileTest {
protected:
    uint64_t BytesToLoad(int objects)
    {
        ScenePack::Scene file;
        for (int i = 0; i < objects; ++i) file.add_geomobject()->mutable_object()->set_name("O" + std::to_string(i));
        WriteScene("units.SSS", file);
        scene.reset(new Scene(nullptr));
        g_Bytes = 0;
        g_Counting = true;
        scene->LoadScene("units.SSS", nullptr);
        g_Counting = false;
        return g_Bytes;
    }
};

TEST_F(SceneLoadingCost, TwiceTheObjectsCostAboutTwiceTheBytes)
{
    const uint64_t few = BytesToLoad(5000);
    const uint64_t many = BytesToLoad(10000);
    EXPECT_LT(many, few * 5 / 2) << few << " bytes for 5,000 objects, " << many << " for 10,000";
}

} // namespace
