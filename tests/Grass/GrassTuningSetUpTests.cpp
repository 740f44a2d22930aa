// The grass controller's own set-up over our woodland under a name of its own: defaults made in the tuning tree
// without a word, the surface hidden below a "ShowSurface" of 0.5, the drawing values bound to every area (custom
// ambient under the name and "Ambient" when no prefix is given, switches on above 0.5), one pair planted from its
// values, the quality levels and their interpolation, a regeneration that keeps the settings, and the bindings gone
// with the controller.
#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <string>

#include "Graphics/ResourceManager.h"
#include "Grass/GrassArea.h"
#include "Grass/GrassAreaDesc.h"
#include "Grass/GrassController.h"
#include "LogCapture.h"
#include "Scene/Scene.h"
#include "Scene/GeomObject.h"
#include "Utils/TuningControl/TuningControl.h"
#include "WoodlandGrassFixture.h"

namespace {

using TestSupport::LogCapture;

// Adds a tuning tree to the woodland scene. The tests write the values a set-up reads first, then
// call Make, because the controller reads them and plants in its constructor.
class GrassTuningSetUp : public WoodlandGrass {
protected:
    // Gives the stored value itself, to read or to write. The tests use it on names nothing has
    // made yet, so asking for a name makes it. A value's absence is therefore tested with
    // tuning.Exists, never by reading it here.
    float& Value(const std::string& name) { return *tuning.GetValuePtr(name); }
    // For changes that a living controller has to follow: after it, the areas hold the new value.
    // Writing through Value alone is enough for what is read at construction or by Regenerate.
    void Edit(const std::string& name, float value)
    {
        Value(name) = value;
        tuning.SetValue(name, value);
    }
    // The controller is given the address of the fixture's tree, so it has to be gone before the
    // fixture is. A pointer local to the test body sees to that.
    std::unique_ptr<GrassController> Make(int quality, const std::string& prefix = "")
    {
        return std::make_unique<GrassController>(
                scene.get(), CResourceManager::Instance()->GetDeviceCaps(), &tuning, "Grass", quality, prefix);
    }
    // The suffix brings its own dot: 2, "Grass_Surface01_01" and ".GrassPerCell" give
    // "Grass.Generation.Quality2.Grass_Surface01_01.GrassPerCell". The pair is the surface's name
    // and the tuft's number in two digits.
    static std::string Quality(int q, const std::string& pair, const char* suffix)
    {
        return "Grass.Generation.Quality" + std::to_string(q) + "." + pair + suffix;
    }

