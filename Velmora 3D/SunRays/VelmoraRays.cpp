// The sun-ray set-up and frame: the light shafts (at the higher qualities), the fading ray billboards and the ray fan
// round the sun, their "Rays." timing and count values, and their additive draw after the glow.
#include "App/VelmoraApp.h"
#include "SunRays/SunRay.h"
#include "SunRays/SunRays.h"

#include "Scene/Material/Material.h"
#include "Scene/GeomObject.h"
#include "Scene/Scene.h"
#include "Utils/NumericUtils.h"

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

void CVelmoraApp::InitRays()
{
    if (!m_pMainScene) return;
    for (int index = 0; index < m_pMainScene->GetMaterialCount(); ++index) {
        Material* material = m_pMainScene->GetMaterialByIndex(index);
        if (material && std::regex_match(material->GetName(), std::regex(kRayMaterialPattern)))
            material->SetEffectPattern(kRayEffectPattern);
    }
    if (m_bSunRaysEnabled) {
        m_SunRays->Create(m_pMainScene, kStaticRayPattern);
    } else {
        // Below quality 3 the shafts leave the scene: no longer drawn nor found by name, still in the tree.
        for (GeomObject* object : m_pMainScene->GetGeomObjectsMatching(kStaticRayPattern))
            m_pMainScene->RemoveObject(object);
    }
    m_SunRays->CreateFadingRays(m_pMainScene, kFadingRayPattern);
    m_SunRays->SetScene(m_pMainScene);
    m_SunRay->CreateRayMeshes(m_pMainScene);
    ApplyRaysSettings();
}

void CVelmoraApp::ApplyRaysSettings()
{
    TuningControl& tuning = m_TuningControl;
    const float lifeMin = *tuning.GetValue("Rays.LifeTime.Min", 14.0f);
    const float lifeMax = *tuning.GetValue("Rays.LifeTime.Max", 20.0f);
    m_SunRays->SetLifeTime(lifeMin, lifeMax);
    const float showMin = *tuning.GetValue("Rays.ShowTime.Min", 4.0f);
    const float showMax = *tuning.GetValue("Rays.ShowTime.Max", 7.0f);
    m_SunRays->SetShowTime(showMin, showMax);
    const float hideMin = *tuning.GetValue("Rays.HideTime.Min", 4.0f);
    const float hideMax = *tuning.GetValue("Rays.HideTime.Max", 7.0f);
    m_SunRays->SetHideTime(hideMin, hideMax);
    const int most = TruncatedInt(*tuning.GetValue("Rays.NumSimultaneousRays.Max", 9.0f));
    const int fewest = TruncatedInt(*tuning.GetValue("Rays.NumSimultaneousRays.Min", 5.0f));
    m_SunRays->SetNumSimultaneousRays(fewest, most);
    m_SunRays->SetChangeNumRaysTime(*tuning.GetValue("Rays.ChangeNumRaysTime", 35.0f));
    m_SunRays->SetStartDisappearAngle(*tuning.GetValue("Rays.StardDisappearAngle", 30.0f));
    m_SunRays->SetDisappearAngle(*tuning.GetValue("Rays.DisappearAngle", 15.0f));
    m_SunRays->RegisterTuningValues(&tuning);
    m_SunRay->RegisterTuningValues(&tuning);
}

void CVelmoraApp::RenderRays()
{
    m_SunRays->Update();
    m_SunRays->Render();
    m_SunRay->Update(static_cast<float>(m_LocalTimer.GetFrameTime()));
    m_SunRay->Render();
}
