// Pooled vertex and index buffers against the recording fake device: placement,
// growth, what each update copies, device loss and the counters.
#include <gtest/gtest.h>

#include "FakeDevice.h"
#include "RenderCoreTestHelpers.h"

#include "Graphics/BufferManager.h"
#include "Graphics/ResourceManager.h"
#include "LogCapture.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// One entry per recorded device call, written as text, so a test can compare a whole sequence,
// arguments and order included.
typedef std::vector<std::string> Calls;
typedef std::shared_ptr<CManagedVertexBuffer> VertexBuffer;
typedef std::shared_ptr<CManagedIndexBuffer> IndexBuffer;

// The flags add up to 66 (2 + 64), the third number in the expected CreateVertexBuffer calls.
// Position takes 12 bytes and colour 4, and the offsets and element counts in the tests rest on
// that stride of 16.
const DWORD kFvf16 = D3DFVF_XYZ | D3DFVF_DIFFUSE; // 16-byte vertices

// Keeps the calls that start with the prefix, in their recorded order. "Create" therefore catches
// vertex and index buffer creation alike and drops locks, unlocks and releases. An entry shorter
// than the prefix does not match.
Calls Only(const Calls& calls, const std::string& prefix)
{
    Calls out;
    for (const std::string& c : calls)
        if (c.compare(0, prefix.size(), prefix) == 0) out.push_back(c);
    return out;
}

// Gives each test a new fake device and new managers, while the resource manager is a shared
// instance that outlives the test. That is why tests on memory counters compare against a starting
// value instead of zero.
class BufferManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        rm = CResourceManager::Instance();
        rm->SetDevice(&device);
        // Deleting before asking for the instances makes sure the managers start without pools
        // from earlier use, which a new buffer could otherwise join and so get another offset or
        // pool count.
        CVertexBufferManager::DeleteInstance();
        CIndexBufferManager::DeleteInstance();
        vertices = CVertexBufferManager::Instance();
        indices = CIndexBufferManager::Instance();
        // Empties the log last, so that a test can expect no calls at all until it first uses a
        // buffer.
        device.Forget();
    }
    void TearDown() override
    {
        // The buffers a test held in local variables are already gone here. The managers must go
        // before the live count is read and while the fake device is still set.
        CVertexBufferManager::DeleteInstance();
        CIndexBufferManager::DeleteInstance();
        EXPECT_EQ(device.liveBuffers, 0) << "deleting the managers releases every Direct3D buffer";
        // The fake device is a member of this fixture and is destroyed with it, so the
        // longer-lived resource manager must not keep its address.
        rm->SetDevice(nullptr);
    }

    // The defaults describe a static buffer that may share a pool. Sizes are in bytes, so 160
    // means ten of the 16-byte vertices.
    VertexBuffer Vertices(UINT bytes, DWORD usage = 0, bool ownPool = false, const char* name = "test")
    {
        return vertices->CreateBuffer(bytes, kFvf16, usage, D3DPOOL_DEFAULT, ownPool, name);
    }

    // Fills the system copy with one byte value.
    template <class Buffer> static void Fill(Buffer& buffer, BYTE value)
    {
        // Lock(true) announces a write, which makes the buffer out of date, so the next GetBuffer
        // or GetOffset copies it to the device. Lock(false) would leave it current and the new
        // bytes uncopied.
        std::memset(buffer->Lock(true), value, buffer->GetSize());
    }

    // Checks the device-side bytes, not the system copy, so it proves that an update really
    // copied. The caller keeps offset + size within the buffer; a size of 0 holds trivially.
    static bool Holds(const FakeVertexBuffer* d3d, UINT offset, UINT size, BYTE value)
    {
        for (UINT i = 0; i < size; ++i)
            if (d3d->Bytes()[offset + i] != value) return false;
        return true;
    }

    // Tests steer it through its public fields, such as devCaps2, createBufferResult and
    // lockResult. Being a fixture member, it is new for each test, so these settings do not carry
    // over.
    FakeDevice device;
    CResourceManager* rm = nullptr;
    CVertexBufferManager* vertices = nullptr;
    CIndexBufferManager* indices = nullptr;
};

