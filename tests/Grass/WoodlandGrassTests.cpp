// Grass over our generated woodland: the scene's grass surface and tufts with
// our density picture, at the player's highest grass quality, on the test
// device's own limits.
#include <gtest/gtest.h>

#include <LogCapture.h>

#include <memory>
#include <string>

#include "Graphics/ResourceManager.h"
#include "Grass/GrassArea.h"
#include "Grass/GrassAreaDesc.h"
#include "Grass/GrassController.h"
#include "Scene/GeomObject.h"
#include "Scene/Scene.h"
#include "Scene/Surface.h"
#include "WoodlandGrassFixture.h"

using TestSupport::LogCapture;

namespace {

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

} // namespace
