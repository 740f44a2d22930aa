// The woodland's grass: the controller over the main scene with one layer per enabled surface-and-sample pair at the
// graphics quality, the drawing settings from the "Grass." tuning values, the grass fog on every frame, and the
// rebuild after a generation value is edited.
#pragma once

#include "DrawingUtils/FogParameters.h"
#include "Grass/GrassValues.h"

#include <string>
#include <vector>

class GeomObject;
class GrassController;
struct WoodlandContext;

class GrassFeature {
public:
    void InitGrass(const WoodlandContext& context);
    void RenderGrass(const WoodlandContext& context);
    void ApplyGrassRenderSettings(const WoodlandContext& context);
    void RecreateGrass(const WoodlandContext& context);
    // After the last frame: the grass and its object lists, which point into the main scene.
    void ReleaseGrass(const WoodlandContext& context);
    // Looks up the five generation values of the layer at every quality, so that each stays in the tree and the
    // file.
    void RegisterGrassQualityKeys(const WoodlandContext& context, const std::string& layerName);
    // One layer of the sample on the surface at the quality; a quality above the highest makes none.
    void CreateGrassLayer(const WoodlandContext& context, GeomObject* surface, GeomObject* sample, int sampleIndex,
            const std::string& heightMap, int quality);
    // The controller with all its layers; the surfaces and samples stay found.
    void DeleteGrass();

private:
    friend struct CVelmoraAppTestAccess;

    // Deleted by ReleaseGrass and the rebuild only: it holds device buffers, which must not outlive the device.
    GrassController* m_pGrassController = nullptr;
    std::vector<GeomObject*> m_GrassSurfaces;
    std::vector<GeomObject*> m_GrassSamples;
    // The grass fog is read from the tuning values on the first grass frame and kept.
    bool m_bGrassFogRead = false;
    FogParameters m_GrassFog;
    FogParameters m_GrassVolumeFog;
    GrassRenderValues m_RenderValues;
    GrassGenerationValues m_GenerationValues;
    TuningControl::CSetsByKey<GrassSurfaceValues> m_SurfaceValues;
    TuningControl::CSetsByKey<GrassSampleValues> m_SampleValues;
    TuningControl::CSetsByKey<GrassLayerValues> m_LayerValues;
};
