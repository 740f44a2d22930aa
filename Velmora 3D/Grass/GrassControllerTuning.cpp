// The grass controller's own set-up under a name of its own: the grass's scene scan, one area per enabled pair at a
// quality level from its value sets under the name (its own start values made where the tree lacks them), the five
// quality levels, and the drawing values bound to the setters.
// Not run by the player: see "What the player never runs" in the design notes.
#include "Grass/GrassController.h"

#include "Grass/GrassArea.h"
#include "Grass/GrassSceneScan.h"
#include "Scene/GeomObject.h"
#include "Scene/Scene.h"
#include "Scene/Surface.h"
#include "Utils/TuningControl/TuningControl.h"
#include "Woodland/SwayWaves.h"

namespace {

constexpr int kHighestQuality = 4;

// What the set-up under a name of its own makes where the tree lacks a value: a surface is not shown and grows
// nothing, its grid is 10 x 10 cells in 3 x 3 sub-areas.
void StartOwnSurfaceValues(GrassSurfaceValues& values)
{
    values.showSurface.StartAt(false);
    values.heightSubAreas.StartAt(3.0f);
    values.widthSubAreas.StartAt(3.0f);
    values.heightCells.StartAt(10.0f);
    values.widthCells.StartAt(10.0f);
}

// A pair's five values at one quality as the quality defaults make them, and as planting makes those still missing:
// copies a cell, density threshold, scale and largest scale reduction in percent, soft grass.
struct LayerStartValues {
    float grassPerCell, minHeight, totalScale, maxScaleDelta;
    bool softGrass;
};
const LayerStartValues kQualityDefaults = {1.0f, 10.0f, 100.0f, 10.0f, false};
const LayerStartValues kPlantingDefaults = {3.0f, 30.0f, 100.0f, 20.0f, false};

// The drawing values bound one by one, in the order a regeneration notifies them after the waves.
const char* const kSwitchNames[3] = {".UseFrustumCulling", ".UseProjectionShadows", ".UseDoublePassRendering"};
const char* const kAmbientChannels[3] = {".R", ".G", ".B"};

} // namespace

GrassController::GrassController(Scene* scene, const D3DCAPS9* caps, TuningControl* tuning, const std::string& name,
        int quality, const std::string& tuningPrefix)
    : m_pScene(scene), m_pCaps(caps), m_TuningPrefix(tuningPrefix), m_pTuning(tuning), m_Name(name)
{
    InitFromScene(quality);
    RegisterTuningValues();
}

GrassSurfaceValues& GrassController::OwnSurfaceValues(const GeomObject* surface)
{
    GrassSurfaceValues& values = m_OwnSurfaceValues.Of(surface->GetName(), m_Name);
    if (!values.IsBound()) {
        StartOwnSurfaceValues(values);
        values.MakesItsOwnValues();
        values.Bind(*m_pTuning);
    }
    return values;
}

GrassSampleValues& GrassController::OwnSampleValues(const GeomObject* surface, const GeomObject* sample)
{
    GrassSampleValues& values = m_OwnSampleValues.Of(surface->GetName(), sample->GetName(), m_Name);
    if (!values.IsBound()) {
        values.MakesItsOwnValues();
        values.Bind(*m_pTuning);
    }
    return values;
}

GrassLayerValues& GrassController::OwnLayerValues(int quality, const std::string& pair, bool planting)
{
    GrassLayerValues& values = m_OwnLayerValues.Of(std::to_string(quality), pair, m_Name);
    if (!values.IsBound()) {
        // The first to ask makes what is missing, as a lookup by name would: later askers find the values there.
        const LayerStartValues& start = planting ? kPlantingDefaults : kQualityDefaults;
        values.grassPerCell.StartAt(start.grassPerCell);
        values.minHeight.StartAt(start.minHeight);
        values.totalScale.StartAt(start.totalScale);
        values.maxScaleDelta.StartAt(start.maxScaleDelta);
        values.softGrass.StartAt(start.softGrass);
        values.MakesItsOwnValues();
        values.Bind(*m_pTuning);
    }
    return values;
}

void GrassController::InitFromScene(int quality)
{
    m_nQuality = quality;
    // Without a tree there is nothing to read: the scene application's controller plants through PlantPair.
    if (!m_pScene || !m_pTuning) return;
    GrassScanSteps steps;
    steps.shown = [this](GeomObject* surface) { return OwnSurfaceValues(surface).showSurface.IsOn(); };
    steps.grows
            = [this](GeomObject* surface, GeomObject* sample) { return OwnSampleValues(surface, sample).grows.IsOn(); };
    steps.plant
            = [this, quality](GeomObject* surface, GeomObject* sample, int sampleNumber, const std::string& heightMap) {
                  CreateQualityDefaults(PairName(surface, sampleNumber));
                  AddGrassFromTuning(surface, sample, sampleNumber, heightMap, quality);
              };
    steps.hideTakenSurfaces = true;
    ScanGrassScene(*m_pScene, m_Surfaces, m_Samples, steps);
}

