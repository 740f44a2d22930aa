// The recipes of our woodland textures, one function each, and the relief shading they share.
#pragma once

#include "Canvas.h"

#include <vector>

namespace woodtex {

// A height field beside a colour picture; relief shading lights it from the upper left so flat albedo reads as bark
// plates, stones and moss cushions.
struct HeightMap {
    int w = 0, h = 0;
    std::vector<float> v;
    HeightMap(int width, int height) : w(width), h(height), v(size_t(width) * height, 0.0f) { }
    float& At(int x, int y) { return v[size_t(Wrap(y, h)) * w + Wrap(x, w)]; }
    float At(int x, int y) const { return v[size_t(Wrap(y, h)) * w + Wrap(x, w)]; }
};

// strength: how much slopes brighten or darken; cavity: how much the low parts darken (0..1).
void ApplyRelief(Canvas& c, const HeightMap& hm, float strength, float cavity);

Canvas PineBark(int size);
Canvas BirchBark(int size);
Canvas ForestGround(int size);
Canvas Moss(int size);
Canvas Rock(int size);
Canvas PondWater(int size);
Canvas LeafAtlas(int size);
Canvas GrassBlades(int width, int height);
Canvas FallingLeaf(int size);
Canvas Bat(int size);
Canvas Sky(int width, int height);
Canvas SunGlow(int size);
Canvas SunHalo(int size);
Canvas LightRay(int width, int height);
// The ray billboards' shaft (soft at both ends) and the fan's spike round the sun (Rays.cpp).
Canvas LightShaft(int width, int height);
Canvas SunSpike(int width, int height);
Canvas GrassDensity(int size);
Canvas GrassLight(int size);
// Two strips of far treeline for the rings of cards round the clearing (FarForest.cpp).
Canvas FarForest(int width, int height);
// The forest floor's large scale over the whole terrain, a light map on its second texture set (FloorLight.cpp).
Canvas FloorLight(int size);
// The undergrowth (Undergrowth.cpp): one fern frond, stalk at the bottom; the ferns' density over the grass patch; the
// fallen logs' weathered, mossy bark.
Canvas FernFrond(int width, int height);
Canvas FernDensity(int size);
Canvas LogBark(int size);

} // namespace woodtex