TEST_F(BufferManagerTest, MatchingBuffersShareOnePoolSideBySide)
{
    VertexBuffer a = Vertices(160);
    VertexBuffer b = Vertices(320);
    EXPECT_TRUE(device.calls.empty()) << "nothing is made before the first use";
    Fill(a, 0xA1);
    Fill(b, 0xB2);

    // The first use updates the whole pool, so both members are placed and copied by this one
    // call.
    ASSERT_NE(a->GetBuffer(), nullptr);
    EXPECT_EQ(a->GetBuffer(), b->GetBuffer());
    EXPECT_EQ(a->GetOffset(), 0u);
    EXPECT_EQ(b->GetOffset(), 160u);
    EXPECT_EQ(a->GetStride(), 16u);
    EXPECT_EQ(b->GetElementCount(), 20u);
    // Both members need 480 bytes, or 30 vertices, which fits one block of 5000 vertices: 5000 x
    // 16 = 80000 bytes.
    EXPECT_EQ(Only(device.calls, "Create"), Calls({"CreateVertexBuffer(80000,0,66,0)"}));
    EXPECT_TRUE(Holds(device.vertexBuffers[0], 0, 160, 0xA1));
    EXPECT_TRUE(Holds(device.vertexBuffers[0], 160, 320, 0xB2));
    EXPECT_EQ(vertices->GetPoolCount(), 1u);
}

TEST_F(BufferManagerTest, OwnPoolOpensANewPoolThatLaterBuffersMayJoin)
{
    VertexBuffer a = Vertices(64, 0);
    VertexBuffer b = Vertices(64, D3DUSAGE_DYNAMIC, true);
    VertexBuffer c = Vertices(64, D3DUSAGE_DYNAMIC, false); // first match: b's pool
    VertexBuffer d = Vertices(64, 0, true);                 // a match exists, yet a pool of its own

    // The pools are a's, the one b opened and c joined, and d's. Usage is part of the match, so c
    // cannot join a; d would match a but asks for its own pool.
    EXPECT_EQ(vertices->GetPoolCount(), 3u);
    EXPECT_EQ(b->GetBuffer(), c->GetBuffer());
    EXPECT_EQ(c->GetOffset(), 64u);
    EXPECT_NE(a->GetBuffer(), d->GetBuffer());
    EXPECT_EQ(d->GetOffset(), 0u);
}

TEST_F(BufferManagerTest, WithoutStreamOffsetsEveryBufferStartsAtZero)
{
    // Clearing the capability bits takes away stream offsets. A member could then not be addressed
    // in the middle of a shared buffer, so each gets its own pool, index buffers included.
    device.devCaps2 = 0;
    VertexBuffer a = Vertices(64);
    VertexBuffer b = Vertices(64);
    IndexBuffer c = indices->CreateBuffer(12, D3DFMT_INDEX16, 0, D3DPOOL_DEFAULT, false, "i1");
    IndexBuffer d = indices->CreateBuffer(12, D3DFMT_INDEX16, 0, D3DPOOL_DEFAULT, false, "i2");
    EXPECT_EQ(vertices->GetPoolCount(), 2u);
    EXPECT_EQ(indices->GetPoolCount(), 2u);
    EXPECT_EQ(b->GetOffset(), 0u);
    EXPECT_EQ(d->GetOffset(), 0u);
    EXPECT_NE(a->GetBuffer(), b->GetBuffer());
}

TEST_F(BufferManagerTest, IndexPoolsHoldAtMostAMillionIndicesOfOneSize)
{
    // The limit counts indices, not bytes: 999990 + 10 is exactly 1000000 and still fits, while
    // one more index would make 1000001 and opens a second pool.
    IndexBuffer a = indices->CreateBuffer(999990 * 2, D3DFMT_INDEX16, 0, D3DPOOL_DEFAULT, false, "a");
    IndexBuffer b = indices->CreateBuffer(10 * 2, D3DFMT_INDEX16, 0, D3DPOOL_DEFAULT, false, "b"); // exactly 1000000
    EXPECT_EQ(indices->GetPoolCount(), 1u);
    IndexBuffer c = indices->CreateBuffer(2, D3DFMT_INDEX16, 0, D3DPOOL_DEFAULT, false, "c");
    EXPECT_EQ(indices->GetPoolCount(), 2u);
    IndexBuffer d = indices->CreateBuffer(4, D3DFMT_INDEX32, 0, D3DPOOL_DEFAULT, false, "d");
    EXPECT_EQ(indices->GetPoolCount(), 3u) << "16- and 32-bit indices never share";
    EXPECT_EQ(a->GetBuffer(), b->GetBuffer());
    // Byte offset divided by stride gives b's first index, which is the number of indices in a.
    EXPECT_EQ(b->GetOffset() / b->GetStride(), 999990u);
    EXPECT_EQ(d->GetStride(), 4u);
}

