// The grass's scene scan, which the woodland's grass and the grass controller's own set-up both run, on a small scene
// of named objects (no device): the numbered surfaces and tufts up to the first gap, the surfaces not shown and every
// tuft out of the scene's drawing, every grown pair planted with its tuft's number and density picture, and the lists
// of a second run used as they stand.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Grass/GrassSceneScan.h"
#include "Scene/GeomObject.h"
#include "Scene/Scene.h"

namespace {

TEST(GrassSceneScan, SurfacesAndTuftsAreFoundOnceTakenOutAndEveryGrownPairPlanted)
{
    for (const bool hide : {true, false}) {
        SCOPED_TRACE(hide ? "hiding what it takes out" : "leaving what it takes out visible");
        const std::vector<std::string> names = {"Grass_Surface01", "Grass_Surface02", "Grass_Surface04",
                "Grass_Sample01", "Grass_Sample02", "Grass_Sample03", "Rock01"};
        std::vector<GeomObject*> objects;
        Scene scene(nullptr);
        for (const std::string& name : names) {
            objects.push_back(new GeomObject(name));
            scene.AddObject(objects.back());
        }
        std::vector<std::string> asked;
        std::vector<std::string> planted;
        GrassScanSteps steps;
        steps.shown = [&](GeomObject* surface) {
            asked.push_back(surface->GetName());
            return surface->GetName() == "Grass_Surface02";
        };
        // Surface 1 grows tuft 2; surface 2 tufts 1 and 3.
        steps.grows = [](GeomObject* surface, GeomObject* sample) {
            const bool first = surface->GetName() == "Grass_Surface01";
            return first == (sample->GetName() == "Grass_Sample02");
        };
        steps.plant = [&](GeomObject* surface, GeomObject* sample, int number, const std::string& heightMap) {
            planted.push_back(
                    surface->GetName() + " " + sample->GetName() + " " + std::to_string(number) + " " + heightMap);
        };
        steps.hideTakenSurfaces = hide;
        std::vector<GeomObject*> surfaces;
        std::vector<GeomObject*> samples;
        ScanGrassScene(scene, surfaces, samples, steps);

        EXPECT_EQ((std::vector<GeomObject*> {objects[0], objects[1]}), surfaces) << "up to the first number missing";
        EXPECT_EQ((std::vector<GeomObject*> {objects[3], objects[4], objects[5]}), samples);
        EXPECT_EQ((std::vector<std::string> {"Grass_Surface01", "Grass_Surface02"}), asked);
        EXPECT_EQ(nullptr, scene.GetGeomObject("Grass_Surface01")) << "not shown: out of the scene's drawing";
        EXPECT_EQ(!hide, objects[0]->IsVisible());
        EXPECT_EQ(objects[1], scene.GetGeomObject("Grass_Surface02"));
        EXPECT_TRUE(objects[1]->IsVisible());
        EXPECT_EQ(objects[2], scene.GetGeomObject("Grass_Surface04")) << "past the gap: untouched";
        for (const char* sample : {"Grass_Sample01", "Grass_Sample02", "Grass_Sample03"})
            EXPECT_EQ(nullptr, scene.GetGeomObject(sample)) << sample << " is a model, never drawn itself";
        // A pair without a picture of its own takes its surface's first.
        const std::vector<std::string> pairs = {"Grass_Surface01 Grass_Sample02 2 Grass_Surface01_01.jpg",
                "Grass_Surface02 Grass_Sample01 1 Grass_Surface02_01.jpg",
                "Grass_Surface02 Grass_Sample03 3 Grass_Surface02_01.jpg"};
        EXPECT_EQ(pairs, planted);

        // A second run (a rebuild) keeps the lists: nothing is asked or taken out again, the pairs are planted anew.
        ScanGrassScene(scene, surfaces, samples, steps);
        EXPECT_EQ(2u, asked.size());
        EXPECT_EQ(2u, surfaces.size());
        EXPECT_EQ(6u, planted.size());

        // The scene no longer owns what it gave up.
        for (size_t i = 0; i < objects.size(); ++i)
            if (!scene.GetGeomObject(names[i])) delete objects[i];
    }
}

} // namespace
