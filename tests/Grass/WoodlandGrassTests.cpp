// Grass over our generated woodland: the scene's grass surface and tufts with
// our density picture, at the player's highest grass quality, on the test
// device's own limits.
#include <gtest/gtest.h>

#include <LogCapture.h>
#include <PlayersValuesFile.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Graphics/ResourceManager.h"
#include "Grass/GrassArea.h"
#include "Grass/GrassAreaDesc.h"
#include "Grass/GrassController.h"
#include "Grass/GrassValues.h"
#include "Scene/Camera.h"
#include "Scene/GeomObject.h"
#include "Scene/Mesh.h"
#include "Scene/Scene.h"
#include "Scene/Surface.h"
#include "WoodlandGrassFixture.h"

using TestSupport::LogCapture;

namespace {

// The density picture's value over a world point of the grid it covers (u along +x, v from +y to -y).
float PictureAt(const GrassAreaDesc& picture, const Surface& grid, float x, float y)
{
    return picture.SampleHeightMap((x - grid.GetMinX()) / (grid.GetMaxX() - grid.GetMinX()),
            1 - (y - grid.GetMinY()) / (grid.GetMaxY() - grid.GetMinY()));
}

TEST_F(WoodlandGrass, EveryTuftGrowsOverTheGrassSurfaceFromOurDensityPicture)
{
    GeomObject* surface = scene->GetGeomObject("Grass_Surface01");
    ASSERT_NE(nullptr, surface);
    GrassController controller(scene.get(), CResourceManager::Instance()->GetDeviceCaps());
    for (const char* name : {"Grass_Sample01", "Grass_Sample02", "Grass_Sample03"}) {
        SCOPED_TRACE(name);
        GeomObject* sample = scene->GetGeomObject(name);
        ASSERT_NE(nullptr, sample);
        LogCapture log;
        // The player's densest quality for the first pair: 35 x 35 cells, 5 x 5 sub-areas, 2.5 per cell.
        GrassArea* area = controller.AddGrass(
                GrassAreaDesc(sample, surface, "Grass_Surface01_01.jpg", 35, 35, 2.5f, 5, 5, 90, 1.1f, 0.2f));
        ASSERT_NE(nullptr, area) << log.Messages();
        EXPECT_FALSE(log.Contains("Error while")) << log.Messages();
        EXPECT_EQ(3062, area->GetVertexCount() / area->GetInstanceVertexCount())
                << "the clearing is dense enough for every wanted copy";
        EXPECT_GT(area->GetSubAreaCount(), 5) << "grass spreads over much of the patch";
        EXPECT_LT(area->GetSubAreaCount(), 25) << "the pond and the thinning edge stay bare in places";
    }
    EXPECT_EQ(3, controller.GetAreaCount());
    EXPECT_EQ(controller.GetArea(0)->GetSurface(), controller.GetArea(2)->GetSurface()) << "one grid for the surface";
}

// The grass grows in clumps with gaps, as its density picture draws them: no copy stands where the picture is under
// the layer's threshold, and the sample points of the table (clump hearts, gaps between clumps, the pond, the patch's
// bare rim) are what the picture says there and carry copies or none accordingly.
TEST_F(WoodlandGrass, TheGrassGrowsInTheClumpsAndGapsOfItsDensityPicture)
{
    GeomObject* surface = scene->GetGeomObject("Grass_Surface01");
    GeomObject* sample = scene->GetGeomObject("Grass_Sample01");
    ASSERT_TRUE(surface && sample);
    GrassController controller(scene.get(), CResourceManager::Instance()->GetDeviceCaps());
    // The tall layer at the player's highest quality: 35 x 35 cells, 2.0 per cell, threshold 80.
    const int threshold = 80;
    GrassArea* area = controller.AddGrass(
            GrassAreaDesc(sample, surface, "Grass_Surface01_01.jpg", 35, 35, 2.0f, 5, 5, threshold, 1.1f, 0.3f));
    ASSERT_NE(nullptr, area);
    GrassAreaDesc picture(sample, surface, "Grass_Surface01_01.jpg", 35, 35, 2.0f, 5, 5, threshold, 1.1f, 0.3f);
    ASSERT_TRUE(picture.LockHeightMap());
    const Surface* grid = area->GetSurface();
    ASSERT_NE(nullptr, grid);
    auto density = [&](float x, float y) { return PictureAt(picture, *grid, x, y); };
    // Each copy's place: the middle of its vertices (the tuft's crossed cards stand centred on its point).
    struct Copy {
        float x, y;
    };
    std::vector<Copy> copies;
    const GrassVertex* vertices = static_cast<const GrassVertex*>(area->GetVertexBuffer()->Lock(false));
    ASSERT_NE(nullptr, vertices);
    const int perCopy = area->GetInstanceVertexCount();
    for (int first = 0; first + perCopy <= area->GetVertexCount(); first += perCopy) {
        Copy copy {0, 0};
        for (int v = first; v < first + perCopy; ++v) {
            copy.x += vertices[v].x / float(perCopy);
            copy.y += vertices[v].y / float(perCopy);
        }
        copies.push_back(copy);
    }
    ASSERT_GT(copies.size(), 1000u);
    // The middle of a copy's vertices lies within a few centimetres of its point, where the picture can change
    // steeply: the densest texel within 0.2 m counts.
    int underThreshold = 0;
    for (const Copy& copy : copies) {
        float densest = 0;
        for (float dx = -0.2f; dx <= 0.2f; dx += 0.1f)
            for (float dy = -0.2f; dy <= 0.2f; dy += 0.1f) densest = std::max(densest, density(copy.x + dx, copy.y + dy));
        if (densest < threshold / 255.0f - 0.01f) ++underThreshold;
    }
    EXPECT_EQ(0, underThreshold) << "copies where the picture is below the layer's threshold";

    // Places on our grass patch (metres, origin at the clearing's centre).
    struct Place {
        const char* what;
        float x, y;
        bool grass;
    };
    const Place places[] = {
            {"clump heart west of the centre", -2.7f, 0.0f, true},
            {"clump heart north-east", 9.4f, 7.8f, true},
            {"clump heart north", 0.0f, 11.6f, true},
            {"clump heart west", -13.2f, 4.0f, true},
            {"gap north-east", 6.6f, 6.6f, false},
            {"gap west", -14.1f, 7.1f, false},
            {"gap east", 10.0f, -4.0f, false},
            {"the pond's middle", 5.0f, -6.0f, false},
            {"the patch's bare rim", 0.0f, -25.5f, false},
    };
    for (const Place& place : places) {
        SCOPED_TRACE(place.what);
        const float d = density(place.x, place.y);
        int nearby = 0, close = 0;
        for (const Copy& copy : copies) {
            const float apart = std::hypot(copy.x - place.x, copy.y - place.y);
            nearby += apart < 0.8f ? 1 : 0;
            close += apart < 0.3f ? 1 : 0;
        }
        if (place.grass) {
            EXPECT_GT(d, 0.55f) << "the picture's clump";
            EXPECT_GE(nearby, 3) << "copies within 0.8 m";
        } else {
            EXPECT_LT(d, 0.2f) << "the picture's gap";
            EXPECT_EQ(0, close) << "copies within 0.3 m";
        }
    }
}

// The undergrowth at the clearing's edge: every fern stands where its own density picture lets it, on dry ground away
// from the pond, and off the ways the camera glides low between the viewpoints; the fallen logs lie out of the water.
TEST_F(WoodlandGrass, TheFernsAndLogsKeepToTheClearingsEdge)
{
    GeomObject* surface = scene->GetGeomObject("Grass_Surface01");
    GeomObject* fern = scene->GetGeomObject("Grass_Sample03");
    GeomObject* pond = scene->GetGeomObject("Pond01");
    ASSERT_TRUE(surface && fern && pond);
    GrassController controller(scene.get(), CResourceManager::Instance()->GetDeviceCaps());
    // The ferns' layer at the player's highest quality: 0.5 per cell, threshold 90.
    const int threshold = 90;
    const GrassAreaDesc desc(fern, surface, "Grass_Surface01_03.jpg", 35, 35, 0.5f, 5, 5, threshold, 1.1f, 0.35f);
    GrassArea* area = controller.AddGrass(desc);
    ASSERT_NE(nullptr, area);
    GrassAreaDesc picture(desc);
    ASSERT_TRUE(picture.LockHeightMap());
    const Surface* grid = area->GetSurface();
    ASSERT_NE(nullptr, grid);
    auto density = [&](float x, float y) { return PictureAt(picture, *grid, x, y); };
    // The viewpoints' eyes, and how near a point comes to the straight glide between two of them.
    std::vector<D3DXVECTOR3> eyes;
    for (int i = 1; i <= 8; ++i) {
        const Camera* camera = scene->GetCamera("Camera0" + std::to_string(i) + "_01");
        ASSERT_NE(nullptr, camera) << i;
        eyes.push_back(*camera->GetPosition());
    }
    auto toCameraPaths = [&](float x, float y) {
        float nearest = 1e9f;
        for (const D3DXVECTOR3& a : eyes)
            for (const D3DXVECTOR3& b : eyes) {
                const float dx = b.x - a.x, dy = b.y - a.y, lengthSq = dx * dx + dy * dy;
                const float t = lengthSq > 0 ? std::clamp(((x - a.x) * dx + (y - a.y) * dy) / lengthSq, 0.0f, 1.0f) : 0;
                nearest = std::min(nearest, std::hypot(a.x + t * dx - x, a.y + t * dy - y));
            }
        return nearest;
    };
    const D3DXVECTOR3 water = *pond->GetPosition();

    // A fern's crown is the middle of its lowest vertices: its fronds' feet, in pairs either side of it.
    const GrassVertex* vertices = static_cast<const GrassVertex*>(area->GetVertexBuffer()->Lock(false));
    ASSERT_NE(nullptr, vertices);
    const int perCopy = area->GetInstanceVertexCount();
    int ferns = 0, underThreshold = 0, wet = 0, inTheWay = 0;
    for (int first = 0; first + perCopy <= area->GetVertexCount(); first += perCopy, ++ferns) {
        float z = 1e9f;
        for (int v = first; v < first + perCopy; ++v) z = std::min(z, vertices[v].z);
        float x = 0, y = 0, feet = 0;
        for (int v = first; v < first + perCopy; ++v)
            if (vertices[v].z < z + 0.005f) {
                x += vertices[v].x;
                y += vertices[v].y;
                ++feet;
            }
        x /= feet;
        y /= feet;
        if (density(x, y) < threshold / 255.0f - 0.02f) ++underThreshold;
        // The shore lies 5.5 to 7.5 m from the pond's middle; the ferns keep two metres from it.
        if (std::hypot(x - water.x, y - water.y) < 7.0f) ++wet;
        if (toCameraPaths(x, y) < 2.0f) ++inTheWay;
    }
    EXPECT_GT(ferns, 200) << "ferns enough to be seen along the edge";
    EXPECT_EQ(0, underThreshold) << "ferns where their picture is under the layer's threshold";
    EXPECT_EQ(0, wet) << "ferns in or by the water";
    EXPECT_EQ(0, inTheWay) << "ferns where the camera glides low";

    for (const char* name : {"Log01", "Log02"}) {
        SCOPED_TRACE(name);
        GeomObject* log = scene->GetGeomObject(name);
        ASSERT_NE(nullptr, log);
        ASSERT_EQ(1, log->GetMeshCount());
        const Mesh* mesh = log->GetMesh(0);
        std::vector<D3DXVECTOR3> points(mesh->GetVertexCount());
        mesh->GetVertices(points.data(), points.size() * sizeof(D3DXVECTOR3), D3DFVF_XYZ);
        float nearestWater = 1e9f, nearestPath = 1e9f;
        for (D3DXVECTOR3 point : points) {
            D3DXVec3TransformCoord(&point, &point, &log->GetWorldMatrix());
            nearestWater = std::min(nearestWater, std::hypot(point.x - water.x, point.y - water.y));
            nearestPath = std::min(nearestPath, toCameraPaths(point.x, point.y));
        }
        EXPECT_GT(nearestWater, 9.0f) << "metres from the pond's middle to the log";
        EXPECT_GT(nearestPath, 2.0f) << "metres from the camera's glides to the log";
    }
}

// Each name the grass declares is in the player's values file, of the kind the grass reads it as: a name misspelt in
// a declaration or in the file fails here, not only in the woodland's names test.
TEST(GrassValues, EveryDeclaredNameIsInThePlayersValuesFile)
{
    EXPECT_TRUE((TestSupport::DeclaredInPlayersValues<GrassRenderValues, GrassGenerationValues, GrassSurfaceValues,
            GrassSampleValues, GrassLayerValues>()));
}

} // namespace
