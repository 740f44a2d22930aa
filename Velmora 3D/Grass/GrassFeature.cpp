// The woodland's grass: the controller over the main scene with one layer per enabled surface-and-sample pair at the
// graphics quality, the drawing settings from the "Grass." tuning values, the grass fog on every frame, and the
// rebuild after a generation value is edited.
#include "Grass/GrassFeature.h"

#include "Woodland/FogModeValue.h"
#include "Graphics/TextColor.h"
#include "Grass/GrassArea.h"
#include "Grass/GrassAreaDesc.h"
#include "Grass/GrassController.h"
#include "Scene/GeomObject.h"
#include "Scene/RegularNet.h"
#include "Scene/Scene.h"
#include "Utils/FormatString.h"
#include "Utils/NumericUtils.h"
#include "Utils/TuningControl/TuningControl.h"
#include "Woodland/WoodlandContext.h"

#include <d3dx9math.h>

namespace {

constexpr int kQualityLevels = 5;

} // namespace

void GrassFeature::InitGrass(const WoodlandContext& context)
{
    Scene* scene = context.mainScene;
    TuningControl& tuning = context.tuning;
    // A second set-up without the rebuild's deletion would leak the first controller with its buffers.
    DeleteGrass();
    m_pGrassController = new GrassController(scene, &context.caps);
    if (!scene) return;
    if (m_GrassSurfaces.empty()) {
        m_GrassSurfaces = GrassController::FindNumberedObjects(scene, "Grass_Surface%02i");
        for (GeomObject* surface : m_GrassSurfaces)
            if (*tuning.GetValuePtr("Grass.Generation." + surface->GetName() + ".ShowSurface") < 0.5f)
                scene->RemoveObject(surface);
    }
    if (m_GrassSamples.empty()) {
        // The tufts are models for the copies and never drawn themselves.
        m_GrassSamples = GrassController::FindNumberedObjects(scene, "Grass_Sample%02i");
        for (GeomObject* sample : m_GrassSamples) scene->RemoveObject(sample);
    }
    for (size_t i = 0; i < m_GrassSurfaces.size(); ++i) {
        GeomObject* surface = m_GrassSurfaces[i];
        for (size_t j = 0; j < m_GrassSamples.size(); ++j) {
            GeomObject* sample = m_GrassSamples[j];
            if (!(*tuning.GetValuePtr("Grass.Generation." + surface->GetName() + "." + sample->GetName())
                        > 0.5f))
                continue;
            RegisterGrassQualityKeys(context, surface->GetName() + FormatString("_%02i", int(j + 1)));
            CreateGrassLayer(context, surface, sample, int(j + 1),
                    GrassController::HeightMapName(int(i + 1), int(j + 1)), int(context.graphicsQuality));
        }
    }
    ApplyGrassRenderSettings(context);
}

void GrassFeature::RegisterGrassQualityKeys(const WoodlandContext& context, const std::string& layerName)
{
    TuningControl& tuning = context.tuning;
    for (int q = 0; q < kQualityLevels; ++q)
        for (const char* suffix : GrassController::kQualitySuffixes)
            tuning.GetValuePtr(FormatString("Grass.Generation.Quality%i.", q) + layerName + suffix);
}

void GrassFeature::CreateGrassLayer(const WoodlandContext& context, GeomObject* surface, GeomObject* sample,
        int sampleIndex, const std::string& heightMap, int quality)
{
    TuningControl& tuning = context.tuning;
    if (quality > 4) return;
    const std::string layer = FormatString("Grass.Generation.Quality%i.", quality) + surface->GetName()
            + FormatString("_%02i", sampleIndex);
    const std::string subdivisions = "Grass.Generation." + surface->GetName() + ".Subdivisions";
    const float maxScaleDelta = *tuning.GetValuePtr(layer + ".MaxScaleDelta");
    const float totalScale = *tuning.GetValuePtr(layer + ".TotalScale");
    const float minHeight = *tuning.GetValuePtr(layer + ".MinHeight");
    const float heightSubAreas = *tuning.GetValuePtr(subdivisions + ".HeightSubAreas");
    const float widthSubAreas = *tuning.GetValuePtr(subdivisions + ".WidthSubAreas");
    const float grassPerCell = *tuning.GetValuePtr(layer + ".GrassPerCell");
    const float heightCells = *tuning.GetValuePtr(subdivisions + ".HeightCells");
    const float widthCells = *tuning.GetValuePtr(subdivisions + ".WidthCells");
    // Counts from the values file or the console: held where the surface grid can take them (0 is refused below
    // with its message) rather than converted out of int's range.
    const int maxCells = kMaxSurfaceNodesPerAxis - 1;
    const GrassAreaDesc desc(sample, surface, heightMap, ClampedCount(widthCells, 0, maxCells),
            ClampedCount(heightCells, 0, maxCells), grassPerCell, ClampedCount(widthSubAreas, 0, maxCells),
            ClampedCount(heightSubAreas, 0, maxCells), ClampedCount(minHeight, 0, 255), totalScale / 100.0f,
            maxScaleDelta / 100.0f);
    GrassArea* area = m_pGrassController->AddGrass(desc);
    if (area) area->SetSoftGrass(*tuning.GetValuePtr(layer + ".UseSoftGrass") > 0.5f);
}

