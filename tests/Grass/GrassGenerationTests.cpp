// Grass generation over a small generated ground: copies land inside the
// ground where the density picture allows, are grouped into their sub-areas,
// are baked into buffers of the right sizes, respect the device limits, and
// bad descriptions or missing pictures fail cleanly with their log lines.
#include <d3dx9.h>

#include <gtest/gtest.h>

#include <LogCapture.h>
#include <RealDevice.h>
#include <SafeRelease.h>
#include <ScratchFolder.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Grass/GrassArea.h"
#include "Grass/GrassAreaDesc.h"
#include "Grass/GrassController.h"
#include "MeshRecords.h"
#include "Scene/GeomObject.h"
#include "Scene/Mesh.h"
#include "Scene/Surface.h"
#include "Utils/Storage/DiskStorage.h"
#include "Utils/Storage/MainStorage.h"

using namespace MeshRecords;
using TestSupport::LogCapture;

namespace {

// The ground: a 10 x 10 quad placed at (5, 5, 1), so it covers 5..15 in x and y at height 1.
const float kGroundMin = 5.0f, kGroundMax = 15.0f, kGroundZ = 1.0f;

// A tuft of two upright triangles centred on its origin: 4 vertices, 1 unit high, 1 unit wide.
ScenePack::Mesh Tuft()
{
    // Position, normal and texture coordinates. All four vertices lie in the plane y = 0, and
    // their x values of -0.5 and 0.5 cancel out, which lets Copies find a centre by averaging.
    const std::vector<PlainVertex> vertices = {{-0.5f, 0, 0, 0, 1, 0, 0, 1}, {0.5f, 0, 0, 0, 1, 0, 1, 1},
            {-0.5f, 0, 1, 0, 1, 0, 0, 0}, {0.5f, 0, 1, 0, 1, 0, 1, 0}};
    ScenePack::Mesh mesh;
    // The two triangles share the edge between vertices 1 and 2, so a copy costs 4 vertices and 6
    // indices. The sizes expected in the tests are built on these two numbers.
    FillMesh(&mesh, "", PlainFVF, 4, Bytes(vertices), {0, 2, 1, 1, 2, 3});
    return mesh;
}

// Caps that only bound what the generation reads.
D3DCAPS9 Caps(DWORD maxVertexIndex, DWORD maxPrimitives = 1u << 24)
{
    // The default primitive limit of 1 << 24 is far above what the tests ask for, so the vertex
    // limit decides unless a test passes its own.
    D3DCAPS9 caps = {};
    caps.MaxVertexIndex = maxVertexIndex;
    caps.MaxPrimitiveCount = maxPrimitives;
    return caps;
}

// Gives each test a ground, a tuft and a scratch folder that is part of main storage, so a picture
// written there can be opened by its bare name. The controllers are built without a scene, since
// generation alone is under test.
class GrassGeneration : public TestSupport::RealDeviceTest {
protected:
    void SetUp() override
    {
        RealDeviceTest::SetUp();
        // After a skip in the base class there may be no device to make the objects on, so the
        // rest is left out.
        if (IsSkipped()) return;
        ground = MakeObject(ObjectRecord("Grass_Surface01", Translation(kGroundMin, kGroundMin, kGroundZ),
                {{Quad(0, 0, kGroundMax - kGroundMin, kGroundMax - kGroundMin)}}));
        sample = MakeObject(ObjectRecord("Grass_Sample01", Translation(0, 0, 0), {{Tuft()}}));
        disk.SetRoot(folder.Path().c_str());
        Storage::GetMainStorage()->AddStorage(&disk, false);
    }
    void TearDown() override
    {
        // Main storage was given the address of a member of this fixture, so it is taken out
        // before the fixture is destroyed.
        Storage::GetMainStorage()->RemoveStorage(&disk);
        RealDeviceTest::TearDown();
    }