    // Each test runs on a fixture object of its own, so no value or binding passes from one test
    // to the next.
    TuningControl tuning;
};

TEST_F(GrassTuningSetUp, DefaultsAreMadeAndTheDrawingValuesAreBoundUnderTheName)
{
    // The switch of this one pair, set before Make because planting happens there. With no switch
    // set the controller makes no area, as the test that plants by hand shows.
    Value("Grass.Generation.Grass_Surface01.Grass_Sample01") = 1.0f;
    LogCapture log;
    std::unique_ptr<GrassController> controller = Make(2);
    ASSERT_EQ(1, controller->GetAreaCount());
    // Its own values are no values file's: making them is no fault to say.
    EXPECT_FALSE(log.Contains("the values file lacks")) << log.Messages();
    GrassArea* area = controller->GetArea(0);
    // 10 x 10 cells at one copy a cell, from the defaults the set-up wrote.
    EXPECT_EQ(10.0f, Value("Grass.Generation.Grass_Surface01.Subdivisions.WidthCells"));
    EXPECT_EQ(3.0f, Value("Grass.Generation.Grass_Surface01.Subdivisions.HeightSubAreas"));
    EXPECT_EQ(1.0f, Value(Quality(2, "Grass_Surface01_01", ".GrassPerCell")));
    // Vertices of the area over vertices of one copy give the number of copies. 10 x 10 cells at
    // one copy each allow 100 at the highest, and fewer pass too.
    EXPECT_LE(area->GetVertexCount() / area->GetInstanceVertexCount(), 100);
    EXPECT_EQ(2, controller->GetQuality());
    EXPECT_EQ(1u, controller->GetSurfaces().size());
    // All three tufts are listed although only one of them grows: the lists come from the scene,
    // the planting from the switches.
    EXPECT_EQ(3u, controller->GetSamples().size());
    // The scene has given the surface up, so the controller's list is the way left to reach it.
    GeomObject* surface = controller->GetSurfaces()[0];
    EXPECT_FALSE(surface->IsVisible()) << "ShowSurface 0 hides the surface";
    EXPECT_EQ(nullptr, scene->GetGeomObject("Grass_Surface01"));
    EXPECT_EQ(nullptr, scene->GetGeomObject("Grass_Sample01")) << "the tufts are never drawn themselves";
    EXPECT_FALSE(tuning.Exists(Quality(2, "Grass_Surface01_02", ".GrassPerCell"))) << "a pair switched off";

    // The values' defaults reach the area at once, edits later.
    EXPECT_EQ(D3DXVECTOR4(1, 1, 1, 1), area->GetWaveDistortZ());
    EXPECT_EQ(D3DXVECTOR4(0.3f, 0.3f, 0.3f, 0.3f), area->GetWaveSpeed());
    EXPECT_EQ(D3DXVECTOR4(0.5f, 0.9f, 0.4f, 0.4f), area->GetLightingScaleBias());
    EXPECT_EQ(1000.0f, area->GetMaxDrawDistance());
    EXPECT_EQ(D3DXVECTOR4(0.25f, 0.25f, 0.25f, 1.0f), area->GetCustomAmbient());
    // Each component has a value of its own here: only W changes, and X, Y and Z keep their
    // defaults.
    Edit("Grass.WaveDirX.W", 0.25f);
    EXPECT_EQ(D3DXVECTOR4(-0.004f, 0.001f, 0.005f, 0.25f), area->GetWaveDirX());
    // Unlike the wave directions, this is a single value that fills all four components of the
    // vector.
    Edit("Grass.WaveDistort.Y", 2.0f);
    EXPECT_EQ(D3DXVECTOR4(2, 2, 2, 2), area->GetWaveDistortY());
    // The default prefix joins the controller's name and "Ambient" without a dot between them.
    Edit("GrassAmbient.G", 0.75f);
    EXPECT_EQ(D3DXVECTOR4(0.25f, 0.75f, 0.25f, 1.0f), area->GetCustomAmbient());
    EXPECT_EQ("GrassAmbient", controller->GetTuningPrefix());
    Edit("Grass.MaxDrawDistance", 40.0f);
    EXPECT_EQ(40.0f, area->GetMaxDrawDistance());
}

// A surface is shown from a "ShowSurface" of 0.5 up: below it, the set-up takes the surface out of the scene and
// hides it. The woodland's grass reads the same value set.
TEST_F(GrassTuningSetUp, ASurfaceIsShownFromOneHalfUp)
{
    // 0.5 and 0.49 stand on the two sides of the limit, which itself counts as shown.
    for (const float value : {0.5f, 0.49f, 1.0f, 0.0f}) {
        SCOPED_TRACE(value);
        // Each set-up takes the surface from a scene of its own.
        scene.reset(new Scene(nullptr));
        scene->LoadScene("Velmora.SSS", nullptr);
        // A tree for each round, so that no value from the round before is read. It is declared
        // ahead of the controller and so outlives it.
        TuningControl own;
        *own.GetValuePtr("Grass.Generation.Grass_Surface01.ShowSurface") = value;
        // No pair is switched on, so the set-up only has the surface to deal with.
        GrassController controller(scene.get(), CResourceManager::Instance()->GetDeviceCaps(), &own, "Grass", 0, "");
        ASSERT_EQ(1u, controller.GetSurfaces().size());
        const bool shown = value >= 0.5f;
        EXPECT_EQ(shown, scene->GetGeomObject("Grass_Surface01") != nullptr);
        EXPECT_EQ(shown, controller.GetSurfaces()[0]->IsVisible());
        // The scene no longer owns a surface it gave up.
        if (!shown) delete controller.GetSurfaces()[0];
    }
}

TEST_F(GrassTuningSetUp, EachSwitchIsOnAboveOneHalf)
{
    Value("Grass.Generation.Grass_Surface01.Grass_Sample01") = 1.0f;
    std::unique_ptr<GrassController> controller = Make(0, "Ambient.Grass");
    ASSERT_EQ(1, controller->GetAreaCount());
    GrassArea* area = controller->GetArea(0);
    struct Case {
        const char* name;
        // A pointer to the getter, so that one loop can check each switch through its own reader.
        bool (GrassArea::*read)() const;
    };
    const Case cases[] = {{"Grass.UseFrustumCulling", &GrassArea::GetFrustumCulling},
            {"Grass.UseProjectionShadows", &GrassArea::GetUseProjectionShadows},
            {"Grass.UseDoublePassRendering", &GrassArea::GetDoublePass}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE((area->*c.read)()) << "made with 0";
        // The order turns the switch on, off, on and off again, so each edit has to change the
        // flag. Here 0.5 is still off, while for "ShowSurface" 0.5 is already on.
        for (float value : {0.6f, 0.5f, 1.0f, -1.0f}) {
            Edit(c.name, value);
            EXPECT_EQ(value > 0.5f, (area->*c.read)()) << value;
        }
    }
    EXPECT_TRUE(tuning.Exists("Ambient.Grass.R")) << "a prefix given is used as it is";
    EXPECT_FALSE(tuning.Exists("GrassAmbient.R"));
}

TEST_F(GrassTuningSetUp, APairIsPlantedFromItsValuesWithItsOwnDefaults)
{
    // Nothing grows at construction: the pair is planted by hand, as a tool would.
    std::unique_ptr<GrassController> controller = Make(1);
    ASSERT_EQ(0, controller->GetAreaCount());
    GeomObject* surface = controller->GetSurfaces()[0];
    // The list counts from 0, so entry 1 is tuft number 2, whose values stand under
    // "Grass_Surface01_02".
    GeomObject* sample = controller->GetSamples()[1];
    // Written for quality 3 although the controller was made with 1: planting by hand goes by the
    // quality passed to it.
    Value(Quality(3, "Grass_Surface01_02", ".MinHeight")) = 45.9f;
    Value(Quality(3, "Grass_Surface01_02", ".UseSoftGrass")) = 1.0f;
    GrassArea* area = controller->AddGrassFromTuning(surface, sample, 2, "Grass_Surface01_01.jpg", 3);
    ASSERT_NE(nullptr, area);
    ASSERT_EQ(1, controller->GetAreaCount());
    const GrassAreaDesc& desc = *area->GetDesc();
    EXPECT_EQ(sample, desc.sample);
    EXPECT_EQ(10, desc.widthCells);
    EXPECT_EQ(3, desc.heightSubAreas);
    // CreateQualityDefaults would have written 1 here, so a 3 shows that planting fills a missing
    // value with a default of its own.
    EXPECT_EQ(3.0f, desc.grassesPerCell) << "what planting makes, not the quality defaults";
    EXPECT_EQ(45, desc.minHeight) << "cut toward zero";
    EXPECT_FLOAT_EQ(1.0f, desc.totalScale);
    // The tree holds a percentage and the description a fraction: the 20 read back below becomes
    // 0.2.
    EXPECT_FLOAT_EQ(0.2f, desc.maxScaleDelta);
    EXPECT_TRUE(area->GetSoftGrass());
    EXPECT_EQ(20.0f, Value(Quality(3, "Grass_Surface01_02", ".MaxScaleDelta")));

    EXPECT_EQ(nullptr, controller->AddGrassFromTuning(surface, sample, 2, "Grass_Surface01_01.jpg", 5));
    EXPECT_EQ(1, controller->GetAreaCount()) << "quality 5 plants nothing";
    // The quality is refused before defaults are made, so the tree gains no values for a level
    // that does not exist.
    EXPECT_FALSE(tuning.Exists(Quality(5, "Grass_Surface01_02", ".GrassPerCell")));
}

TEST_F(GrassTuningSetUp, QualityAboveFourPlantsNothing)
{
    // The pair is switched on, so only the quality can keep the area count at 0.
    Value("Grass.Generation.Grass_Surface01.Grass_Sample01") = 1.0f;
    EXPECT_EQ(0, Make(5)->GetAreaCount());
}

TEST_F(GrassTuningSetUp, QualityDefaultsFillOnlyWhatIsMissing)
{
    std::unique_ptr<GrassController> controller = Make(0);
    // One of the 25 values is there beforehand and has to survive. "Pair" names nothing in the
    // scene: the defaults are made from the name alone.
    Value(Quality(4, "Pair", ".TotalScale")) = 70.0f;
    controller->CreateQualityDefaults("Pair");
    const struct {
        const char* suffix;
        float value;
    } defaults[] = {{".GrassPerCell", 1.0f}, {".MinHeight", 10.0f}, {".TotalScale", 100.0f}, {".MaxScaleDelta", 10.0f},
            {".UseSoftGrass", 0.0f}};
    for (int q = 0; q <= 4; ++q)
        for (const auto& d : defaults) {
            SCOPED_TRACE(Quality(q, "Pair", d.suffix));
            // Checked ahead of the value, because reading through Value would itself make a
            // missing one.
            ASSERT_TRUE(tuning.Exists(Quality(q, "Pair", d.suffix)));
            EXPECT_EQ(q == 4 && std::string(d.suffix) == ".TotalScale" ? 70.0f : d.value,
                    Value(Quality(q, "Pair", d.suffix)));
        }
}

TEST_F(GrassTuningSetUp, TheMiddleQualitiesLieBetweenTheLowestAndTheHighest)
{
    Value("Grass.Generation.Grass_Surface01.Grass_Sample02") = 1.0f;
    // Only the two ends are given. Make fills in the rest of the pair's values, and the
    // interpolation then has to overwrite the defaults of levels 1 to 3.
    Value(Quality(0, "Grass_Surface01_02", ".GrassPerCell")) = 0.5f;
    Value(Quality(4, "Grass_Surface01_02", ".GrassPerCell")) = 2.5f;
    Value(Quality(0, "Grass_Surface01_02", ".MinHeight")) = 40.0f;
    Value(Quality(0, "Grass_Surface01_02", ".UseSoftGrass")) = 1.0f;
    std::unique_ptr<GrassController> controller = Make(0);
    controller->InterpolateAllQualityLevels();
    // Four equal steps lead from 0.5 to 2.5, each (2.5 - 0.5) / 4 = 0.5, so level 1 gets 1.0 and
    // level 3 gets 2.0.
    const float expected[] = {0.5f, 1.0f, 1.5f, 2.0f, 2.5f};
    for (int q = 0; q <= 4; ++q) {
        SCOPED_TRACE(q);
        EXPECT_FLOAT_EQ(expected[q], Value(Quality(q, "Grass_Surface01_02", ".GrassPerCell")));
        // Level 4 was given no height and has the default 10. Interpolating the height as well
        // would give 32.5 at level 1 instead of 40.
        EXPECT_EQ(q == 4 ? 10.0f : 40.0f, Value(Quality(q, "Grass_Surface01_02", ".MinHeight")))
                << "copied from the lowest level; the highest keeps its own";
        EXPECT_EQ(q == 4 ? 0.0f : 1.0f, Value(Quality(q, "Grass_Surface01_02", ".UseSoftGrass")));
    }
    EXPECT_FALSE(tuning.Exists(Quality(2, "Grass_Surface01_01", ".GrassPerCell"))) << "the pair switched off";
}

TEST_F(GrassTuningSetUp, ARegenerationPlantsAnewWithTheCurrentSettings)
{
    Value("Grass.Generation.Grass_Surface01.Grass_Sample01") = 1.0f;
    std::unique_ptr<GrassController> controller = Make(2);
    ASSERT_EQ(1, controller->GetAreaCount());
    // These four edits come before the regeneration, so the areas it plants were not there to hear
    // them and have to be given the current values when they are made.
    Edit("Grass.WaveDirY.Z", 0.5f);
    Edit("GrassAmbient.B", 0.125f);
    Edit("Grass.UseDoublePassRendering", 1.0f);
    Edit("Grass.MaxDrawDistance", 55.0f);
    // Regenerate reads the pairs' switches again, so this one adds an area. The next value is set
    // to show the opposite: it no longer has an effect.
    Value("Grass.Generation.Grass_Surface01.Grass_Sample02") = 1.0f;
    Value("Grass.Generation.Grass_Surface01.ShowSurface") = 1.0f;
    controller->Regenerate(3);
    EXPECT_EQ(3, controller->GetQuality());
    ASSERT_EQ(2, controller->GetAreaCount()) << "the second tuft grows now";
    EXPECT_EQ(nullptr, scene->GetGeomObject("Grass_Surface01")) << "the lists are kept: ShowSurface is not read again";
    // Both areas are checked, since the second pair had no area at all when the edits were made.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        GrassArea* area = controller->GetArea(i);
        EXPECT_EQ(0.5f, area->GetWaveDirY().z);
        EXPECT_EQ(0.125f, area->GetCustomAmbient().z);
        EXPECT_TRUE(area->GetDoublePass());
        EXPECT_EQ(55.0f, area->GetMaxDrawDistance());
    }
}