GrassArea* GrassController::AddGrassFromTuning(
        GeomObject* surface, GeomObject* sample, int sampleNumber, const std::string& heightMapName, int quality)
{
    if (quality > kHighestQuality || !m_pTuning || !surface || !sample) return nullptr;
    return PlantPair(surface, sample, heightMapName, OwnSurfaceValues(surface),
            OwnLayerValues(quality, PairName(surface, sampleNumber), true));
}

void GrassController::CreateQualityDefaults(const std::string& pair)
{
    if (!m_pTuning) return;
    for (int q = 0; q <= kHighestQuality; ++q) OwnLayerValues(q, pair, false);
}

void GrassController::InterpolateQualityLevels(const std::string& pair)
{
    if (!m_pTuning) return;
    const GrassLayerValues& lowest = OwnLayerValues(0, pair, false);
    const float lowestCopies = lowest.grassPerCell.Get();
    const float highestCopies = OwnLayerValues(kHighestQuality, pair, false).grassPerCell.Get();
    for (int q = 1; q < kHighestQuality; ++q) {
        GrassLayerValues& level = OwnLayerValues(q, pair, false);
        level.grassPerCell.Set(lowestCopies + float(q) * (highestCopies - lowestCopies) * 0.25f);
        level.minHeight.Set(lowest.minHeight.Get());
        level.totalScale.Set(lowest.totalScale.Get());
        level.maxScaleDelta.Set(lowest.maxScaleDelta.Get());
        level.softGrass.Set(lowest.softGrass.IsOn());
    }
}

void GrassController::InterpolateAllQualityLevels()
{
    if (!m_pTuning) return;
    for (GeomObject* surface : m_Surfaces)
        for (size_t k = 0; k < m_Samples.size(); ++k)
            if (OwnSampleValues(surface, m_Samples[k]).grows.IsOn())
                InterpolateQualityLevels(PairName(surface, int(k + 1)));
}

void GrassController::RegisterTuningValues()
{
    if (!m_pTuning) return;
    TuningControl& tuning = *m_pTuning;
    BindSwayWaves(
            tuning, m_Name, [this](float x, float y, float z) { SetWaveDistort(x, y, z); },
            [this](D3DXVECTOR4 SwayWaves::*field, const D3DXVECTOR4& value) { SetWaveVector(field, value); });
    if (m_TuningPrefix.empty()) m_TuningPrefix = m_Name + "Ambient";
    for (const char* channel : kAmbientChannels) tuning.GetValue(m_TuningPrefix + channel, 0.25f);
    tuning.BindValue3(m_TuningPrefix + ".R", m_TuningPrefix + ".G", m_TuningPrefix + ".B",
            [this](float r, float g, float b) { SetCustomAmbient(D3DXVECTOR4(r, g, b, 1.0f)); });
    tuning.GetValue(m_Name + ".MaxDrawDistance", 1000.0f);
    tuning.BindValue(m_Name + ".MaxDrawDistance", [this](float value) { SetMaxDrawDistance(value); });
    void (GrassController::*const switches[3])(bool) = {&GrassController::SetUseFrustumCulling,
            &GrassController::SetUseProjectionShadows, &GrassController::SetUseDoublePassRendering};
    for (int i = 0; i < 3; ++i) {
        const std::string name = m_Name + kSwitchNames[i];
        tuning.GetValue(name, 0.0f);
        const auto setter = switches[i];
        tuning.BindValue(
                name, [this, setter](float value) { (this->*setter)(TuningControl::CSwitch::IsOnValue(value)); });
    }
}

std::vector<std::string> GrassController::BoundNames() const
{
    std::vector<std::string> names = SwayWaveNames(m_Name);
    for (const char* channel : kAmbientChannels) names.push_back(m_TuningPrefix + channel);
    names.push_back(m_Name + ".MaxDrawDistance");
    for (const char* name : kSwitchNames) names.push_back(m_Name + name);
    return names;
}

void GrassController::Regenerate(int quality)
{
    // Areas point into the cached grids: they go first.
    m_Areas.clear();
    m_SurfaceCache.clear();
    InitFromScene(quality);
    if (!m_pTuning) return;
    for (const std::string& name : SwayWaveNames(m_Name)) m_pTuning->Notify(name);
    m_pTuning->Notify(m_Name + ".MaxDrawDistance");
    for (const char* name : kSwitchNames) m_pTuning->Notify(m_Name + name);
    for (const char* channel : kAmbientChannels) m_pTuning->Notify(m_TuningPrefix + channel);
}
