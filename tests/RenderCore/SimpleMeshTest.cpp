// Simple dynamic meshes against the recording fake device.
#include <gtest/gtest.h>

#include "FakeDevice.h"

#include "Graphics/ResourceManager.h"
#include "Graphics/SimpleMesh.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

typedef std::vector<std::string> Calls;

// The buffer managers are singletons that outlive a test, so they are dropped before and after
// each one. A pool left by an earlier test could otherwise serve the next, and its Create calls
// would be missing from the record.
class SimpleMeshTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CResourceManager::Instance()->SetDevice(&device);
        CVertexBufferManager::DeleteInstance();
        CIndexBufferManager::DeleteInstance();
        device.Forget();
    }
    void TearDown() override
    {
        // The pools go while the device is still set. The pointer is cleared here because the
        // FakeDevice member is destroyed right after the test.
        CVertexBufferManager::DeleteInstance();
        CIndexBufferManager::DeleteInstance();
        CResourceManager::Instance()->SetDevice(nullptr);
    }

    template <class Mesh> static void AddTriangles(Mesh& mesh, int vertexCount, int indexCount)
    {
        // Indices run through the vertices in turn, so vertexCount must be above zero when indices
        // are wanted: 10 and 30 give 0 to 9 three times.
        for (int i = 0; i < vertexCount; ++i) mesh.AddVertex({float(i), 0.0f, 0.0f, D3DCOLOR(i)});
        for (int i = 0; i < indexCount; ++i) mesh.AddIndex(DWORD(i % vertexCount));
    }

    FakeDevice device;
};

TEST_F(SimpleMeshTest, DrawsNothingWithoutBothVerticesAndIndices)
{
    SimpleTriangleMesh onlyVertices;
    onlyVertices.AddVertex({0, 0, 0, 0});
    onlyVertices.Render();
    SimpleTriangleMesh onlyIndices;
    onlyIndices.AddIndex(0);
    onlyIndices.Render();
    EXPECT_TRUE(device.calls.empty());
    EXPECT_EQ(onlyVertices.GetVertexCapacity(), 0);
    EXPECT_EQ(onlyIndices.GetIndexCapacity(), 0);
}

TEST_F(SimpleMeshTest, OneIndexedDrawFromDynamicBuffersWithRoomToGrow)
{
    SimpleTriangleMesh mesh;
    AddTriangles(mesh, 10, 30);
    EXPECT_EQ(mesh.AddVertex({1, 2, 3, 0xFF00FF00}), 10);
    mesh.Render();

    EXPECT_EQ(mesh.GetVertexCapacity(), 13); // 11 x 1.2
    EXPECT_EQ(mesh.GetIndexCapacity(), 36);
    // The locks cover the capacity, not the count: 13 vertices x 16 bytes = 208 and 36 indices x 4
    // bytes = 144. The draw uses the real counts, 11 vertices and 30 / 3 = 10 triangles.
    EXPECT_EQ(device.calls,
            Calls({
                    "CreateVertexBuffer(80000,520,66,0)",
                    "VB1.Lock(0,208,8192)",
                    "VB1.Unlock",
                    "CreateIndexBuffer(160000,520,102,0)",
                    "IB1.Lock(0,144,8192)",
                    "IB1.Unlock",
                    "SetStreamSource(0,VB1,0,16)",
                    "SetIndices(IB1)",
                    "SetVertexShader(null)",
                    "SetFVF(66)",
                    "DrawIndexedPrimitive(4,0,0,11,0,10)",
            }));
    // The indices arrive as 32-bit values.
    DWORD first[3];
    std::memcpy(first, device.indexBuffers[0]->Bytes().data(), sizeof(first));
    EXPECT_EQ(first[2], 2u);
}

TEST_F(SimpleMeshTest, CapacitiesGrowByTwentyPercentOnlyWhenOutgrown)
{
    struct Step {
        int vertices;
        int expectedCapacity;
    };
    // 10 x 1.2 gives 12, which still holds 12. 13 x 1.2 = 15.6 is cut to 15, 5 leaves it alone,
    // and 101 x 1.2 = 121.2 is cut to 121.
    const Step steps[] = {{10, 12}, {12, 12}, {13, 15}, {5, 15}, {101, 121}};
    SimpleTriangleMesh mesh;
    for (const Step& s : steps) {
        mesh.Clear();
        AddTriangles(mesh, s.vertices, 3);
        mesh.Render();
        EXPECT_EQ(mesh.GetVertexCapacity(), s.expectedCapacity) << s.vertices << " vertices";
    }
    EXPECT_EQ(mesh.GetIndexCapacity(), 3);
}

TEST_F(SimpleMeshTest, ClearKeepsTheBuffersForTheNextDraw)
{
    SimpleTriangleMesh mesh;
    AddTriangles(mesh, 10, 30);
    mesh.Render();
    mesh.Clear();
    EXPECT_EQ(mesh.GetVertexCount(), 0);
    EXPECT_EQ(mesh.GetVertexCapacity(), 12);
    AddTriangles(mesh, 8, 24);
    // Forgetting the first draw's calls here makes the Create count below cover the second draw
    // alone.
    device.Forget();
    mesh.Render();
    EXPECT_EQ(device.CountCalls("Create"), 0u);
    EXPECT_EQ(device.CountCalls("DrawIndexedPrimitive(4,0,0,8,0,8)"), 1u);
}

TEST_F(SimpleMeshTest, GrowingGivesTheSmallerBuffersBack)
{
    SimpleTriangleMesh mesh;
    // 30000 vertices of 16 bytes need 480000 bytes, more than the 80000-byte pool a small mesh
    // gets, so a pool count of one means the outgrown pool was released.
    for (int vertices : {10, 100, 1000, 30000}) {
        SCOPED_TRACE(std::to_string(vertices) + " vertices");
        mesh.Clear();
        AddTriangles(mesh, vertices, vertices * 3);
        mesh.Render();
        EXPECT_EQ(device.liveBuffers, 2) << "one vertex and one index buffer";
        EXPECT_EQ(CVertexBufferManager::Instance()->GetPoolCount(), 1u);
        EXPECT_EQ(CIndexBufferManager::Instance()->GetPoolCount(), 1u);
    }
    EXPECT_GT(device.createdBuffers, 2) << "the buffers grew";
}

TEST_F(SimpleMeshTest, LineMeshesDrawHalfTheirIndexCount)
{
    SimpleScreenLineMesh lines;
    for (int i = 0; i < 3; ++i) lines.AddVertex({float(i), 0.0f, 0.0f, 1.0f, 0xFFFFFFFF});
    // Five indices make two whole lines; the odd one at the end is left out of the draw.
    for (DWORD i : {0, 1, 1, 2, 2}) lines.AddIndex(i);
    lines.Render();
    EXPECT_EQ(device.CountCalls("SetFVF(68)"), 1u);
    EXPECT_EQ(device.CountCalls("SetStreamSource(0,VB1,0,20)"), 1u);
    EXPECT_EQ(device.CountCalls("DrawIndexedPrimitive(2,0,0,3,0,2)"), 1u);
}

} // namespace
