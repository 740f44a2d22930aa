// The scene scan both grass set-ups run, the woodland's feature and the grass controller's own: the surfaces
// "Grass_Surface01", "Grass_Surface02", ... and the tufts "Grass_Sample01", ... found once, each up to the first
// number the scene lacks; the surfaces not shown and every tuft taken out of the scene's drawing; then every pair a
// surface grows planted, with its density picture.
#pragma once

#include <functional>
#include <string>
#include <vector>

class GeomObject;
class Scene;

// What a set-up reads and does at each point of the scan, from values of its own.
struct GrassScanSteps {
    // Whether the surface object stays in the scene's drawing; asked once, when the surfaces are found.
    std::function<bool(GeomObject* surface)> shown;
    // Whether the surface grows the tuft.
    std::function<bool(GeomObject* surface, GeomObject* sample)> grows;
    // Plants one pair; the tuft's number counts every tuft, grown or not, from 1.
    std::function<void(GeomObject* surface, GeomObject* sample, int sampleNumber, const std::string& heightMap)> plant;
    // The controller's own set-up also hides a surface it takes out, with its children; the woodland's leaves them.
    bool hideTakenSurfaces = false;
};

// Lists found before (a rebuild's) are used as they stand: nothing is looked up or taken out again.
void ScanGrassScene(Scene& scene, std::vector<GeomObject*>& surfaces, std::vector<GeomObject*>& samples,
        const GrassScanSteps& steps);
