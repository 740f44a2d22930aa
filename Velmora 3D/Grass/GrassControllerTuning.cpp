// The grass controller's own set-up under a name of its own: the scene scan for surfaces and tufts, one area per
// enabled pair at a quality level from the tuning tree (defaults made where missing), the five quality levels, and
// the drawing values bound to the setters.
// Not run by the player: see "What the player never runs" in the design notes.
#include "Grass/GrassController.h"

#include "Grass/GrassArea.h"
#include "Scene/GeomObject.h"
#include "Scene/Scene.h"
#include "Scene/Surface.h"
#include "Utils/TuningControl/TuningControl.h"
#include "Woodland/SwayWaves.h"

namespace {

constexpr int kHighestQuality = 4;

// A pair's five generation values at one quality, in the order they are read, with what CreateQualityDefaults makes
// and what AddGrassFromTuning makes when one is still missing.
struct QualityValue {
    const char* suffix;
    float qualityDefault;
    float plantingDefault;
};
const QualityValue kQualityValues[5] = {{".GrassPerCell", 1.0f, 3.0f}, {".MinHeight", 10.0f, 30.0f},
        {".TotalScale", 100.0f, 100.0f}, {".MaxScaleDelta", 10.0f, 20.0f}, {".UseSoftGrass", 0.0f, 0.0f}};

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

float GrassController::TuningValue(const std::string& key, float defaultValue)
{
    return m_pTuning ? *m_pTuning->GetValue(key, defaultValue) : defaultValue;
}

std::string GrassController::QualityKey(int quality, const std::string& pair, const char* suffix) const
{
    return m_Name + ".Generation.Quality" + std::to_string(quality) + "." + pair + suffix;
}

void GrassController::InitFromScene(int quality)
{
    m_nQuality = quality;
    // Without a tree there is nothing to read: the scene application's controller plants through PlantPair.
    if (!m_pScene || !m_pTuning) return;
    const std::string generation = m_Name + ".Generation.";
    if (m_Surfaces.empty()) {
        m_Surfaces = FindNumberedObjects(m_pScene, "Grass_Surface%02i");
        for (GeomObject* surface : m_Surfaces) {
            if (TuningValue(generation + surface->GetName() + ".ShowSurface", 0.0f) >= 0.5f) continue;
            m_pScene->RemoveObject(surface);
            surface->SetVisible(false, true);
        }
    }
    if (m_Samples.empty()) {
        // The tufts are models for the copies and never drawn themselves.
        m_Samples = FindNumberedObjects(m_pScene, "Grass_Sample%02i");
        for (GeomObject* sample : m_Samples) m_pScene->RemoveObject(sample);
    }
    for (size_t s = 0; s < m_Surfaces.size(); ++s) {
        GeomObject* surface = m_Surfaces[s];
        for (size_t k = 0; k < m_Samples.size(); ++k) {
            GeomObject* sample = m_Samples[k];
            if (!(TuningValue(generation + surface->GetName() + "." + sample->GetName(), 0.0f) > 0.5f)) continue;
            const int sampleNumber = int(k + 1);
            CreateQualityDefaults(PairName(surface, sampleNumber));
            AddGrassFromTuning(surface, sample, sampleNumber, HeightMapName(int(s + 1), sampleNumber), quality);
        }
    }
}

GrassArea* GrassController::AddGrassFromTuning(
        GeomObject* surface, GeomObject* sample, int sampleNumber, const std::string& heightMapName, int quality)
{
    if (quality > kHighestQuality || !m_pTuning || !surface || !sample) return nullptr;
    const std::string subdivisions = m_Name + ".Generation." + surface->GetName() + ".Subdivisions";
    const std::string pair = PairName(surface, sampleNumber);
    float layer[5];
    for (int i = 0; i < 5; ++i)
        layer[i] = TuningValue(QualityKey(quality, pair, kQualityValues[i].suffix), kQualityValues[i].plantingDefault);
    PairValues values;
    values.heightSubAreas = TuningValue(subdivisions + ".HeightSubAreas", 3.0f);
    values.widthSubAreas = TuningValue(subdivisions + ".WidthSubAreas", 3.0f);
    values.heightCells = TuningValue(subdivisions + ".HeightCells", 10.0f);
    values.widthCells = TuningValue(subdivisions + ".WidthCells", 10.0f);
    values.grassPerCell = layer[0];
    values.minHeight = layer[1];
    values.totalScalePercent = layer[2];
    values.maxScaleDeltaPercent = layer[3];
    values.softGrass = layer[4] > 0.5f;
    return PlantPair(surface, sample, heightMapName, values);
}

void GrassController::CreateQualityDefaults(const std::string& pair)
{
    for (int q = 0; q <= kHighestQuality; ++q)
        for (const QualityValue& value : kQualityValues)
            TuningValue(QualityKey(q, pair, value.suffix), value.qualityDefault);
}

void GrassController::InterpolateQualityLevels(const std::string& pair)
{
    if (!m_pTuning) return;
    const float lowest = TuningValue(QualityKey(0, pair, ".GrassPerCell"), 1.0f);
    const float highest = TuningValue(QualityKey(kHighestQuality, pair, ".GrassPerCell"), 1.0f);
    for (int q = 1; q < kHighestQuality; ++q) {
        *m_pTuning->GetValuePtr(QualityKey(q, pair, ".GrassPerCell")) = lowest + float(q) * (highest - lowest) * 0.25f;
        for (int i = 1; i < 5; ++i)
            *m_pTuning->GetValuePtr(QualityKey(q, pair, kQualityValues[i].suffix))
                    = *m_pTuning->GetValuePtr(QualityKey(0, pair, kQualityValues[i].suffix));
    }
}

void GrassController::InterpolateAllQualityLevels()
{
    if (!m_pTuning) return;
    const std::string generation = m_Name + ".Generation.";
    for (GeomObject* surface : m_Surfaces)
        for (size_t k = 0; k < m_Samples.size(); ++k)
            if (TuningValue(generation + surface->GetName() + "." + m_Samples[k]->GetName(), 0.0f) > 0.5f)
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
