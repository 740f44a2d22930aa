// The woodland's grass: the controller over the main scene with one layer per enabled surface-and-sample pair at the
// graphics quality, the drawing settings from the "Grass." tuning values, the grass fog on every frame, and the
// rebuild after a generation value is edited.
#include "Grass/GrassFeature.h"

#include "Woodland/FogModeValue.h"
#include "Graphics/TextColor.h"
#include "Grass/GrassArea.h"
#include "Grass/GrassController.h"
#include "Grass/GrassSceneScan.h"
#include "Scene/GeomObject.h"
#include "Scene/Scene.h"
#include "Woodland/FogValues.h"
#include "Woodland/SwayWaves.h"
#include "Woodland/WoodlandContext.h"

#include <d3dx9math.h>

#include <array>

namespace {

constexpr int kQualityLevels = 5;
// The double-pass level draws two passes above this: 2 does, 1 (a switch's "on") does not.
constexpr float kDoublePassAbove = 1.5f;

// The wave vectors as the set holds them, each with the field of the sway waves it drives.
struct WaveVector {
    TuningControl::CVector<4>* values;
    D3DXVECTOR4 SwayWaves::*field;
};
std::array<WaveVector, kSwayWaveVectorCount> WaveVectors(GrassRenderValues& values)
{
    return {{{&values.waveDirX, &SwayWaves::dirX}, {&values.waveDirY, &SwayWaves::dirY},
            {&values.waveSpeed, &SwayWaves::speed}, {&values.lightingWaveScale, &SwayWaves::lightingWaveScale},
            {&values.lightingScaleBias, &SwayWaves::lightingScaleBias}}};
}

bool AllWavesZero(GrassRenderValues& values)
{
    for (float component : values.waveDistort.Get())
        if (component != 0.0f) return false;
    for (const WaveVector& vector : WaveVectors(values))
        for (float component : vector.values->Get())
            if (component != 0.0f) return false;
    return true;
}

// A values file without the grass's 24 wave values (all of them exactly 0) gets the grass controller's own, written
// into the tree so that a saved file keeps them: the grass would otherwise stand still and unlit.
void FillInWaves(GrassRenderValues& values)
{
    values.waveDistort.Set({1.0f, 1.0f, 1.0f, 1.0f});
    for (const WaveVector& vector : WaveVectors(values))
        for (const SwayWaveVector& own : kSwayWaveVectors)
            if (own.field == vector.field)
                vector.values->Set({own.defaults.x, own.defaults.y, own.defaults.z, own.defaults.w});
}

} // namespace

void GrassFeature::InitGrass(const WoodlandContext& context)
{
    Scene* scene = context.mainScene;
    TuningControl& tuning = context.tuning;
    // A second set-up without the rebuild's deletion would leak the first controller with its buffers.
    DeleteGrass();
    m_pGrassController = new GrassController(scene, &context.caps);
    if (!scene) return;
    GrassScanSteps steps;
    steps.shown
            = [&](GeomObject* surface) { return m_SurfaceValues.For(tuning, surface->GetName()).showSurface.IsOn(); };
    steps.grows = [&](GeomObject* surface, GeomObject* sample) {
        return m_SampleValues.For(tuning, surface->GetName(), sample->GetName()).grows.IsOn();
    };
    steps.plant = [&](GeomObject* surface, GeomObject* sample, int sampleNumber, const std::string& heightMap) {
        RegisterGrassQualityKeys(context, GrassController::PairName(surface, sampleNumber));
        CreateGrassLayer(context, surface, sample, sampleNumber, heightMap, int(context.graphicsQuality));
    };
    ScanGrassScene(*scene, m_GrassSurfaces, m_GrassSamples, steps);
    ApplyGrassRenderSettings(context);
}

void GrassFeature::RegisterGrassQualityKeys(const WoodlandContext& context, const std::string& layerName)
{
    for (int q = 0; q < kQualityLevels; ++q) m_LayerValues.For(context.tuning, std::to_string(q), layerName);
}

void GrassFeature::CreateGrassLayer(const WoodlandContext& context, GeomObject* surface, GeomObject* sample,
        int sampleIndex, const std::string& heightMap, int quality)
{
    if (quality > 4) return;
    m_pGrassController->PlantPair(surface, sample, heightMap, m_SurfaceValues.For(context.tuning, surface->GetName()),
            m_LayerValues.For(
                    context.tuning, std::to_string(quality), GrassController::PairName(surface, sampleIndex)));
}

void GrassFeature::ApplyGrassRenderSettings(const WoodlandContext& context)
{
    if (!m_pGrassController) return;
    m_RenderValues.Bind(context.tuning);
    m_GenerationValues.Bind(context.tuning);
    m_GenerationValues.forceRecreate.Set(false);
    if (AllWavesZero(m_RenderValues)) FillInWaves(m_RenderValues);
    const GrassRenderValues& values = m_RenderValues;
    auto vector = [](const TuningControl::CVector<4>& v) { return D3DXVECTOR4(v[0], v[1], v[2], v[3]); };
    const float distortX = values.waveDistort[0], distortY = values.waveDistort[1], distortZ = values.waveDistort[2];
    m_pGrassController->SetWaveDistortX(D3DXVECTOR4(distortX, distortX, distortX, distortX));
    m_pGrassController->SetWaveDistortY(D3DXVECTOR4(distortY, distortY, distortY, distortY));
    m_pGrassController->SetWaveDistortZ(D3DXVECTOR4(distortZ, distortZ, distortZ, distortZ));
    m_pGrassController->SetWaveDirX(vector(values.waveDirX));
    m_pGrassController->SetWaveDirY(vector(values.waveDirY));
    m_pGrassController->SetWaveSpeed(vector(values.waveSpeed));
    m_pGrassController->SetLightingWaveScale(vector(values.lightingWaveScale));
    m_pGrassController->SetLightingScaleBias(vector(values.lightingScaleBias));
    m_pGrassController->SetUseFrustumCulling(values.frustumCulling.IsOn());
    m_pGrassController->SetUseProjectionShadows(values.projectionShadows.IsOn());
    const bool doublePass = values.doublePassLevel.Get() > kDoublePassAbove;
    for (int i = 0; i < m_pGrassController->GetAreaCount(); ++i) {
        m_pGrassController->GetArea(i)->SetDoublePass(doublePass);
        m_pGrassController->GetArea(i)->SetRefresh(true);
    }
    m_pGrassController->SetMaxDrawDistance(values.maxDrawDistance.Get());
    // An edit may have mended a program that failed: the next frame tries the files again.
    m_pGrassController->RetryShaders();
}

void GrassFeature::RenderGrass(const WoodlandContext& context)
{
    if (!m_pGrassController) return;
    if (!m_bGrassFogRead) {
        const FogValues& fog = context.fog;
        const D3DFOGMODE mode = FogModeFromValue(fog.mode.Get());
        const D3DCOLOR colour = D3DCOLOR(255u << 24 | PackColorChannel(fog.color.R()) << 16
                | PackColorChannel(fog.color.G()) << 8 | PackColorChannel(fog.color.B()));
        m_GrassFog = FogParameters {
                colour, mode, false, fog.grassDensity.Get(), fog.linearStart.Get(), fog.linearEnd.Get()};
        m_GrassVolumeFog = FogParameters {
                colour, mode, false, fog.grassDensity.Get(), fog.grassVolumeStart.Get(), fog.grassVolumeEnd.Get()};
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