    // A 16 x 16 grey picture whose left half (u < 0.5) has one level and right half another, as a BMP file.
    void WritePicture(const std::string& name, int left, int right)
    {
        IDirect3DTexture9* texture = nullptr;
        // A system memory texture can be locked and written directly; it is never drawn, just
        // encoded.
        ASSERT_EQ(
                D3D_OK, m_pDevice->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &texture, nullptr));
        D3DLOCKED_RECT locked;
        ASSERT_EQ(D3D_OK, texture->LockRect(0, &locked, nullptr, 0));
        for (int y = 0; y < 16; ++y) {
            // Rows are stepped by the pitch in bytes, which may be larger than the 16 * 4 = 64
            // bytes of pixels.
            uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch);
            for (int x = 0; x < 16; ++x) {
                const uint32_t g = uint32_t(x < 8 ? left : right);
                // Opaque grey with the same level in all three channels: 102 becomes 0xFF666666.
                row[x] = 0xFF000000u | g << 16 | g << 8 | g;
            }
        }
        texture->UnlockRect(0);
        ID3DXBuffer* saved = nullptr;
        // BMP stores the levels without loss. A format such as JPEG could shift a level by one and
        // upset the test that tells a threshold of 102 from 103.
        ASSERT_EQ(D3D_OK, D3DXSaveTextureToFileInMemory(&saved, D3DXIFF_BMP, texture, nullptr));
        // The bytes are copied out here, as the buffer is released on the next line.
        const std::string bytes(static_cast<const char*>(saved->GetBufferPointer()), saved->GetBufferSize());
        SafeRelease(saved);
        SafeRelease(texture);
        ASSERT_TRUE(folder.Write(name, bytes));
    }

    // The ground is 10 units wide and has 10 x 10 cells in 2 x 2 sub-areas, so a cell is 1 unit
    // and a sub-area 5 units across. Leaving tuft null takes the fixture's sample.
    GrassAreaDesc Desc(const std::string& picture, float perCell, int minHeight, float totalScale, float delta,
            GeomObject* tuft = nullptr)
    {
        return GrassAreaDesc(
                tuft ? tuft : sample.get(), ground.get(), picture, 10, 10, perCell, 2, 2, minHeight, totalScale, delta);
    }

    // Each copy's centre and scale, read back from the baked vertices (the tuft is centred on its origin in x
    // and y, and its copies are written relative to the ground object's position).
    struct Copy {
        D3DXVECTOR3 centre;
        float scale;
    };
    // Splits the vertex buffer into runs of one tuft's vertices and returns the copies in buffer
    // order, so a caller can match them with the sub-areas by position in the list.
    std::vector<Copy> Copies(GrassArea* area)
    {
        std::vector<Copy> copies;
        const int perCopy = area->GetInstanceVertexCount();
        const GrassVertex* vertices = static_cast<const GrassVertex*>(area->GetVertexBuffer()->Lock(false));
        for (int c = 0; c < area->GetVertexCount() / perCopy; ++c) {
            D3DXVECTOR3 sum(0, 0, 0);
            // Starts above any real height, so the first vertex replaces it.
            float lowest = 1e30f;
            for (int i = 0; i < perCopy; ++i) {
                const GrassVertex& v = vertices[c * perCopy + i];
                sum += D3DXVECTOR3(v.x, v.y, v.z);
                lowest = std::min(lowest, v.z);
                EXPECT_EQ(vertices[c * perCopy].scale, v.scale) << "one scale for all vertices of copy " << c;
            }
            // The tuft's own width cancels out in the mean, which leaves the spot where the copy
            // stands. Adding the ground's position turns it into world coordinates: a mean of
            // (2.5, 3) becomes (7.5, 8).
            const D3DXVECTOR3 centre = sum / float(perCopy) + D3DXVECTOR3(kGroundMin, kGroundMin, kGroundZ);
            // The height comes from the lowest vertex, because the mean would lie halfway up the
            // tuft. A copy whose foot is at 0 in the buffer stands at world height 1.
            copies.push_back({D3DXVECTOR3(centre.x, centre.y, lowest + kGroundZ), vertices[c * perCopy].scale});
        }
        return copies;
    }

    // Declared before disk, which is rooted in it: members are destroyed in reverse order, so the
    // folder outlives the storage.
    TestSupport::ScratchFolder folder {"GrassPictures"};
    Storage::CDiskStorage disk;
    std::unique_ptr<GeomObject> ground, sample;
    // Controllers are given the address of this member, so a test that needs other limits assigns
    // them before it builds one. The default keeps to what 16-bit indices can reach.
    D3DCAPS9 caps = Caps(65535);
};

