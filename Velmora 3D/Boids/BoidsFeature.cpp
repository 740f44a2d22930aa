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
#include "Utils/TuningControl/TuningControl.h"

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
    auto value = [&context](const std::string& name) { return *context.tuning.GetValuePtr(name); };
    m_pBoids->SetAreaPosition(
            value("Boids.AreaPosition.x"), value("Boids.AreaPosition.y"), value("Boids.AreaPosition.z"));
    m_pBoids->SetAreaDimension(
            value("Boids.AreaDimension.x"), value("Boids.AreaDimension.y"), value("Boids.AreaDimension.z"));

    // Every level's count is read, so the console lists all five.
    int counts[kBoidsQualityLevels] = {};
    for (int level = 0; level < kBoidsQualityLevels; ++level)
        counts[level] = ClampedCount(value(FormatString("Boids.NumBoids_%i", level + 1)), 0, kMaxBoids);
    // The stored quality as it stands (its integer, else 0), not the one scene loading held to 0..4: a stored
    // quality outside the five levels selects no count and flies no bats.
    const int quality = context.storedGraphicsQuality;
    const int count = quality >= 0 && quality < kBoidsQualityLevels ? counts[quality] : 0;

    GeomObject* bat = units->GetGeomObject(kBatTemplate);
    const float lowest = std::max(0.0f, value("Boids.WingWaveSpeed.Min"));
    const float max = value("Boids.WingWaveSpeed.Max");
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
    auto value = [&context](const std::string& name) { return *context.tuning.GetValuePtr(name); };
    Boids& flock = *m_pBoids;
    flock.SetUsageSmoothedUpdate(value("Boids.SetUsageSmoothedUpdate") > 0.0f);
    flock.SetMaxUpdateDelta(value("Boids.MaxUpdateDelta"));
    flock.SetMaxUpdates(ClampedCount(value("Boids.MaxUpdates"), 1, kMaxBoidsUpdates));
    flock.SetCenterOfMassFactorAll(value("Boids.SetToAll.CenterOfMassFactor"));
    // The flock-speed weight has no rule in our flocking to drive; the value is read so the console lists it.
    value("Boids.SetToAll.FlockSpeedFactor");
    flock.SetCollisionFactorAll(value("Boids.SetToAll.CollisionFactor"));
    flock.SetCollisionCheckRadiusAll(value("Boids.SetToAll.CollisionCheckRadius"));
    flock.SetAreaDimensionsFactorAll(value("Boids.SetToAll.AreaDimensionsFactor"));
    flock.SetFlockDirectionFactorAll(value("Boids.SetToAll.FlockDirectionFactor"));
    flock.SetFlockDirectionCheckRadiusAll(value("Boids.SetToAll.FlockDirectionCheckRadius"));
    flock.SetZAxisMovementFactorAll(value("Boids.SetToAll.ZAxizMovementFactor"));
    flock.SetObstacleCheckDistanceAll(value("Boids.SetToAll.ObstacleCheckDistance"));
    flock.SetObstacleCorrectionFactorAll(value("Boids.SetToAll.ObstacleCorrectionFactor"));
    flock.SetSpeedAll(value("Boids.SetToAll.Speed"));
    flock.SetScaleAll(value("Boids.SetToAll.Scale"));
    flock.SetAreaPosition(value("Boids.AreaPosition.x"), value("Boids.AreaPosition.y"), value("Boids.AreaPosition.z"));
    flock.SetAreaDimension(
            value("Boids.AreaDimension.x"), value("Boids.AreaDimension.y"), value("Boids.AreaDimension.z"));
    flock.SetNoiseScaleAll(value("Boids.Noise.Scale.x"), value("Boids.Noise.Scale.y"), value("Boids.Noise.Scale.z"));
    flock.SetNoiseFrequencyAll(
            value("Boids.Noise.Frequency.x"), value("Boids.Noise.Frequency.y"), value("Boids.Noise.Frequency.z"));
    flock.EnableNoiseAll(true);
}

void BoidsFeature::UpdateBoids(const WoodlandContext& context)
{
    if (!m_bBoidsEnabled || !m_pBoids) return;
    TuningControl& tuning = context.tuning;
    m_pBoids->SetCollisionCheckRadiusAll(*tuning.GetValuePtr("Boids.SetToAll.CollisionCheckRadius"));
    m_pBoids->UpdateSmoothed();
    if (*tuning.GetValuePtr("Boids.RenderAreaBoundingBox") > 0.0f) m_pBoids->DrawDebug();
    if (*tuning.GetValuePtr("Boids.DrawObstacles") > 0.0f) m_pBoids->DrawObstacles();
}
