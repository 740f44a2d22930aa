// Device objects, the device reset and the device-memory counters, against the
// recording fake device.
#include <gtest/gtest.h>

#include "FakeDevice.h"
#include "RenderCoreTestHelpers.h"

#include "Graphics/BufferManager.h"
#include "Graphics/DeviceMemorySize.h"
#include "Graphics/DeviceObject.h"
#include "Graphics/ResourceManager.h"
#include "LogCapture.h"

#include <string>
#include <vector>

namespace {

typedef std::vector<std::string> Calls;

// Notes each OnLostDevice in the device's call record.
class RecordingObject : public CDeviceObject {
public:
    RecordingObject(FakeDevice& device, const char* name) : m_device(device), m_name(name) { }
    void OnLostDevice() override { m_device.Record(std::string("lost:") + m_name); }

private:
    // Held by reference, so the device has to outlive the object. Here the device is a fixture
    // member and the objects are locals of the test bodies.
    FakeDevice& m_device;
    std::string m_name;
};

// Keeps only the loss notices and the reset, in the order recorded, so a test can compare that
// order without listing the other device calls made around it.
Calls LostAndReset(const Calls& calls)
{
    Calls out;
    for (const std::string& c : calls)
        if (c.compare(0, 5, "lost:") == 0 || c == "Reset") out.push_back(c);
    return out;
}

// Puts a fake device under the shared resource manager for the length of one test. The tests act
// through rm and then read device.calls to see what reached the device and in which order.
class DeviceObjectsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        rm = CResourceManager::Instance();
        rm->SetDevice(&device);
        // Drops whatever SetDevice itself caused to be recorded, so a test starts from an empty
        // record.
        device.Forget();
    }
    void TearDown() override
    {
        // The buffer pools go while the manager still has its device. The manager then lets go of
        // the device, because the fake is destroyed with the fixture and must not stay behind as a
        // dangling pointer.
        CVertexBufferManager::DeleteInstance();
        CIndexBufferManager::DeleteInstance();
        rm->SetDevice(nullptr);
    }

    FakeDevice device;
    CResourceManager* rm = nullptr;
    D3DPRESENT_PARAMETERS params = {};
};

TEST_F(DeviceObjectsTest, ResetTellsEveryLivingObjectInRegistrationOrderThenReloadsTheCache)
{
    RecordingObject a(device, "a");
    // On the heap so that it can be destroyed between its neighbours. Taking it out of the middle
    // has to leave the order of a and c intact.
    std::unique_ptr<RecordingObject> b(new RecordingObject(device, "b"));
    RecordingObject c(device, "c");
    b.reset(); // a destroyed object is no longer told

    // Differs from the reset device's D3DCULL_CCW, so a cache that was not reloaded would give
    // itself away.
    rm->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device.Forget();
    EXPECT_TRUE(rm->ResetDevice(&params));

    // The notices have to come before Reset, because Direct3D refuses to reset while default-pool
    // resources are still alive.
    EXPECT_EQ(LostAndReset(device.calls), Calls({"lost:a", "lost:c", "Reset"}));
    EXPECT_EQ(rm->GetRenderState(D3DRS_CULLMODE), DWORD(D3DCULL_CCW)) << "the cache holds the reset device's value";
    device.Forget();
    rm->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // One call and no more: the set itself. A stale cache would have held D3DCULL_NONE already and
    // recorded nothing.
    EXPECT_EQ(device.calls.size(), 1u) << "so setting the old value again reaches the device";
}

TEST_F(DeviceObjectsTest, FailedResetReportsOnceAndKeepsTheCache)
{
    RecordingObject a(device, "a");
    rm->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device.resetResult = D3DERR_DEVICELOST;
    device.Forget();
    TestSupport::LogCapture mark;

    EXPECT_FALSE(rm->ResetDevice(&params));

    // The objects are told even though the reset then fails, since that happens before its result
    // is known.
    EXPECT_EQ(LostAndReset(device.calls), Calls({"lost:a", "Reset"}));
    EXPECT_EQ(CountOccurrences(mark.Text(), "FAILED to reset device: D3DERR_DEVICELOST\n"), 1u) << mark.Text();
    // The value set before the attempt is still there: only a successful reset reloads the cache.
    EXPECT_EQ(rm->GetRenderState(D3DRS_CULLMODE), DWORD(D3DCULL_NONE));

    // The next attempt runs the whole sequence again.
    device.resetResult = D3D_OK;
    device.Forget();
    EXPECT_TRUE(rm->ResetDevice(&params));
    // The object is told a second time with no successful reset in between, so an OnLostDevice has
    // to cope with having nothing left to give back.
    EXPECT_EQ(LostAndReset(device.calls), Calls({"lost:a", "Reset"}));
}