TEST_F(GrassGeneration, CopiesGrowOnlyWhereThePictureIsDenseAndFillTheirSubAreas)
{
    WritePicture("half.bmp", 255, 0);
    GrassController controller(nullptr, &caps);
    LogCapture log;
    // Two copies per cell, scale up to 2, and a random reduction of up to a half. The threshold is
    // 0, yet the black half stays bare: a density of zero grows nothing.
    GrassArea* area = controller.AddGrass(Desc("half.bmp", 2.0f, 0, 2.0f, 0.5f));
    ASSERT_NE(nullptr, area) << log.Messages();
    EXPECT_TRUE(area->IsCreated());
    EXPECT_TRUE(log.Contains("Error loading grass surface Grass_Surface01.bin at GrassController::GetSurface."))
            << "no cache file: the grid is generated";
    EXPECT_EQ(area, controller.FindArea("Grass_Surface01"));
    EXPECT_EQ(nullptr, controller.FindArea("Grass_Surface02"));
    // The controller holds one area at index 0; an index past the end gives null.
    EXPECT_EQ(nullptr, controller.GetArea(1));

    // 10 x 10 cells x 2 per cell; only the left column of the 2 x 2 sub-areas is dense.
    const int copies = 200;
    ASSERT_EQ(2, area->GetSubAreaCount()) << "the empty right-hand sub-areas are removed";
    // All 10 * 10 * 2 = 200 copies are placed although half the ground is bare, so the picture
    // decides where they stand and does not lower their number.
    EXPECT_EQ(copies, area->GetSubArea(0)->GetItemCount() + area->GetSubArea(1)->GetItemCount());
    EXPECT_EQ(copies * 4, area->GetVertexCount());
    EXPECT_EQ(copies * 2, area->GetTriangleCount());
    // 24 bytes per vertex make 200 * 4 * 24 = 19200 bytes.
    EXPECT_EQ(uint32_t(copies * 4 * 24), area->GetVertexBytes());
    // Six indices of 2 bytes per copy make 2400 bytes. The highest index is 799, so 16 bits are
    // enough.
    EXPECT_EQ(uint32_t(copies * 6 * 2), area->GetIndexBytes());
    EXPECT_EQ(D3DFMT_INDEX16, area->GetIndexFormat());
    EXPECT_EQ(area->GetVertexBytes(), area->GetVertexBuffer()->GetSize());
    EXPECT_EQ(area->GetIndexBytes(), area->GetIndexBuffer()->GetSize());
    EXPECT_EQ(GrassVertexFVF, area->GetVertexBuffer()->GetFormat());

    const std::vector<Copy> placed = Copies(area);
    ASSERT_EQ(size_t(copies), placed.size());
    const float middle = (kGroundMin + kGroundMax) / 2;
    // Runs on across the sub-areas and is not reset for the second one, because the buffer holds
    // the copies of the first sub-area followed by those of the second.
    int copy = 0;
    for (int s = 0; s < area->GetSubAreaCount(); ++s) {
        const GrassSubArea* sub = area->GetSubArea(s);
        EXPECT_FLOAT_EQ(kGroundMin, sub->GetMinX());
        EXPECT_FLOAT_EQ(middle, sub->GetMaxX());
        EXPECT_FLOAT_EQ(s == 0 ? kGroundMin : middle, sub->GetMinY()) << "rows of a column in layout order";
        // The lowest and highest ground heights are equal because the ground is flat.
        EXPECT_FLOAT_EQ(kGroundZ, sub->GetMinZ());
        EXPECT_FLOAT_EQ(kGroundZ, sub->GetMaxZ());
        // Box: the rectangle widened by half the tuft's width, up to the ground plus the tuft's height.
        const D3DXVECTOR3* corners = sub->GetCorners();
        EXPECT_FLOAT_EQ(sub->GetMinX() - 0.5f, corners[0].x);
        EXPECT_FLOAT_EQ(sub->GetMinY() - 0.5f, corners[0].y);
        EXPECT_FLOAT_EQ(kGroundZ, corners[0].z);
        // Corner 6 lies diagonally opposite corner 0. For the first sub-area they are (10.5, 10.5,
        // 2) and (4.5, 4.5, 1).
        EXPECT_FLOAT_EQ(sub->GetMaxX() + 0.5f, corners[6].x);
        EXPECT_FLOAT_EQ(sub->GetMaxY() + 0.5f, corners[6].y);
        EXPECT_FLOAT_EQ(kGroundZ + 1.0f, corners[6].z);
        for (int i = 0; i < sub->GetItemCount(); ++i, ++copy) {
            const Copy& c = placed[size_t(copy)];
            SCOPED_TRACE(copy);
            EXPECT_TRUE(sub->Contains(c.centre.x, c.centre.y)) << "the copies of a sub-area are contiguous";
            // The centre went through a subtraction, an average and an addition in floats, hence
            // the small tolerance.
            EXPECT_LE(c.centre.x, middle + 1e-3f) << "only the dense half of the picture grows grass";
            EXPECT_GE(c.centre.y, kGroundMin - 1e-3f);
            EXPECT_LE(c.centre.y, kGroundMax + 1e-3f);
            EXPECT_NEAR(kGroundZ, c.centre.z, 1e-3f) << "copies stand on the ground";
            EXPECT_GE(c.scale, 1.0f - 1e-5f) << "density 1 x (1 - up to 0.5) x 2";
            EXPECT_LE(c.scale, 2.0f + 1e-5f);
        }
    }
    // The area's box covers the whole grid.
    EXPECT_FLOAT_EQ(kGroundMin - 0.5f, area->GetBoxCorners()[0].x);
    // The far side reaches 15.5 although nothing grows beyond x = 10: removing the empty sub-areas
    // does not shrink the area's box.
    EXPECT_FLOAT_EQ(kGroundMax + 0.5f, area->GetBoxCorners()[6].y);
    EXPECT_FLOAT_EQ(kGroundZ + 1.0f, area->GetBoxCorners()[6].z);

    // Distances for drawing: the area's from the ground object's position, a sub-area's from its nearest corner.
    area->UpdateCamera(D3DXVECTOR3(kGroundMin, kGroundMin, kGroundZ + 10));
    // The camera is straight above the ground object's position, at height 11 over 1.
    EXPECT_FLOAT_EQ(10.0f, area->GetDistance());
    // The offsets from that corner are 0.5, 0.5 and 9, so the distance is the root of 81.5, about
    // 9.03.
    EXPECT_FLOAT_EQ(std::sqrt(0.5f + 9.0f * 9.0f), area->GetSubArea(0)->GetDistance()) << "corner (4.5, 4.5, 2)";

    // Each copy's triangles point at its own four vertices.
    const uint16_t* indices = static_cast<const uint16_t*>(area->GetIndexBuffer()->Lock(false));
    const std::vector<uint16_t>& tuft = sample->GetMesh(0)->GetIndexData();
    // The loop below reads six indices per copy, so it must not run with a tuft of another size.
    ASSERT_EQ(6u, tuft.size());
    for (int c = 0; c < copies; ++c)
        for (int i = 0; i < 6; ++i) ASSERT_EQ(uint16_t(c * 4 + tuft[size_t(i)]), indices[c * 6 + i]) << c;
}