TEST_F(GrassTuningSetUp, TheBindingsGoWithTheController)
{
    Value("Grass.Generation.Grass_Surface01.Grass_Sample01") = 1.0f;
    int calls = 0;
    // A binding that is not the controller's. Had the destructor cleared the whole tree instead of
    // its own bindings, NotifyAll would not reach this one and the count would fall short of 2.
    tuning.BindValue("Grass.Other", [&calls](float) { ++calls; });
    const D3DCAPS9* caps = CResourceManager::Instance()->GetDeviceCaps();
    // The first controller and then a plain one live in the same place, so a binding the first left behind would
    // reach the second's area instead of freed memory.
    alignas(GrassController) unsigned char place[sizeof(GrassController)];
    GrassController* first = new (place) GrassController(scene.get(), caps, &tuning, "Grass", 2, "");
    // Taken before the destructor runs, because the lists go with the controller. The objects
    // themselves are planted again by the second one.
    GeomObject* surface = first->GetSurfaces()[0];
    GeomObject* sample = first->GetSamples()[0];
    first->~GrassController();
    // Made without a tuning tree, so it binds nothing itself: a value that changes below could
    // only come through a binding of the first.
    GrassController* second = new (place) GrassController(scene.get(), caps);
    // The second controller needs an area, or a binding left behind would have nothing to change
    // that the test could see.
    ASSERT_NE(nullptr,
            second->PlantPair(surface, sample, "Grass_Surface01_01.jpg", {10, 10, 3, 3, 1, 10, 100, 10, false}));
    // The values before the edits, which the area still has to hold after them.
    const float distance = second->GetArea(0)->GetMaxDrawDistance();
    const D3DXVECTOR4 ambient = second->GetArea(0)->GetCustomAmbient();
    const D3DXVECTOR4 speed = second->GetArea(0)->GetWaveSpeed();
    Edit("Grass.MaxDrawDistance", 77.0f);
    // Blue here and W below come last in their groups, so a removal that stopped at the first
    // channel or component would show.
    Edit("GrassAmbient.B", 0.5f);
    Edit("Grass.WaveSpeed.W", 9.0f);
    // Calls the bindings that are left whether or not their values were edited, so one missed by
    // the edits above is caught too.
    tuning.NotifyAll();
    EXPECT_EQ(distance, second->GetArea(0)->GetMaxDrawDistance());
    EXPECT_EQ(ambient, second->GetArea(0)->GetCustomAmbient()) << "every channel's binding went";
    EXPECT_EQ(speed, second->GetArea(0)->GetWaveSpeed()) << "every component's binding went";
    EXPECT_EQ(2, calls) << "another's binding stays";
    // The object was built in a local buffer, so its destructor is called by hand and there is no
    // memory to free.
    second->~GrassController();
}

} // namespace
