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
    m_Values.Bind(context.tuning);
    const SunRaysValues& values = m_Values;
    m_SunRays->SetLifeTime(values.lifeMin.Get(), values.lifeMax.Get());
    m_SunRays->SetShowTime(values.showMin.Get(), values.showMax.Get());
    m_SunRays->SetHideTime(values.hideMin.Get(), values.hideMax.Get());
    m_SunRays->SetNumSimultaneousRays(values.fewestRays.GetInt(), values.mostRays.GetInt());
    m_SunRays->SetChangeNumRaysTime(values.changeRaysSeconds.Get());
    m_SunRays->SetStartDisappearAngle(values.startDisappearAngle.Get());
    m_SunRays->SetDisappearAngle(values.disappearAngle.Get());
    m_SunRays->RegisterTuningValues(&context.tuning);
    m_SunRay->RegisterTuningValues(&context.tuning);
}

void SunRaysFeature::RenderRays(const WoodlandContext& context)
{
    m_SunRays->Update();
    m_SunRays->Render();
    m_SunRay->Update(static_cast<float>(context.clock.GetFrameTime()));
    m_SunRay->Render();
}
