// The grass controller's own set-up under a name of its own: the scene scan
// for surfaces and tufts, one area per enabled pair at a quality level from
// the tuning tree (defaults created where missing), the five quality levels,
// and the drawing values bound to the setters.
#include "Grass/GrassController.h"

#include "Woodland/SwayWaves.h"
#include "Grass/GrassArea.h"
#include "Grass/GrassAreaDesc.h"
#include "Scene/GeomObject.h"
#include "Scene/Surface.h"
#include "Scene/Scene.h"
#include "Utils/FormatString.h"
#include "Utils/Storage/MainStorage.h"
#include "Utils/TuningControl/TuningControlClass.h"

namespace {

const float kQualityDefaults[] = {1.0f, 10.0f, 100.0f, 10.0f, 0.0f};

} // namespace

std::vector<GeomObject*> GrassController::FindNumberedObjects(Scene* scene, const char* format)
{
    std::vector<GeomObject*> objects;
    for (int i = 1; scene; ++i) {
        GeomObject* object = scene->GetGeomObject(FormatString(format, i));
        if (!object) break;
        objects.push_back(object);
    }
    return objects;
}

std::string GrassController::HeightMapName(int surfaceNumber, int sampleNumber)
{
    const std::string own = FormatString("Grass_Surface%02i_%02i.jpg", surfaceNumber, sampleNumber);
    Storage::CMainStorage* storage = Storage::GetMainStorage();
    if (Storage::IStorageFile* file = storage->OpenFile(own.c_str())) {
        storage->CloseFile(file);
        return own;
    }
    return FormatString("Grass_Surface%02i_01.jpg", surfaceNumber);
}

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

void GrassController::InitFromScene(int quality)
{
    m_nQuality = quality;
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
        m_Samples = FindNumberedObjects(m_pScene, "Grass_Sample%02i");
        for (GeomObject* sample : m_Samples) m_pScene->RemoveObject(sample);
    }
    for (size_t s = 0; s < m_Surfaces.size(); ++s) {
        GeomObject* surface = m_Surfaces[s];
        for (size_t k = 0; k < m_Samples.size(); ++k) {
            GeomObject* sample = m_Samples[k];
            if (!(TuningValue(generation + surface->GetName() + "." + sample->GetName(), 0.0f) > 0.5f)) continue;
            CreateQualityDefaults(surface->GetName() + FormatString("_%02i", int(k + 1)));
            AddGrassFromTuning(surface, sample, int(k + 1), HeightMapName(int(s + 1), int(k + 1)), quality);
        }
    }
}

GrassArea* GrassController::AddGrassFromTuning(
        GeomObject* surface, GeomObject* sample, int sampleNumber, const std::string& heightMapName, int quality)
{
    if (quality > 4 || !surface || !sample) return nullptr;
    const std::string subdivisions = m_Name + ".Generation." + surface->GetName() + ".Subdivisions";
    const std::string pair = FormatString((m_Name + ".Generation.Quality%i.").c_str(), quality) + surface->GetName()
            + FormatString("_%02i", sampleNumber);
    const float heightSubAreas = TuningValue(subdivisions + ".HeightSubAreas", 3.0f);
    const float widthSubAreas = TuningValue(subdivisions + ".WidthSubAreas", 3.0f);
    const float heightCells = TuningValue(subdivisions + ".HeightCells", 10.0f);
    const float widthCells = TuningValue(subdivisions + ".WidthCells", 10.0f);
    const float grassPerCell = TuningValue(pair + ".GrassPerCell", 3.0f);
    const float minHeight = TuningValue(pair + ".MinHeight", 30.0f);
    const float totalScale = TuningValue(pair + ".TotalScale", 100.0f);
    const float maxScaleDelta = TuningValue(pair + ".MaxScaleDelta", 20.0f);
    const float softGrass = TuningValue(pair + ".UseSoftGrass", 0.0f);
    GrassArea* area = AddGrass(GrassAreaDesc(sample, surface, heightMapName, int(widthCells), int(heightCells),
            grassPerCell, int(widthSubAreas), int(heightSubAreas), int(minHeight), totalScale / 100.0f,
            maxScaleDelta / 100.0f));
    if (area) area->SetSoftGrass(softGrass > 0.5f);
    return area;
}

void GrassController::CreateQualityDefaults(const std::string& pair)
{
    for (int q = 0; q <= 4; ++q)
        for (int i = 0; i < 5; ++i)
            TuningValue(FormatString((m_Name + ".Generation.Quality%i.").c_str(), q) + pair + kQualitySuffixes[i],
                    kQualityDefaults[i]);
}

