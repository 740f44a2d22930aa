// The grass's scene scan: surfaces and tufts found by their numbered names, taken out of the scene's drawing, and
// every grown pair planted.
#include "Grass/GrassSceneScan.h"

#include "Grass/GrassController.h"
#include "Scene/GeomObject.h"
#include "Scene/Scene.h"

void ScanGrassScene(Scene& scene, std::vector<GeomObject*>& surfaces, std::vector<GeomObject*>& samples,
        const GrassScanSteps& steps)
{
    if (surfaces.empty()) {
        surfaces = GrassController::FindNumberedObjects(&scene, "Grass_Surface%02i");
        for (GeomObject* surface : surfaces) {
            if (steps.shown(surface)) continue;
            scene.RemoveObject(surface);
            if (steps.hideTakenSurfaces) surface->SetVisible(false, true);
        }
    }
    if (samples.empty()) {
        // The tufts are models for the copies and never drawn themselves.
        samples = GrassController::FindNumberedObjects(&scene, "Grass_Sample%02i");
        for (GeomObject* sample : samples) scene.RemoveObject(sample);
    }
    for (size_t s = 0; s < surfaces.size(); ++s)
        for (size_t k = 0; k < samples.size(); ++k)
            if (steps.grows(surfaces[s], samples[k]))
                steps.plant(
                        surfaces[s], samples[k], int(k + 1), GrassController::HeightMapName(int(s + 1), int(k + 1)));
}