TEST_F(GrassGeneration, TheThresholdChoosesWhichDensitiesGrowAndTheDensityScalesTheCopies)
{
    // Left half grey 102 (0.4), right half white; no random reduction, total scale 3.
    WritePicture("steps.bmp", 102, 255);
    // The left level is 102, so 102 still grows and 103 does not: the threshold itself is
    // included. At 255 the white half still passes, so an area is made in all four cases.
    const struct {
        int minHeight;
        bool leftGrows;
    } cases[] = {{0, true}, {102, true}, {103, false}, {255, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.minHeight);
        // A new controller for each case, so no area from an earlier threshold is left in it.
        GrassController controller(nullptr, &caps);
        GrassArea* area = controller.AddGrass(Desc("steps.bmp", 1.0f, c.minHeight, 3.0f, 0.0f));
        ASSERT_NE(nullptr, area);
        bool sawLeft = false;
        for (const Copy& copy : Copies(area)) {
            const bool left = copy.centre.x < (kGroundMin + kGroundMax) / 2;
            sawLeft |= left;
            // With no random reduction the scale is density times total scale: 102 / 255 = 0.4
            // gives 1.2 on the left, and white gives 3.
            EXPECT_NEAR(left ? 0.4f * 3.0f : 3.0f, copy.scale, 1e-4f);
        }
        // Checked after the loop, since one copy on the left is enough to show that this half
        // grew.
        EXPECT_EQ(c.leftGrows, sawLeft);
    }
}