TEST_F(BufferManagerTest, PoolsGrowInWholeBlocksAboveWhatTheyNeed)
{
    struct Case {
        const char* name;
        UINT bytes;
        bool index;
        D3DFORMAT format;
        const char* created;
    };
    // The block count is the element count divided by the block size, rounded down, plus one. One
    // vertex gives 0 + 1 blocks, 80000 bytes; exactly 5000 give 1 + 1 blocks, 160000 bytes. Index
    // blocks hold 40000 indices, so they take 80000 bytes at 2 bytes each and 160000 at 4.
    const Case cases[] = {
            {"5000 vertices of 16 bytes", 80000, false, D3DFMT_UNKNOWN, "CreateVertexBuffer(160000,0,66,0)"},
            {"one vertex", 16, false, D3DFMT_UNKNOWN, "CreateVertexBuffer(80000,0,66,0)"},
            {"16-bit indices", 2, true, D3DFMT_INDEX16, "CreateIndexBuffer(80000,0,101,0)"},
            {"32-bit indices", 4, true, D3DFMT_INDEX32, "CreateIndexBuffer(160000,0,102,0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Together with a pool of its own for each case, this leaves exactly one creation in the
        // log, sized by that case alone.
        device.Forget();
        if (c.index) {
            IndexBuffer b = indices->CreateBuffer(c.bytes, c.format, 0, D3DPOOL_DEFAULT, true, c.name);
            ASSERT_NE(b->GetBuffer(), nullptr);
        } else {
            VertexBuffer b = vertices->CreateBuffer(c.bytes, kFvf16, 0, D3DPOOL_DEFAULT, true, c.name);
            ASSERT_NE(b->GetBuffer(), nullptr);
        }
        EXPECT_EQ(Only(device.calls, "Create"), Calls({c.created}));
    }
}

TEST_F(BufferManagerTest, AStaticPoolRecopiesFromTheChangedMemberToTheEnd)
{
    // The members lie at offsets 0, 32 and 64 in a pool of 96 bytes.
    VertexBuffer a = Vertices(32), b = Vertices(32), c = Vertices(32);
    Fill(a, 1);
    Fill(b, 2);
    Fill(c, 3);
    ASSERT_NE(a->GetBuffer(), nullptr);
    EXPECT_TRUE(b->IsCurrent() && c->IsCurrent()) << "one update places every member";
    device.Forget();

    Fill(b, 7);
    EXPECT_FALSE(b->IsCurrent());
    a->GetBuffer(); // a is current: nothing to do
    EXPECT_TRUE(device.calls.empty());
    b->GetBuffer();
    // The lock starts at b's offset 32 and runs to the end, 96 - 32 = 64 bytes, so the unchanged c
    // is written again too. The part holding a is left alone.
    EXPECT_EQ(device.calls, Calls({"VB1.Lock(32,64,0)", "VB1.Unlock"}));
    EXPECT_TRUE(Holds(device.vertexBuffers[0], 32, 32, 7));
    EXPECT_TRUE(Holds(device.vertexBuffers[0], 64, 32, 3));

    device.Forget();
    a->Lock(false); // reading changes nothing
    EXPECT_TRUE(a->IsCurrent());
    c->Invalidate();
    // Asking for the offset triggers the same update as asking for the buffer. With c at 64, the
    // last 32 bytes are copied.
    c->GetOffset();
    EXPECT_EQ(device.calls, Calls({"VB1.Lock(64,32,0)", "VB1.Unlock"}));
}

TEST_F(BufferManagerTest, ADynamicPoolRecopiesEverythingWithDiscard)
{
    VertexBuffer a = Vertices(32, D3DUSAGE_DYNAMIC), b = Vertices(48, D3DUSAGE_DYNAMIC);
    b->GetBuffer();
    device.Forget();
    Fill(b, 9);
    b->GetBuffer();
    // Discarding gives up the old contents of the whole buffer, so all 32 + 48 = 80 bytes must be
    // written again although b alone changed. Starting at b's offset would leave a undefined.
    EXPECT_EQ(device.calls, Calls({"VB1.Lock(0,80," + std::to_string(D3DLOCK_DISCARD) + ")", "VB1.Unlock"}));
}

TEST_F(BufferManagerTest, DroppingAMemberMovesTheLaterOnesDown)
{
    VertexBuffer a = Vertices(32), b = Vertices(32), c = Vertices(32);
    Fill(a, 1);
    Fill(b, 2);
    Fill(c, 3);
    IDirect3DVertexBuffer9* d3d = c->GetBuffer();
    b.reset();
    device.Forget();

    // Makes c out of date, so that the next query runs an update and notices the gap b left.
    c->Invalidate();
    EXPECT_EQ(c->GetOffset(), 32u);
    EXPECT_EQ(c->GetBuffer(), d3d) << "the Direct3D buffer keeps its size";
    // Copying starts at 0 because the layout changed. The lock still spans the 96 bytes of the
    // three former members, while the two left fill 64.
    EXPECT_EQ(Only(device.calls, "VB1.Lock"), Calls({"VB1.Lock(0,96,0)"}));
    EXPECT_TRUE(Holds(device.vertexBuffers[0], 0, 32, 1));
    EXPECT_TRUE(Holds(device.vertexBuffers[0], 32, 32, 3));

    // The pool's size shrank: a new member follows c directly.
    VertexBuffer d = Vertices(16);
    EXPECT_EQ(d->GetOffset(), 64u);
}

TEST_F(BufferManagerTest, ThePoolsLastMemberGivesTheDirect3DBufferBackAtOnce)
{
    // The shared resource manager may already count other memory, so the test checks differences
    // from this value.
    const int64_t total = rm->GetUsedDeviceMemory();
    VertexBuffer shared = Vertices(32);
    VertexBuffer own = Vertices(32, 0, true);
    VertexBuffer neighbour = Vertices(32);
    shared->GetBuffer();
    own->GetBuffer();
    ASSERT_EQ(device.liveBuffers, 2);

    // Its pool has no other member, so the Direct3D buffer goes without waiting for an update. The
    // 80000 bytes still counted belong to the shared pool.
    own.reset();
    EXPECT_EQ(device.liveBuffers, 1);
    EXPECT_EQ(rm->GetUsedDeviceMemory(), total + 80000);
    shared.reset();
    EXPECT_EQ(device.liveBuffers, 1) << "a member is still left in the shared pool";
    neighbour.reset();
    EXPECT_EQ(device.liveBuffers, 0);
    EXPECT_EQ(rm->GetUsedDeviceMemory(), total);

    // The next placement finds no empty pools left over.
    VertexBuffer next = Vertices(32);
    EXPECT_EQ(vertices->GetPoolCount(), 1u);
}

TEST_F(BufferManagerTest, AfterDeviceLossTheNextUseMakesTheBufferAgainWithTheSameOffsets)
{
    VertexBuffer a = Vertices(32), b = Vertices(48);
    Fill(a, 4);
    Fill(b, 5);
    a->GetBuffer();
    const int64_t memory = rm->GetVertexBufferMemory();
    device.Forget();

    vertices->OnLostDevice();
    // Loss releases the device buffer but keeps the pool, its members and their system copies,
    // from which the next use fills the new buffer.
    EXPECT_EQ(device.calls, Calls({"VB1.Release"}));
    EXPECT_FALSE(a->IsCurrent());
    EXPECT_FALSE(b->IsCurrent());
    EXPECT_EQ(rm->GetVertexBufferMemory(), memory - 80000);
    vertices->OnLostDevice(); // holding nothing, a second loss is harmless

    // Using b restores a as well, since the update covers the pool. The fake keeps the slot of the
    // released buffer, so the new one is at index 1.
    EXPECT_NE(b->GetBuffer(), nullptr);
    EXPECT_EQ(device.vertexBuffers.size(), 2u);
    EXPECT_TRUE(a->IsCurrent());
    EXPECT_EQ(a->GetOffset(), 0u);
    EXPECT_EQ(b->GetOffset(), 32u);
    EXPECT_TRUE(Holds(device.vertexBuffers[1], 0, 32, 4));
    EXPECT_TRUE(Holds(device.vertexBuffers[1], 32, 48, 5));
    EXPECT_EQ(rm->GetVertexBufferMemory(), memory);
}

TEST_F(BufferManagerTest, AFailedCreationIsLoggedAndNothingDrawsFromAReleasedBuffer)
{
    VertexBuffer a = Vertices(32);
    IDirect3DVertexBuffer9* first = a->GetBuffer();
    ASSERT_NE(first, nullptr);

    device.createBufferResult = E_OUTOFMEMORY;
    TestSupport::LogCapture mark;
    // 6250 vertices plus a's 2 exceed the first block of 5000, so the pool must be replaced by a
    // larger buffer. When that creation fails, a has lost its buffer too.
    VertexBuffer big = Vertices(100000); // outgrows the pool: the old buffer goes first
    EXPECT_EQ(big->GetBuffer(), nullptr);
    EXPECT_EQ(a->GetBuffer(), nullptr);
    EXPECT_EQ(device.vertexBuffers[0], nullptr) << "released";
    // The text is compared down to the template arguments, so changing the vertex limit or the
    // block size of 5000 changes the expected message as well.
    EXPECT_NE(mark.Text().find("FAILED to create buffer: CBufferManager<struct IDirect3DVertexBuffer9 *,unsigned "
                               "long,4294967295,5000>::TBufferInfo::UpdateManagedBuffers (E_OUTOFMEMORY)\n"),
            std::string::npos)
            << mark.Text();

    device.createBufferResult = D3D_OK;
    EXPECT_NE(a->GetBuffer(), nullptr) << "the next update tries again";
    EXPECT_EQ(big->GetOffset(), 32u);

    device.createBufferResult = E_OUTOFMEMORY;
    IndexBuffer i = indices->CreateBuffer(6, D3DFMT_INDEX16, 0, D3DPOOL_DEFAULT, false, "i");
    EXPECT_EQ(i->GetBuffer(), nullptr);
    EXPECT_NE(mark.Text().find("FAILED to create buffer: CBufferManager<struct IDirect3DIndexBuffer9 *,enum "
                               "_D3DFORMAT,1000000,40000>::TBufferInfo::UpdateManagedBuffers (E_OUTOFMEMORY)\n"),
            std::string::npos);
}

TEST_F(BufferManagerTest, AFailedLockLeavesTheMembersToTryAgain)
{
    // The lock fails after the creation succeeded. The member must not count as current then, or
    // its bytes would never reach the device.
    VertexBuffer a = Vertices(32);
    device.lockResult = D3DERR_INVALIDCALL;
    a->GetBuffer();
    EXPECT_FALSE(a->IsCurrent());
    device.lockResult = D3D_OK;
    a->GetBuffer();
    EXPECT_TRUE(a->IsCurrent());
}

TEST_F(BufferManagerTest, AnEmptyBufferHasNothingToDrawFrom)
{
    // A pool of zero bytes creates nothing. The empty member takes no room either, so the next one
    // starts at offset 0.
    VertexBuffer empty = Vertices(0);
    EXPECT_EQ(empty->GetBuffer(), nullptr);
    EXPECT_EQ(device.CountCalls("Create"), 0u);
    VertexBuffer next = Vertices(16); // a later member still gets its buffer
    EXPECT_NE(next->GetBuffer(), nullptr);
    EXPECT_EQ(next->GetOffset(), 0u);
}

TEST_F(BufferManagerTest, AFormatWithoutAStrideNeedsTheCallersStride)
{
    // A vertex format of 0 says nothing about the vertex size, so without the stride argument
    // creation throws instead of dividing by an unknown size.
    EXPECT_THROW(vertices->CreateBuffer(64, 0, 0, D3DPOOL_DEFAULT, false, "declared"), std::invalid_argument);

    // The same 60 bytes make five vertices at stride 12 and three at stride 20. The block follows
    // the stride too: 5000 x 12 = 60000 bytes.
    VertexBuffer twelve = vertices->CreateBuffer(60, 0, 0, D3DPOOL_DEFAULT, false, "declared", 12);
    VertexBuffer twenty = vertices->CreateBuffer(60, 0, 0, D3DPOOL_DEFAULT, false, "declared", 20);
    EXPECT_EQ(twelve->GetStride(), 12u);
    EXPECT_EQ(twelve->GetElementCount(), 5u);
    EXPECT_EQ(twenty->GetElementCount(), 3u);
    EXPECT_EQ(vertices->GetPoolCount(), 2u) << "different strides never share a pool";
    ASSERT_NE(twelve->GetBuffer(), nullptr);
    EXPECT_EQ(Only(device.calls, "Create"), Calls({"CreateVertexBuffer(60000,0,0,0)"}));
}

TEST_F(BufferManagerTest, CountersFollowThePoolsUntilTheManagerGoes)
{
    const int64_t total = rm->GetUsedDeviceMemory();
    VertexBuffer a = Vertices(32);
    IndexBuffer i = indices->CreateBuffer(6, D3DFMT_INDEX16, 0, D3DPOOL_DEFAULT, false, "i");
    a->GetBuffer();
    i->GetBuffer();
    EXPECT_EQ(rm->GetUsedDeviceMemory(), total + 80000 + 80000);

    // a and i are still held here. From this point the fixture's manager pointers are stale, so
    // the checks use the buffer, the device and the resource manager.
    CVertexBufferManager::DeleteInstance();
    CIndexBufferManager::DeleteInstance();
    EXPECT_EQ(rm->GetUsedDeviceMemory(), total);
    EXPECT_EQ(device.liveBuffers, 0);
    EXPECT_FALSE(a->IsPlaced());
    EXPECT_EQ(a->GetBuffer(), nullptr) << "a buffer outliving its manager has nothing to draw from";
}

} // namespace
