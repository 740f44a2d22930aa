// The grass controller's own set-up over our woodland under a name of its own: defaults created in the tuning tree,
// the surface hidden, the drawing values bound to every area (custom ambient under the name and "Ambient" when no
// prefix is given), the quality levels and their interpolation, and a regeneration that keeps the settings.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Graphics/ResourceManager.h"
#include "Grass/GrassArea.h"
#include "Grass/GrassController.h"
#include "Scene/GeomObject.h"
#include "Utils/TuningControl/TuningControlClass.h"
#include "WoodlandGrassFixture.h"

namespace {

class GrassTuningSetUp : public WoodlandGrass {
protected:
    float& Value(const std::string& name) { return *tuning.GetValuePtr(name); }
    void Edit(const std::string& name, float value)
    {
        Value(name) = value;
        tuning.SetValue(name, value);
    }
    std::unique_ptr<GrassController> Make(int quality)
    {
        return std::make_unique<GrassController>(
                scene.get(), CResourceManager::Instance()->GetDeviceCaps(), &tuning, "Grass", quality, "");
    }

    TuningControl tuning;
};

TEST_F(GrassTuningSetUp, DefaultsAreCreatedAndTheDrawingValuesAreBoundUnderTheName)
{
    Value("Grass.Generation.Grass_Surface01.Grass_Sample01") = 1.0f;
    std::unique_ptr<GrassController> controller = Make(2);
    ASSERT_EQ(1, controller->GetAreaCount());
    GrassArea* area = controller->GetArea(0);
    // 10 x 10 cells at one copy a cell, from the defaults the set-up wrote.
    EXPECT_EQ(10.0f, Value("Grass.Generation.Grass_Surface01.Subdivisions.WidthCells"));
    EXPECT_EQ(1.0f, Value("Grass.Generation.Quality4.Grass_Surface01_01.GrassPerCell"));
    EXPECT_EQ(10.0f, Value("Grass.Generation.Quality0.Grass_Surface01_01.MaxScaleDelta"));
    EXPECT_LE(area->GetVertexCount() / area->GetInstanceVertexCount(), 100);
    EXPECT_EQ(1u, controller->GetSurfaces().size());
    EXPECT_EQ(3u, controller->GetSamples().size());
    GeomObject* surface = controller->GetSurfaces()[0];
    EXPECT_FALSE(surface->IsVisible()) << "ShowSurface 0 hides the surface";
    EXPECT_EQ(nullptr, scene->GetGeomObject("Grass_Surface01"));

    // The values' defaults reach the area at once, edits later.
    EXPECT_EQ(D3DXVECTOR4(0.3f, 0.3f, 0.3f, 0.3f), area->GetWaveSpeed());
    EXPECT_EQ(1000.0f, area->GetMaxDrawDistance());
    Edit("Grass.WaveDirX.W", 0.25f);
    EXPECT_EQ(D3DXVECTOR4(-0.004f, 0.001f, 0.005f, 0.25f), area->GetWaveDirX());
    Edit("GrassAmbient.G", 0.75f);
    EXPECT_EQ(D3DXVECTOR4(0.25f, 0.75f, 0.25f, 1.0f), area->GetCustomAmbient());
    EXPECT_EQ("GrassAmbient", controller->GetTuningPrefix());
    Edit("Grass.UseDoublePassRendering", 0.6f);
    EXPECT_TRUE(area->GetDoublePass()) << "above 0.5 under the controller's own set-up";

    // A regeneration plants new areas that get the current settings.
    controller->Regenerate(2);
    ASSERT_EQ(1, controller->GetAreaCount());
    EXPECT_NE(nullptr, controller->GetArea(0));
    EXPECT_EQ(0.25f, controller->GetArea(0)->GetWaveDirX().w);
    EXPECT_EQ(0.75f, controller->GetArea(0)->GetCustomAmbient().y);
    EXPECT_TRUE(controller->GetArea(0)->GetDoublePass());
    controller.reset();
    // Gone with the controller: an edit now reaches nothing.
    Edit("Grass.WaveDirX.W", 0.5f);
}

TEST_F(GrassTuningSetUp, QualityAboveFourPlantsNothing)
{
    Value("Grass.Generation.Grass_Surface01.Grass_Sample01") = 1.0f;
    EXPECT_EQ(0, Make(5)->GetAreaCount());
}

TEST_F(GrassTuningSetUp, TheMiddleQualitiesLieBetweenTheLowestAndTheHighest)
{
    Value("Grass.Generation.Grass_Surface01.Grass_Sample02") = 1.0f;
    Value("Grass.Generation.Quality0.Grass_Surface01_02.GrassPerCell") = 0.5f;
    Value("Grass.Generation.Quality4.Grass_Surface01_02.GrassPerCell") = 2.5f;
    Value("Grass.Generation.Quality0.Grass_Surface01_02.MinHeight") = 40.0f;
    std::unique_ptr<GrassController> controller = Make(0);
    controller->InterpolateAllQualityLevels();
    const float expected[] = {0.5f, 1.0f, 1.5f, 2.0f, 2.5f};
    for (int q = 0; q <= 4; ++q) {
        const std::string pair = "Grass.Generation.Quality" + std::to_string(q) + ".Grass_Surface01_02";
        EXPECT_FLOAT_EQ(expected[q], Value(pair + ".GrassPerCell")) << q;
        EXPECT_EQ(q == 4 ? 10.0f : 40.0f, Value(pair + ".MinHeight")) << q << ": copied from the lowest level";
    }
    EXPECT_FALSE(tuning.Exists("Grass.Generation.Quality2.Grass_Surface01_01.GrassPerCell"))
            << "the pair switched off is left alone";
}

} // namespace
