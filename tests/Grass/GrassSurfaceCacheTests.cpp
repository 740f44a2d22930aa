// The grass surface's cache file that our generator writes and the player embeds: read at start instead of casting
// the grid's rays, the same grid the rays build; a damaged, cut or foreign file is refused with a log line and the
// grid built instead.
#include <gtest/gtest.h>

#include <LogCapture.h>
#include <ScratchFolder.h>

#include <cmath>
#include <cstring>
#include <string>

#include "Graphics/ResourceManager.h"
#include "Grass/GrassController.h"
#include "Scene/GeomObject.h"
#include "Scene/GeomObjectSurfaceSource.h"
#include "Scene/Surface.h"
#include "WoodlandGrassFixture.h"

using TestSupport::LogCapture;

namespace {

// The damaged copies in the last test are written under this same name, so the lookup that finds
// the embedded file finds them instead.
const char* const kCacheName = "Grass_Surface01.bin";

// The embedded cache file's bytes.
std::string EmbeddedCache()
{
    Storage::CMainStorage* storage = Storage::GetMainStorage();
    Storage::IStorageFile* file = storage->OpenFile(kCacheName);
    // A missing file gives an empty string, the same as a failed read below, so a caller has to
    // check the size before it indexes into the bytes.
    if (!file) return std::string();
    std::string bytes(file->GetSize(), '\0');
    if (!bytes.empty() && !file->Read(&bytes[0], uint32_t(bytes.size()))) bytes.clear();
    storage->CloseFile(file);
    return bytes;
}

TEST_F(WoodlandGrass, TheCachedGridIsReadAndIsTheGridTheRaysBuild)
{
    GeomObject* object = scene->GetGeomObject("Grass_Surface01");
    ASSERT_NE(nullptr, object);
    LogCapture log;
    GrassController controller(scene.get(), CResourceManager::Instance()->GetDeviceCaps());
    Surface* cached = controller.GetSurface(object, 35, 35);
    ASSERT_NE(nullptr, cached);
    // The fallback builds an equal grid from rays, so the comparison below would pass without the
    // cache being read at all. This check rules that out.
    EXPECT_FALSE(log.Contains("Error loading grass surface")) << log.Messages();
    EXPECT_FALSE(log.Contains("Warning trying to load surface")) << "our generator wrote the scene's hash";

    GeomObjectSurfaceSource source(object);
    Surface built;
    ASSERT_TRUE(built.Generate(&source, 35, 35));
    EXPECT_FLOAT_EQ(built.GetMinX(), cached->GetMinX());
    EXPECT_FLOAT_EQ(built.GetMaxY(), cached->GetMaxY());
    int compared = 0;
    // 35 cells a side have 36 nodes a side, so both loops include 35.
    for (int r = 0; r <= 35; ++r)
        for (int c = 0; c <= 35; ++c) {
            const NetNode* a = built.GetNode(r, c);
            const NetNode* b = cached->GetNode(r, c);
            // A hole has to be in both grids or in neither. This stops the test before b is read
            // through while null.
            ASSERT_EQ(a != nullptr, b != nullptr) << "node " << r << ", " << c;
            if (!a) continue;
            EXPECT_NEAR(a->GetPosition().z, b->GetPosition().z, 1e-3f) << "node " << r << ", " << c;
            ++compared;
        }
    // 36 * 36 is 1296 nodes. Without the count, two grids with no nodes at all would compare as
    // equal.
    EXPECT_EQ(36 * 36, compared) << "the surface covers its whole box";
}

TEST_F(WoodlandGrass, ADamagedCacheIsRefusedWithALogLineAndTheGridIsBuilt)
{
    GeomObject* object = scene->GetGeomObject("Grass_Surface01");
    ASSERT_NE(nullptr, object);
    const std::string good = EmbeddedCache();
    // The edits at bytes 4 and 9 and the cuts at 30 and at 7 from the end need a file this long to
    // land inside it.
    ASSERT_GT(good.size(), 52u + 20u);
    std::string otherGeometry = good;
    // Flipping a bit changes the byte whatever it held, so this copy surely differs from the good
    // one.
    otherGeometry[9] ^= 0x10;
    std::string otherVersion = good;
    otherVersion[4] = 2;
    const struct {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
            {"empty", std::string(), "bad surface format"},
            {"cut inside the header", good.substr(0, 30), "bad surface format"},
            {"cut inside a node record", good.substr(0, good.size() - 7), "ends inside a node record"},
            {"another version", otherVersion, "bad surface file header version"},
            {"made from other geometry", otherGeometry, "is different from hashed"},
    };
    TestSupport::ScratchFolder folder("GrassCache");
    Storage::CDiskStorage disk;
    disk.SetRoot(folder.Path().c_str());
    // Added after the good bytes were read, so that those came from the embedded file. The storage
    // is a local object, so it is removed again at the end of the test.
    Storage::GetMainStorage()->AddStorage(&disk, true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(folder.Write(kCacheName, c.bytes));
        LogCapture log;
        // A controller for each case, so that no grid from the case before can answer for this
        // one.
        GrassController controller(scene.get(), CResourceManager::Instance()->GetDeviceCaps());
        Surface* surface = controller.GetSurface(object, 35, 35);
        ASSERT_NE(nullptr, surface);
        // The reason tells which check refused the file; the general error line below is the same
        // in all five cases.
        EXPECT_TRUE(log.Contains(c.reason)) << log.Messages();
        EXPECT_TRUE(log.Contains("Error loading grass surface Grass_Surface01.bin at GrassController::GetSurface."));
        EXPECT_TRUE(surface->IsInitialised());
        EXPECT_NE(nullptr, surface->GetNode(35, 35)) << "the rays built the whole grid";
    }
    Storage::GetMainStorage()->RemoveStorage(&disk);
}

} // namespace