TEST_F(DeviceObjectsTest, ReleaseDeviceObjectsTellsEveryObjectWithoutAReset)
{
    RecordingObject a(device, "a");
    RecordingObject b(device, "b");
    rm->ReleaseDeviceObjects();
    EXPECT_EQ(LostAndReset(device.calls), Calls({"lost:a", "lost:b"}));
}

TEST_F(DeviceObjectsTest, BufferWrappersCountWhatSucceedsAndReleasesGiveItBack)
{
    // The manager is shared, so the counters are compared with their values at the start and not
    // with 0.
    const int64_t total = rm->GetUsedDeviceMemory();
    const int64_t vertices = rm->GetVertexBufferMemory();
    const int64_t indices = rm->GetIndexBufferMemory();

    IDirect3DVertexBuffer9* vb = nullptr;
    IDirect3DIndexBuffer9* ib = nullptr;
    ASSERT_EQ(rm->CreateVertexBuffer(1000, 0, D3DFVF_XYZ, D3DPOOL_DEFAULT, &vb), D3D_OK);
    ASSERT_EQ(rm->CreateIndexBuffer(600, 0, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &ib), D3D_OK);
    EXPECT_EQ(rm->GetVertexBufferMemory(), vertices + 1000);
    EXPECT_EQ(rm->GetIndexBufferMemory(), indices + 600);
    EXPECT_EQ(rm->GetUsedDeviceMemory(), total + 1600);

    // Makes the fake refuse the next buffer. The 5000 bytes asked for must not appear in the
    // total, which stays at 1000 + 600.
    device.createBufferResult = E_OUTOFMEMORY;
    IDirect3DVertexBuffer9* failed = nullptr;
    EXPECT_EQ(rm->CreateVertexBuffer(5000, 0, D3DFVF_XYZ, D3DPOOL_DEFAULT, &failed), E_OUTOFMEMORY);
    EXPECT_EQ(rm->GetUsedDeviceMemory(), total + 1600);

    // This call takes a byte count and not the buffer, so the caller has to pass the size it
    // created with. Releasing the buffer is a separate step that the counters do not see.
    rm->OnVertexBufferReleased(1000);
    vb->Release();
    rm->OnIndexBufferReleased(600);
    ib->Release();
    EXPECT_EQ(rm->GetVertexBufferMemory(), vertices);
    EXPECT_EQ(rm->GetIndexBufferMemory(), indices);
    EXPECT_EQ(rm->GetUsedDeviceMemory(), total);
}

TEST(DeviceMemorySizeTest, BytesPerSurface)
{
    struct Case {
        UINT width, height;
        D3DFORMAT format;
        int bytes;
    };
    // DXT1 is half a byte per texel, so 4x4 is one block of 8 bytes, and anything smaller than a
    // block counts as 0. DXT3 and DXT5 take one byte per texel, the 16-bit colour formats two, and
    // the 32-bit colour and D24 formats four: 3 x 5 x 4 = 60. A8, L8 and D16 count as 0.
    const Case cases[] = {
            {256, 256, D3DFMT_DXT1, 32768},
            {4, 4, D3DFMT_DXT1, 8},
            {2, 2, D3DFMT_DXT1, 0},
            {1, 1, D3DFMT_DXT1, 0},
            {8, 8, D3DFMT_DXT3, 64},
            {16, 16, D3DFMT_DXT5, 256},
            {64, 64, D3DFMT_A4R4G4B4, 8192},
            {10, 10, D3DFMT_R5G6B5, 200},
            {10, 10, D3DFMT_A1R5G5B5, 200},
            {10, 10, D3DFMT_X8R8G8B8, 400},
            {3, 5, D3DFMT_A8R8G8B8, 60},
            {8, 8, D3DFMT_D24S8, 256},
            {8, 8, D3DFMT_D24X8, 256},
            {64, 64, D3DFMT_A8, 0},
            {64, 64, D3DFMT_L8, 0},
            {64, 64, D3DFMT_D16, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetSurfaceBytes(c.width, c.height, c.format), c.bytes)
                << c.width << "x" << c.height << " format " << c.format;
}

} // namespace