TEST_F(GrassGeneration, ManyCopiesSwitchTo32BitIndicesWhenTheDeviceAllowsThem)
{
    WritePicture("full.bmp", 255, 255);
    // Replaced before the controller is built, as the wide index format needs a device limit above
    // 65535.
    caps = Caps(16777215);
    GrassController controller(nullptr, &caps);
    // 10 x 10 x 200 = 20000 copies of 4 vertices: past what 16-bit indices reach.
    GrassArea* area = controller.AddGrass(Desc("full.bmp", 200.0f, 0, 1.0f, 0.0f));
    ASSERT_NE(nullptr, area);
    EXPECT_EQ(D3DFMT_INDEX32, area->GetIndexFormat());
    // The size of one index in bytes, twice that of the narrow format.
    EXPECT_EQ(4, area->GetBufferIndexSize());
    EXPECT_EQ(80000, area->GetVertexCount());
    EXPECT_EQ(uint32_t(20000 * 6 * 4), area->GetIndexBytes());
    EXPECT_EQ(D3DFMT_INDEX32, area->GetIndexBuffer()->GetFormat());
    const uint32_t* indices = static_cast<const uint32_t*>(area->GetIndexBuffer()->Lock(false));
    // The last copy starts at vertex 19999 * 4 = 79996 and its last index adds 3, giving 79999.
    // Cut to 16 bits it would read 14463 and point into another copy.
    EXPECT_EQ(19999u * 4 + sample->GetMesh(0)->GetIndexData()[5], indices[20000 * 6 - 1])
            << "the last copy's vertices lie past 65535";
}

TEST_F(GrassGeneration, TheDeviceLimitsBoundTheCopyCount)
{
    // The count is cut to what fits, rounding down: with 300 vertices per copy and a limit of
    // 65535, 65535 / 300 gives 218 of the 1000 wanted.
    const struct {
        int wanted, vertices, triangles;
        // The tighter limit wins. With 2 triangles per copy, 1001 primitives allow 500 copies;
        // with 4 vertices, a vertex limit of 1000 allows 250.
        DWORD maxVertexIndex, maxPrimitives;
        int expected;
        // Wide indices need both a device that allows them and more vertices than 16 bits reach:
        // 612 copies of 4 vertices stay narrow, 25000 copies do not. An empty tuft gives 0 copies
        // instead of a division by zero.
        bool use32;
    } cases[] = {
            {1000, 300, 100, 65535, 1u << 24, 218, false},
            {1000, 300, 100, 16777215, 1u << 24, 1000, true},
            {612, 4, 2, 65535, 1u << 24, 612, false},
            {1000, 4, 2, 65535, 1001, 500, false},
            {1000, 4, 2, 1000, 1u << 24, 250, false},
            {100000, 4, 2, 100000, 1u << 24, 25000, true},
            {10, 0, 0, 65535, 1u << 24, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.wanted << " copies of " << c.vertices << " vertices");
        // Set anew for each row, so a true from the row before cannot carry over.
        bool use32 = false;
        EXPECT_EQ(c.expected,
                GrassArea::LimitCopyCount(
                        c.wanted, c.vertices, c.triangles, Caps(c.maxVertexIndex, c.maxPrimitives), &use32));
        EXPECT_EQ(c.use32, use32);
    }
}

