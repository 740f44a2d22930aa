// The scene file's input stream over a storage file, and the per-frame
// render queue order.
#include "SceneFixture.h"

#include "Scene/RenderQueueObjectPart.h"
#include "Scene/StorageFileInputStream.h"
#include "Utils/Storage/IStorage.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// A file whose size promises more bytes than it holds.
class ShortFile : public Storage::IStorageFile {
public:
    ShortFile(uint32_t promised, uint32_t held) : m_promised(promised), m_data(held, 'a') { }
    uint32_t GetSize() override { return m_promised; }
    bool Read(void* dest, uint32_t count) override
    {
        // The position is clamped to the held size before the subtraction, because Seek accepts
        // offsets past the end and the unsigned difference would otherwise wrap. With 600 bytes
        // held, position 0 and a count of 1000, n is 600.
        const uint32_t n
                = std::min<uint32_t>(count, uint32_t(m_data.size()) - std::min(m_pos, uint32_t(m_data.size())));
        if (n) std::memcpy(dest, m_data.data() + m_pos, n);
        m_pos += n;
        // A short read reports false although its bytes are already copied and the position has
        // moved, so a caller learns how many arrived only by comparing Tell before and after.
        return n == count;
    }
    uint32_t Tell() override { return m_pos; }
    void Seek(uint32_t pos) override { m_pos = pos; }
    const void* ReadToBuffer(uint32_t) override { return nullptr; }
    void FreeBuffer() override { }

private:
    uint32_t m_promised;
    std::string m_data;
    uint32_t m_pos = 0;
};

TEST(StorageFileInputStream, HandsOutOnlyTheBytesThatWereRead)
{
    ShortFile file(1000, 600);
    StorageFileInputStream stream(&file);
    const void* data = nullptr;
    int size = 0;
    ASSERT_TRUE(stream.Next(&data, &size));
    EXPECT_EQ(600, size);
    EXPECT_EQ(600, stream.ByteCount());
    EXPECT_FALSE(stream.Next(&data, &size)) << "nothing more arrives";
}

TEST(StorageFileInputStream, SkipsUpToExactlyTheBytesRemaining)
{
    struct Case {
        int skip;
        bool ok;
        int64_t count;
    };
    // Against a file of 100 bytes, a skip of 100 still succeeds, while 101 and -1 are refused and
    // must leave the byte count at 0 rather than stop at the end.
    const Case cases[] = {{0, true, 0}, {99, true, 99}, {100, true, 100}, {101, false, 0}, {-1, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.skip);
        ShortFile file(100, 100);
        StorageFileInputStream stream(&file);
        EXPECT_EQ(c.ok, stream.Skip(c.skip));
        EXPECT_EQ(c.count, stream.ByteCount());
    }
    ShortFile file(100, 100);
    StorageFileInputStream stream(&file);
    const void* data = nullptr;
    int size = 0;
    ASSERT_TRUE(stream.Next(&data, &size));
    // Next handed out all 100 bytes, so giving back 30 must move both the stream's count and the
    // file's own position to 70.
    stream.BackUp(30);
    EXPECT_EQ(70, stream.ByteCount());
    EXPECT_EQ(70u, file.Tell());
    ASSERT_TRUE(stream.Next(&data, &size));
    EXPECT_EQ(30, size) << "backed-up bytes are read again";
}

struct Part : RenderQueueObjectPart {
    // The log is shared by the parts of a test and not owned; Render appends the part's id to it,
    // which turns the drawing order into a comparable list.
    Part(int32_t k, float d, std::vector<int>* log, int id) : key(k), distance(d), order(log), name(id) { }
    int32_t GetSortKey() override { return key; }
    float GetDistance() const override { return distance; }
    void Render() override { order->push_back(name); }
    int32_t key;
    float distance;
    std::vector<int>* order;
    int name;
};

TEST_F(SceneFileTest, TheRenderQueueDrawsByKeyThenDistanceWithNaNLast)
{
    std::vector<int> order;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<Part> parts = {{200000, -5.0f, &order, 1}, {100000, nan, &order, 2}, {100000, 3.0f, &order, 3},
            {100001, 0.0f, &order, 4}, {100000, 1.0f, &order, 5}, {200000, -9.0f, &order, 6}};
    // The queue receives addresses of vector elements, so the vector must neither grow nor go away
    // before Update has drawn them.
    for (Part& p : parts) scene->AddRenderPart(&p);
    scene->Update();
    // Key 100000 comes first with distances 1, 3 and NaN (ids 5, 3, 2), then key 100001 (id 4),
    // then key 200000 with -9 before -5 (ids 6, 1). NaN compares false with every number, so a
    // plain less-than would give it no fixed place.
    EXPECT_EQ((std::vector<int> {5, 3, 2, 4, 6, 1}), order);
    order.clear();
    std::unique_ptr<Scene> empty(new Scene(nullptr));
    empty->Update();
    EXPECT_TRUE(order.empty());
}

} // namespace
