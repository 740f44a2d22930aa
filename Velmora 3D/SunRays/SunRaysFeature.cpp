// The sun-ray set-up and frame: the light shafts (at the higher qualities), the fading ray billboards and the ray fan
// round the sun, their "Rays." timing and count values, and their additive draw after the glow.
#include "SunRays/SunRaysFeature.h"
#include "SunRays/SunRay.h"
#include "SunRays/SunRays.h"
#include "Woodland/WoodlandContext.h"

#include "Scene/Material/Material.h"
#include "Scene/GeomObject.h"
#include "Scene/Scene.h"
#include "Utils/NumericUtils.h"
#include "Utils/Timer.h"
#include "Utils/TuningControl/TuningControl.h"

#include <cmath>
#include <limits>
#include <regex>

namespace {

const char kStaticRayPattern[] = "Ray\\d+";
const char kFadingRayPattern[] = "bb_Ray\\d+";
// Our ray materials are named "LightShaft_..."; they draw with the effect whose alpha follows the map's own alpha,
// the one the rays fade.
const char kRayMaterialPattern[] = "LightShaft_.*";
const char kRayEffectPattern[] = "LightShaft.*";

} // namespace

SunRaysFeature::SunRaysFeature() : m_SunRays(std::make_unique<SunRays>()), m_SunRay(std::make_unique<SunRay>()) { }

SunRaysFeature::~SunRaysFeature() = default;

void SunRaysFeature::InitRays(const WoodlandContext& context)
{
    m_bSunRaysEnabled = context.graphicsQuality >= 3;
    Scene* scene = context.mainScene;
    if (!scene) return;
    for (int index = 0; index < scene->GetMaterialCount(); ++index) {
        Material* material = scene->GetMaterialByIndex(index);
        if (material && std::regex_match(material->GetName(), std::regex(kRayMaterialPattern)))
            material->SetEffectPattern(kRayEffectPattern);
    }
    if (m_bSunRaysEnabled) {
        m_SunRays->Create(scene, kStaticRayPattern);
    } else {
        // Below quality 3 the shafts leave the scene: no longer drawn nor found by name, still in the tree.
        for (GeomObject* object : scene->GetGeomObjectsMatching(kStaticRayPattern)) scene->RemoveObject(object);
    }
    m_SunRays->CreateFadingRays(scene, kFadingRayPattern);
    m_SunRays->SetScene(scene);
    m_SunRay->CreateRayMeshes(scene);
    ApplyRaysSettings(context);
}

void SunRaysFeature::ApplyRaysSettings(const WoodlandContext& context)
{
    TuningControl& tuning = context.tuning;
    const float lifeMin = *tuning.GetValuePtr("Rays.LifeTime.Min");
    const float lifeMax = *tuning.GetValuePtr("Rays.LifeTime.Max");
    m_SunRays->SetLifeTime(lifeMin, lifeMax);
    const float showMin = *tuning.GetValuePtr("Rays.ShowTime.Min");
    const float showMax = *tuning.GetValuePtr("Rays.ShowTime.Max");
    m_SunRays->SetShowTime(showMin, showMax);
    const float hideMin = *tuning.GetValuePtr("Rays.HideTime.Min");
    const float hideMax = *tuning.GetValuePtr("Rays.HideTime.Max");
    m_SunRays->SetHideTime(hideMin, hideMax);
    const int most = TruncatedInt(*tuning.GetValuePtr("Rays.NumSimultaneousRays.Max"));
    const int fewest = TruncatedInt(*tuning.GetValuePtr("Rays.NumSimultaneousRays.Min"));
    m_SunRays->SetNumSimultaneousRays(fewest, most);
    m_SunRays->SetChangeNumRaysTime(*tuning.GetValuePtr("Rays.ChangeNumRaysTime"));
    m_SunRays->SetStartDisappearAngle(*tuning.GetValuePtr("Rays.StardDisappearAngle"));
    m_SunRays->SetDisappearAngle(*tuning.GetValuePtr("Rays.DisappearAngle"));
    m_SunRays->RegisterTuningValues(&tuning);
    m_SunRay->RegisterTuningValues(&tuning);
}

void SunRaysFeature::RenderRays(const WoodlandContext& context)
{
    m_SunRays->Update();
    m_SunRays->Render();
    m_SunRay->Update(static_cast<float>(context.clock.GetFrameTime()));
    m_SunRay->Render();
}
