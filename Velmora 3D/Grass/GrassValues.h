// The grass's tuning values: how it is drawn ("Grass." waves, switches and distance), and how it is generated
// ("Grass.Generation.": which surfaces and tufts, each surface's grid, each layer's density and sizes at each
// quality). An edit of a drawing value re-applies the drawing settings; one of a generation value rebuilds the grass.
#pragma once

#include "Utils/TuningControl/TuningControl.h"

#include <string>

struct GrassRenderValues : TuningControl::CValueSet {
    GrassRenderValues() : CValueSet("Grass") { }

    // Only the first three components bend the grass; the fourth is kept in the file with them.
    TuningControl::CVector<4> waveDistort {this, "Grass.WaveDistort.", "XYZW"};
    TuningControl::CVector<4> waveDirX {this, "Grass.WaveDirX.", "XYZW"};
    TuningControl::CVector<4> waveDirY {this, "Grass.WaveDirY.", "XYZW"};
    TuningControl::CVector<4> waveSpeed {this, "Grass.WaveSpeed.", "XYZW"};
    TuningControl::CVector<4> lightingWaveScale {this, "Grass.LightingWaveScale.", "XYZW"};
    TuningControl::CVector<4> lightingScaleBias {this, "Grass.LightingScaleBias.", "XYZW"};
    // On at any value above 0, as the grass has always read them.
    TuningControl::CSwitch frustumCulling {this, "Grass.UseFrustumCulling", TuningControl::CSwitch::On::AboveZero};
    TuningControl::CSwitch projectionShadows {
            this, "Grass.UseProjectionShadows", TuningControl::CSwitch::On::AboveZero};
    // A level from 0 to 2, not a switch: only a level above 1.5 draws every layer in two passes.
    TuningControl::CNumber doublePassLevel {this, "Grass.UseDoublePassRendering"};
    TuningControl::CNumber maxDrawDistance {this, "Grass.MaxDrawDistance"};
};

struct GrassGenerationValues : TuningControl::CValueSet {
    GrassGenerationValues() : CValueSet("Grass") { }

    // The console's "rebuild now": turning it on is an edit of a generation value; the drawing settings turn it off.
    TuningControl::CSwitch forceRecreate {this, "Grass.Generation.ForceDebugRecreate"};
};

// The generation values below are named after a grass's name, "Grass" for the woodland's; the grass controller's own
// set-up names its own.

// One grass surface ("Grass_Surface01"): whether the surface itself is drawn (from 0.5 up), and its grid.
struct GrassSurfaceValues : TuningControl::CValueSet {
    explicit GrassSurfaceValues(const std::string& surface = std::string(), const std::string& name = "Grass")
        : CValueSet("Grass", {{"name", name}, {"surface", surface}})
    { }

    TuningControl::CSwitch showSurface {
            this, "<name>.Generation.<surface>.ShowSurface", TuningControl::CSwitch::On::FromHalf};
    TuningControl::CNumber heightSubAreas {this, "<name>.Generation.<surface>.Subdivisions.HeightSubAreas"};
    TuningControl::CNumber widthSubAreas {this, "<name>.Generation.<surface>.Subdivisions.WidthSubAreas"};
    TuningControl::CNumber heightCells {this, "<name>.Generation.<surface>.Subdivisions.HeightCells"};
    TuningControl::CNumber widthCells {this, "<name>.Generation.<surface>.Subdivisions.WidthCells"};
};

// Whether a surface grows a tuft ("Grass_Sample01") as one of its layers.
struct GrassSampleValues : TuningControl::CValueSet {
    explicit GrassSampleValues(const std::string& surface = std::string(), const std::string& sample = std::string(),
            const std::string& name = "Grass")
        : CValueSet("Grass", {{"name", name}, {"surface", surface}, {"sample", sample}})
    { }

    TuningControl::CSwitch grows {this, "<name>.Generation.<surface>.<sample>"};
};

// One layer ("Grass_Surface01_02", the surface's second tuft) at one graphics quality, 0 to 4.
struct GrassLayerValues : TuningControl::CValueSet {
    explicit GrassLayerValues(const std::string& quality = std::string(), const std::string& layer = std::string(),
            const std::string& name = "Grass")
        : CValueSet("Grass", {{"name", name}, {"quality", quality}, {"layer", layer}})
    { }

    TuningControl::CNumber grassPerCell {this, "<name>.Generation.Quality<quality>.<layer>.GrassPerCell"};
    TuningControl::CNumber minHeight {this, "<name>.Generation.Quality<quality>.<layer>.MinHeight"};
    TuningControl::CNumber totalScale {this, "<name>.Generation.Quality<quality>.<layer>.TotalScale"};
    TuningControl::CNumber maxScaleDelta {this, "<name>.Generation.Quality<quality>.<layer>.MaxScaleDelta"};
    TuningControl::CSwitch softGrass {this, "<name>.Generation.Quality<quality>.<layer>.UseSoftGrass"};
};
