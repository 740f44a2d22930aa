// The bat flock of the woodland: clones of the units scene's bat template, each with its own wing beat, flown by
// Boids over the area and with the steering weights of the "Boids." tuning values.
#include "Boids/BoidsFeature.h"

#include "Boids/Boids.h"
#include "Woodland/WoodlandContext.h"
#include "Scene/GeomObject.h"
#include "Scene/Scene.h"
#include "Utils/FormatString.h"
#include "Utils/Log.h"
#include "Utils/NumericUtils.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const char kBatTemplate[] = "Segir01";
constexpr int kBoidsQualityLevels = 5;
// The bounds the values file gives the bats per quality and the flock's steps per frame; a value beyond them (a
// hand-edited file) is held to them rather than cloning without end.
constexpr int kMaxBoids = 50;
constexpr int kMaxBoidsUpdates = 100;
// Each bat is a deep copy of the template's subtree, up to kMaxBoids times: a template from a hostile units scene
// could be tens of thousands of objects and meshes. Ours is one object of one 24-vertex mesh in five mesh frames.
constexpr size_t kMostTemplateObjects = 16;
constexpr size_t kMostTemplateVertices = 65536;
constexpr size_t kMostTemplateMeshFrames = 256;

// Why the template is too large to copy for every bat; empty when it is small enough. Counts stop at the bounds.
std::string TemplateTooLarge(GeomObject* bat)
{
    std::vector<Object*> open(1, bat);
    size_t objects = 0, vertices = 0, frames = 0;
    while (!open.empty()) {
        Object* object = open.back();
        open.pop_back();
        if (++objects > kMostTemplateObjects) return FormatString("more than %u objects", unsigned(kMostTemplateObjects));
        open.insert(open.end(), object->GetChildren().begin(), object->GetChildren().end());
        if (object->GetType() != Object::GeomObjectType) continue;
        const GeomObject* geom = static_cast<const GeomObject*>(object);
        vertices += geom->GetVertexCount();
        frames += geom->GetKeyFrameCount();
        if (vertices > kMostTemplateVertices)
            return FormatString("more than %u vertices", unsigned(kMostTemplateVertices));
        if (frames > kMostTemplateMeshFrames)
            return FormatString("more than %u mesh frames", unsigned(kMostTemplateMeshFrames));
    }
    return std::string();
}

} // namespace

void BoidsFeature::InitBoids(const WoodlandContext& context)
{
    Scene* units = context.unitsScene;
    m_pBoids = new Boids(units);
    m_Values.Bind(context.tuning);
    const BoidsValues& values = m_Values;
    m_pBoids->SetAreaPosition(values.areaPosition[0], values.areaPosition[1], values.areaPosition[2]);
    m_pBoids->SetAreaDimension(values.areaDimension[0], values.areaDimension[1], values.areaDimension[2]);

    // The stored quality as it stands (its integer, else 0), not the one scene loading held to 0..4: a stored
    // quality outside the five levels selects no count and flies no bats.
    const int quality = context.storedGraphicsQuality;
    const int count = quality >= 0 && quality < kBoidsQualityLevels
            ? ClampedCount(values.batCounts[quality].Get(), 0, kMaxBoids)
            : 0;

    GeomObject* bat = units->GetGeomObject(kBatTemplate);
    const float lowest = std::max(0.0f, values.wingBeatMin.Get());
    const float max = values.wingBeatMax.Get();
    const float highest = max < lowest ? lowest + 0.01f : max;

    const std::string tooLarge = bat ? TemplateTooLarge(bat) : std::string();
    if (!bat) {
        LogPrintf(&MainLog, "Error while generating boids. no bat instance with name Segir01.\n");
    } else if (!tooLarge.empty()) {
        LogPrintf(&MainLog, "Error while generating boids. the bat instance Segir01 holds %s; no bats made.\n",
                tooLarge.c_str());
        bat->SetVisible(false, true);
    } else {
        const uint32_t endMs = uint32_t(bat->GetFrameTime() * 1000.0f * 30.0f);
        for (int k = 0; k < count; ++k) {
            GeomObject* clone
                    = bat->Clone(FormatString("Segir%02i", k + 2), units, units->GetRoot(), true, true, true, true);
            if (!clone) continue;
            Boid* boid = m_pBoids->AddBoid(clone->GetName(), clone->GetName());
            if (!boid) continue;
            clone->StartMeshAnimation(0, endMs, 0, lowest + RandomFraction() * (highest - lowest), -1, false);
            // The second component is drawn first.
            const float b = 2.0f * RandomFraction() - 1.0f;
            const float a = 2.0f * RandomFraction() - 1.0f;
            boid->SetHeading(D3DXVECTOR3(a, b, 0.1f));
        }
        bat->SetVisible(false, true);
    }
    ApplyBoidsSettings(context);
    UpdateBoids(context);
}

void BoidsFeature::ApplyBoidsSettings(const WoodlandContext& context)
{
    if (!m_pBoids) return;
    m_Values.Bind(context.tuning);
    const BoidsValues& values = m_Values;
    Boids& flock = *m_pBoids;
    flock.SetUsageSmoothedUpdate(values.smoothedUpdate.IsOn());
    flock.SetMaxUpdateDelta(values.maxUpdateDelta.Get());
    flock.SetMaxUpdates(ClampedCount(values.maxUpdates.Get(), 1, kMaxBoidsUpdates));
    flock.SetCenterOfMassFactorAll(values.centerOfMassFactor.Get());
    flock.SetCollisionFactorAll(values.collisionFactor.Get());
    flock.SetCollisionCheckRadiusAll(values.collisionCheckRadius.Get());
    flock.SetAreaDimensionsFactorAll(values.areaDimensionsFactor.Get());
    flock.SetFlockDirectionFactorAll(values.flockDirectionFactor.Get());
    flock.SetFlockDirectionCheckRadiusAll(values.flockDirectionCheckRadius.Get());
    flock.SetZAxisMovementFactorAll(values.zAxisMovementFactor.Get());
    flock.SetObstacleCheckDistanceAll(values.obstacleCheckDistance.Get());
    flock.SetObstacleCorrectionFactorAll(values.obstacleCorrectionFactor.Get());
    flock.SetSpeedAll(values.speed.Get());
    flock.SetScaleAll(values.scale.Get());
    flock.SetAreaPosition(values.areaPosition[0], values.areaPosition[1], values.areaPosition[2]);
    flock.SetAreaDimension(values.areaDimension[0], values.areaDimension[1], values.areaDimension[2]);
    flock.SetNoiseScaleAll(values.noiseScale[0], values.noiseScale[1], values.noiseScale[2]);
    flock.SetNoiseFrequencyAll(values.noiseFrequency[0], values.noiseFrequency[1], values.noiseFrequency[2]);
    flock.EnableNoiseAll(true);
}

void BoidsFeature::UpdateBoids(const WoodlandContext&)
{
    if (!m_bBoidsEnabled || !m_pBoids) return;
    m_pBoids->SetCollisionCheckRadiusAll(m_Values.collisionCheckRadius.Get());
    m_pBoids->UpdateSmoothed();
    if (m_Values.drawArea.IsOn()) m_pBoids->DrawDebug();
    if (m_Values.drawObstacles.IsOn()) m_pBoids->DrawObstacles();
}