TEST_F(GrassGeneration, RulesTheClampsHideStillGuardDescriptionsChangedLater)
{
    WritePicture("full.bmp", 255, 255);
    const struct {
        // Edits the fields after construction, because the constructor would clamp these values
        // before Validate could see them.
        std::function<void(GrassAreaDesc&)> change;
        const char* message;
    } cases[] = {
            {[](GrassAreaDesc& d) { d.widthSubAreas = -1; }, "Width sub areas must be greater than 0."},
            {[](GrassAreaDesc& d) { d.heightSubAreas = 0; }, "Height sub areas must be greater than 0."},
            {[](GrassAreaDesc& d) { d.minHeight = 256; }, "Grass min height must be in range [0..255]."},
            {[](GrassAreaDesc& d) { d.minHeight = -1; }, "Grass min height must be in range [0..255]."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        GrassAreaDesc desc = Desc("full.bmp", 1.0f, 0, 1.0f, 0.0f);
        // Valid before the change, so the failure below comes from the one field that was edited.
        EXPECT_TRUE(desc.Validate());
        c.change(desc);
        LogCapture log;
        EXPECT_FALSE(desc.Validate());
        EXPECT_FALSE(desc.LockHeightMap()) << "a bad description is never read";
        EXPECT_TRUE(log.Contains(std::string("Error while generating grass. ") + c.message));
        GrassController controller(nullptr, &caps);
        // AddGrass checks the description itself and returns null, so a caller that skipped
        // Validate gets no area either.
        EXPECT_EQ(nullptr, controller.AddGrass(desc));
    }
}

TEST_F(GrassGeneration, ABlackPictureGrowsNothingAndTheAreaIsDropped)
{
    WritePicture("black.bmp", 0, 0);
    GrassController controller(nullptr, &caps);
    LogCapture log;
    // Level 0 fails even a threshold of 0, so no copy is placed, and the controller returns null
    // instead of keeping an empty area.
    EXPECT_EQ(nullptr, controller.AddGrass(Desc("black.bmp", 1.0f, 0, 1.0f, 0.0f)));
    EXPECT_EQ(0, controller.GetAreaCount());
    EXPECT_TRUE(log.Contains("Error while generating grass. No grass were added to surface \"Grass_Surface01\"."));
}

TEST_F(GrassGeneration, AMissingPictureIsLoggedAndNoAreaIsMade)
{
    GrassController controller(nullptr, &caps);
    // Capture starts before the description is built, so the failed opening is caught at whichever
    // step it happens.
    LogCapture log;
    GrassAreaDesc desc = Desc("Grass_Surface01_07.jpg", 1.0f, 0, 1.0f, 0.0f);
    EXPECT_EQ(nullptr, desc.GetHeightMapTexture());
    EXPECT_EQ(nullptr, controller.AddGrass(desc));
    EXPECT_EQ(0, controller.GetAreaCount());
    EXPECT_TRUE(log.Contains(
            "Error while generating grass. Failed to open file for height map \"Grass_Surface01_07.jpg\""));
    // The failure is logged at three levels: opening the file, checking the description, and the
    // request to add grass.
    EXPECT_TRUE(log.Contains("Error while generating grass. Failed to load height map."));
    EXPECT_TRUE(log.Contains("Error while generating grass. Bad parameters passed."));
}

TEST_F(GrassGeneration, ASampleWithTwoMeshesFailsWithoutTouchingOtherPairs)
{
    WritePicture("full.bmp", 255, 255);
    std::unique_ptr<GeomObject> twoMeshes
            = MakeObject(ObjectRecord("Grass_Sample02", Translation(0, 0, 0), {{Tuft(), Tuft()}}));
    GrassController controller(nullptr, &caps);
    LogCapture log;
    // The picture and ground are good here, so the second mesh is the one thing that can be
    // refused.
    EXPECT_EQ(nullptr, controller.AddGrass(Desc("full.bmp", 1.0f, 0, 1.0f, 0.0f, twoMeshes.get())));
    EXPECT_TRUE(log.Contains("Grass sample(\"Grass_Sample02\") has wrong number of meshes. One mesh required."));
    // The same controller and ground then take a good tuft, so the failed request left nothing
    // behind that blocks the next.
    ASSERT_NE(nullptr, controller.AddGrass(Desc("full.bmp", 1.0f, 0, 1.0f, 0.0f)));
    EXPECT_EQ(1, controller.GetAreaCount());
    // 10 * 10 cells with one copy each, at 4 vertices per copy.
    EXPECT_EQ(100, controller.GetArea(0)->GetVertexCount() / 4);
}

TEST_F(GrassGeneration, TheSurfaceCacheIsKeyedByTheObjectAlone)
{
    GrassController controller(nullptr, &caps);
    LogCapture log;
    Surface* first = controller.GetSurface(ground.get(), 10, 10);
    ASSERT_NE(nullptr, first);
    EXPECT_TRUE(first->IsInitialised());
    // The cell counts of the second request are ignored and the 10 x 10 grid comes back. A caller
    // that needs another resolution for the same object will not get it from this controller.
    EXPECT_EQ(first, controller.GetSurface(ground.get(), 4, 7));
    EXPECT_EQ(1u, log.Count("Error loading grass surface")) << "the second request neither loads nor generates";
    D3DXVECTOR3 point;
    // World coordinates: (10, 10) is the middle of the ground, which covers 5 to 15.
    ASSERT_TRUE(first->GetSurfacePoint(10, 10, &point));
    EXPECT_NEAR(kGroundZ, point.z, 1e-4f);
    EXPECT_EQ(nullptr, controller.GetSurface(nullptr, 10, 10));
}

TEST(GrassAreaDescTest, TheConstructorClampsAndValidateLogsTheFirstBrokenRule)
{
    // One object serves as both tuft and surface, which is enough because no row gets as far as
    // generation.
    std::unique_ptr<GeomObject> object = MakeObject(ObjectRecord("Ground", Translation(0, 0, 0), {{Quad(0, 0, 1, 1)}}));
    GeomObject* o = object.get();
    // The first three rows break no rule on the numbers once clamped, so they fail at the missing
    // picture, the last check. The later rows fail earlier; with both cell counts at 0 the height
    // is reported, so it is checked before the width.
    const struct {
        GeomObject *sample, *surface;
        int widthCells, heightCells;
        float perCell;
        int widthSub, heightSub, minHeight;
        float totalScale, delta;
        // The values expected after clamping: sub-areas of 0 and -3 become 1, a threshold of -5
        // becomes 0 and 300 becomes 255, a scale of -1 becomes 0, and deltas of -0.5 and 1.5
        // become 0 and 1. Values in range are kept.
        int storedWidthSub, storedHeightSub, storedMinHeight;
        float storedScale, storedDelta;
        const char* message;
    } cases[] = {
            {o, o, 1, 1, 1, 0, -3, -5, -1.0f, -0.5f, 1, 1, 0, 0.0f, 0.0f, "Failed to load height map."},
            {o, o, 1, 1, 1, 4, 5, 300, 2.0f, 1.5f, 4, 5, 255, 2.0f, 1.0f, "Failed to load height map."},
            {o, o, 1, 1, 1, 1, 1, 128, 0.5f, 0.25f, 1, 1, 128, 0.5f, 0.25f, "Failed to load height map."},
            {nullptr, o, 1, 1, 1, 1, 1, 0, 1, 0, 1, 1, 0, 1, 0, "Grass instance is NULL."},
            {o, nullptr, 1, 1, 1, 1, 1, 0, 1, 0, 1, 1, 0, 1, 0, "Grass surface is NULL."},
            {o, o, 0, 0, 1, 1, 1, 0, 1, 0, 1, 1, 0, 1, 0, "Surface height cells must be > 0."},
            {o, o, 0, 1, 1, 1, 1, 0, 1, 0, 1, 1, 0, 1, 0, "Surface width cells must be > 0."},
            {o, o, 1, 1, 0, 1, 1, 0, 1, 0, 1, 1, 0, 1, 0, "Grasses per cell must be > 0."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // Opened before the description, so that lines logged by the constructor are counted too.
        LogCapture log;
        GrassAreaDesc desc(c.sample, c.surface, "missing.jpg", c.widthCells, c.heightCells, c.perCell, c.widthSub,
                c.heightSub, c.minHeight, c.totalScale, c.delta);
        EXPECT_EQ(c.storedWidthSub, desc.widthSubAreas);
        EXPECT_EQ(c.storedHeightSub, desc.heightSubAreas);
        EXPECT_EQ(c.storedMinHeight, desc.minHeight);
        EXPECT_FLOAT_EQ(c.storedScale, desc.totalScale);
        EXPECT_FLOAT_EQ(c.storedDelta, desc.maxScaleDelta);
        EXPECT_FALSE(desc.Validate());
        EXPECT_TRUE(log.Contains(std::string("Error while generating grass. ") + c.message));
        // The line about the missing file starts with the same words, so it is subtracted; what is
        // left must be the single line from Validate.
        EXPECT_EQ(1u, log.Count("Error while generating grass.") - log.Count("Failed to open file for height map"))
                << "only the first broken rule is logged";
        // Density 1 is the fallback, so sampling without a locked picture neither fails nor thins
        // the grass.
        EXPECT_FLOAT_EQ(1.0f, desc.SampleHeightMap(0.3f, 0.7f)) << "an unlocked picture reads as full density";
    }
}

} // namespace