void GrassController::InterpolateQualityLevels(const std::string& pair)
{
    if (!m_pTuning) return;
    auto key = [&](int q, const char* suffix) {
        return FormatString((m_Name + ".Generation.Quality%i.").c_str(), q) + pair + suffix;
    };
    const float g0 = TuningValue(key(0, ".GrassPerCell"), 1.0f);
    const float g4 = TuningValue(key(4, ".GrassPerCell"), 1.0f);
    for (int q = 1; q <= 3; ++q) {
        *m_pTuning->GetValuePtr(key(q, ".GrassPerCell")) = g0 + float(q) * (g4 - g0) * 0.25f;
        for (int i = 1; i < 5; ++i)
            *m_pTuning->GetValuePtr(key(q, kQualitySuffixes[i])) = *m_pTuning->GetValuePtr(key(0, kQualitySuffixes[i]));
    }
}

void GrassController::InterpolateAllQualityLevels()
{
    for (GeomObject* surface : m_Surfaces)
        for (size_t k = 0; k < m_Samples.size(); ++k)
            if (TuningValue(m_Name + ".Generation." + surface->GetName() + "." + m_Samples[k]->GetName(), 0.0f) > 0.5f)
                InterpolateQualityLevels(surface->GetName() + FormatString("_%02i", int(k + 1)));
}

void GrassController::RegisterTuningValues()
{
    if (!m_pTuning) return;
    TuningControl& tuning = *m_pTuning;
    const std::string& n = m_Name;
    tuning.GetValue(n + ".WaveDistort.X", 1.0f);
    tuning.GetValue(n + ".WaveDistort.Y", 1.0f);
    tuning.GetValue(n + ".WaveDistort.Z", 1.0f);
    tuning.BindValue3(n + ".WaveDistort.X", n + ".WaveDistort.Y", n + ".WaveDistort.Z",
            [this](float x, float y, float z) { SetWaveDistort(x, y, z); });
    for (const SwayWaveVector& v : kSwayWaveVectors) {
        const std::string base = n + v.name;
        tuning.GetValue(base + ".X", v.defaults.x);
        tuning.GetValue(base + ".Y", v.defaults.y);
        tuning.GetValue(base + ".Z", v.defaults.z);
        tuning.GetValue(base + ".W", v.defaults.w);
        const auto field = v.field;
        tuning.BindValue4(base + ".X", base + ".Y", base + ".Z", base + ".W",
                [this, field](float x, float y, float z, float w) { SetWaveVector(field, D3DXVECTOR4(x, y, z, w)); });
    }
    if (m_TuningPrefix.empty()) m_TuningPrefix = n + "Ambient";
    tuning.GetValue(m_TuningPrefix + ".R", 0.25f);
    tuning.GetValue(m_TuningPrefix + ".G", 0.25f);
    tuning.GetValue(m_TuningPrefix + ".B", 0.25f);
    tuning.BindValue3(m_TuningPrefix + ".R", m_TuningPrefix + ".G", m_TuningPrefix + ".B",
            [this](float r, float g, float b) { SetCustomAmbient(D3DXVECTOR4(r, g, b, 1.0f)); });
    tuning.GetValue(n + ".MaxDrawDistance", 1000.0f);
    tuning.BindValue(n + ".MaxDrawDistance", [this](float value) { SetMaxDrawDistance(value); });
    tuning.GetValue(n + ".UseFrustumCulling", 0.0f);
    tuning.BindValue(n + ".UseFrustumCulling", [this](float value) { SetUseFrustumCulling(value); });
    tuning.GetValue(n + ".UseProjectionShadows", 0.0f);
    tuning.BindValue(n + ".UseProjectionShadows", [this](float value) { SetUseProjectionShadows(value); });
    tuning.GetValue(n + ".UseDoublePassRendering", 0.0f);
    tuning.BindValue(n + ".UseDoublePassRendering", [this](float value) { SetUseDoublePassRendering(value); });
}

void GrassController::Regenerate(int quality)
{
    m_Areas.clear();
    m_SurfaceCache.clear();
    InitFromScene(quality);
    if (!m_pTuning) return;
    const std::string& n = m_Name;
    for (const char* key : {".WaveDistort.X", ".WaveDistort.Y", ".WaveDistort.Z"}) m_pTuning->Notify(n + key);
    for (const SwayWaveVector& v : kSwayWaveVectors)
        for (const char* component : {".X", ".Y", ".Z", ".W"}) m_pTuning->Notify(n + v.name + component);
    for (const char* key :
            {".MaxDrawDistance", ".UseFrustumCulling", ".UseProjectionShadows", ".UseDoublePassRendering"})
        m_pTuning->Notify(n + key);
    for (const char* key : {".R", ".G", ".B"}) m_pTuning->Notify(m_TuningPrefix + key);
}