void GrassFeature::ApplyGrassRenderSettings(const WoodlandContext& context)
{
    if (!m_pGrassController) return;
    TuningControl& tuning = context.tuning;
    *tuning.GetValuePtr("Grass.Generation.ForceDebugRecreate") = 0.0f;
    static const char* const vectors[] = {"Grass.WaveDistort", "Grass.WaveDirX", "Grass.WaveDirY", "Grass.WaveSpeed",
            "Grass.LightingWaveScale", "Grass.LightingScaleBias"};
    // A values file without any of them gets these, written into the tree.
    static const D3DXVECTOR4 fillIn[]
            = {{1, 1, 1, 1}, {-0.004f, 0.001f, 0.005f, 0.008f}, {0.004f, 0.001f, 0.005f, -0.002f},
                    {0.3f, 0.3f, 0.3f, 0.3f}, {0.1f, 0.1f, 0.1f, 0.1f}, {0.5f, 0.9f, 0.4f, 0.4f}};
    D3DXVECTOR4 values[6];
    bool allZero = true;
    for (int v = 0; v < 6; ++v) {
        const std::string key = vectors[v];
        values[v].w = *tuning.GetValuePtr(key + ".W");
        values[v].z = *tuning.GetValuePtr(key + ".Z");
        values[v].y = *tuning.GetValuePtr(key + ".Y");
        values[v].x = *tuning.GetValuePtr(key + ".X");
        allZero = allZero && values[v] == D3DXVECTOR4(0, 0, 0, 0);
    }
    const float frustumCulling = *tuning.GetValuePtr("Grass.UseFrustumCulling");
    const float projectionShadows = *tuning.GetValuePtr("Grass.UseProjectionShadows");
    if (allZero) {
        for (int v = 0; v < 6; ++v) {
            const std::string key = vectors[v];
            values[v] = fillIn[v];
            *tuning.GetValuePtr(key + ".X") = values[v].x;
            *tuning.GetValuePtr(key + ".Y") = values[v].y;
            *tuning.GetValuePtr(key + ".Z") = values[v].z;
            *tuning.GetValuePtr(key + ".W") = values[v].w;
        }
    }
    const D3DXVECTOR4& distort = values[0];
    m_pGrassController->SetWaveDistortX(D3DXVECTOR4(distort.x, distort.x, distort.x, distort.x));
    m_pGrassController->SetWaveDistortY(D3DXVECTOR4(distort.y, distort.y, distort.y, distort.y));
    m_pGrassController->SetWaveDistortZ(D3DXVECTOR4(distort.z, distort.z, distort.z, distort.z));
    m_pGrassController->SetWaveDirX(values[1]);
    m_pGrassController->SetWaveDirY(values[2]);
    m_pGrassController->SetWaveSpeed(values[3]);
    m_pGrassController->SetLightingWaveScale(values[4]);
    m_pGrassController->SetLightingScaleBias(values[5]);
    m_pGrassController->SetUseFrustumCulling(frustumCulling > 0.0f);
    m_pGrassController->SetUseProjectionShadows(projectionShadows > 0.0f);
    const bool doublePass = *tuning.GetValuePtr("Grass.UseDoublePassRendering") > 1.5f;
    for (int i = 0; i < m_pGrassController->GetAreaCount(); ++i) {
        m_pGrassController->GetArea(i)->SetDoublePass(doublePass);
        m_pGrassController->GetArea(i)->SetRefresh(true);
    }
    m_pGrassController->SetMaxDrawDistance(*tuning.GetValuePtr("Grass.MaxDrawDistance"));
    // An edit may have mended a program that failed: the next frame tries the files again.
    m_pGrassController->RetryShaders();
}

void GrassFeature::RenderGrass(const WoodlandContext& context)
{
    if (!m_pGrassController) return;
    if (!m_bGrassFogRead) {
        TuningControl& tuning = context.tuning;
        const D3DFOGMODE mode = FogModeFromValue(*tuning.GetValuePtr("Fog.Mode"));
        const float density = *tuning.GetValuePtr("Fog.GrassDensity");
        const float start = *tuning.GetValuePtr("Fog.LinearStart");
        const float end = *tuning.GetValuePtr("Fog.LinearEnd");
        const float volumeStart = *tuning.GetValuePtr("Fog.VolLinearStart");
        const float volumeEnd = *tuning.GetValuePtr("Fog.VolLinearEnd");
        const D3DCOLOR colour = D3DCOLOR(255u << 24 | PackColorChannel(*tuning.GetValuePtr("Fog.Color.r")) << 16
                | PackColorChannel(*tuning.GetValuePtr("Fog.Color.g")) << 8 | PackColorChannel(*tuning.GetValuePtr("Fog.Color.b")));
        m_GrassFog = FogParameters {colour, mode, false, density, start, end};
        m_GrassVolumeFog = FogParameters {colour, mode, false, density, volumeStart, volumeEnd};
        m_bGrassFogRead = true;
    }
    m_pGrassController->SetFog(m_GrassFog);
    m_pGrassController->SetVolumeFog(m_GrassVolumeFog);
    m_pGrassController->Render();
}

void GrassFeature::DeleteGrass()
{
    delete m_pGrassController;
    m_pGrassController = nullptr;
}

void GrassFeature::ReleaseGrass(const WoodlandContext&)
{
    // The grass holds pooled buffers and programs; its object lists point into the main scene, which goes next.
    DeleteGrass();
    m_GrassSurfaces.clear();
    m_GrassSamples.clear();
}

void GrassFeature::RecreateGrass(const WoodlandContext& context)
{
    DeleteGrass();
    InitGrass(context);
}
