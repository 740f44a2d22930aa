// The woodland's steps as tables: what LoadScene sets up and in which order (and so what goes, in reverse, after the
// last frame), what a console edit of a declared tuning value re-runs, and what a frame does. Adding a feature is its
// folder and its rows here.
#include "App/VelmoraApp.h"
#include "BirdCalls/BirdCallsFeature.h"
#include "Boids/BoidsFeature.h"
#include "Cameras/CamerasFeature.h"
#include "Grass/GrassFeature.h"
#include "LeafFall/LeafFallFeature.h"
#include "Leaves/LeavesFeature.h"
#include "SunRays/SunRaysFeature.h"
#include "Woodland/WoodlandContext.h"

#include "Graphics/PassMarker.h"
#include "Scene/Glow/GlowValues.h"
#include "Scene/LightTuningValues.h"
#include "Utils/Log.h"

#include <algorithm>
#include <optional>
#include <string>

namespace {

// The feature a step of its object belongs to.
template <class Member> struct FeatureOfStep;
template <class Feature> struct FeatureOfStep<void (Feature::*)(const WoodlandContext&)> {
    using Type = Feature;
};

} // namespace

template <auto featureMember> void CVelmoraApp::RunFeatureStep()
{
    using Feature = typename FeatureOfStep<decltype(featureMember)>::Type;
    if (m_pFeatureStepsRun) m_pFeatureStepsRun->push_back(__PRETTY_FUNCTION__);
    (m_Features.Get<Feature>().*featureMember)(Context());
}

// The shell's sound hooks (VelmoraMusic.cpp) run the bird calls' steps too.
template void CVelmoraApp::RunFeatureStep<&BirdCallsFeature::InitBirdCalls>();
template void CVelmoraApp::RunFeatureStep<&BirdCallsFeature::UpdateBirdCalls>();

WoodlandContext CVelmoraApp::Context()
{
    // Looked up the first time a step runs, the first set-up step.
    m_FogValues.Bind(m_TuningControl);
    return {m_pd3dDevice, m_d3dCaps, m_pMainScene, m_pUnitsScene, m_nGraphicsQuality, m_nStoredGraphicsQuality,
            m_fAspectRatio, m_Settings, m_TuningControl, m_FogValues, m_bGlowEnabled ? m_Glow.get() : nullptr,
            m_pBenchGlowAim, m_LocalTimer, m_bSoundsReady,
            [this](const char* name, bool positional, bool frequencyControl) {
                return LoadSound(name, positional, frequencyControl);
            }};
}

const std::vector<CVelmoraApp::SetupStep> CVelmoraApp::kSetupSteps = {
        {"Cameras", &CVelmoraApp::RunFeatureStep<&CamerasFeature::InitCameras>, nullptr, nullptr, "InitCameras"},
        {"ZFill", &CVelmoraApp::InitZFill, nullptr, nullptr, "InitZFill"},
        {"Lights", &CVelmoraApp::LinkLightSettings, nullptr, nullptr, "LinkLightSettings"},
        {"FrameValues", &CVelmoraApp::BindFrameValues, nullptr, nullptr, nullptr},
        {"Boids", &CVelmoraApp::RunFeatureStep<&BoidsFeature::InitBoids>, nullptr, nullptr, "Init boids"},
        // The glow goes before the leaves and grass, which register with it.
        {"Glow", &CVelmoraApp::InitGlow, &CVelmoraApp::m_bGlowEnabled, &CVelmoraApp::ReleaseGlow, "InitGlow"},
        {"Grass", &CVelmoraApp::RunFeatureStep<&GrassFeature::InitGrass>, nullptr,
                &CVelmoraApp::RunFeatureStep<&GrassFeature::ReleaseGrass>, "Init grass"},
        {"Leaves", &CVelmoraApp::RunFeatureStep<&LeavesFeature::InitLeaves>, nullptr,
                &CVelmoraApp::RunFeatureStep<&LeavesFeature::ReleaseLeaves>, "Init leaves"},
        // Once everything above has made its device objects: the first frame then draws without stalls.
        {"WarmUp", &CVelmoraApp::WarmUpRender, nullptr, nullptr, nullptr},
        {"RotationObjects", &CVelmoraApp::InitRotationObjects, nullptr, nullptr, nullptr},
        {"AmbientControl", &CVelmoraApp::InitAmbientControl, nullptr, nullptr, "InitAmbientControl"},
        {"FogObjects", &CVelmoraApp::InitFogObjects, nullptr, nullptr, "Init fog objects"},
        // The shell's sound hook: its own sounds, then the bird calls' object, then the music.
        {"BirdCalls", &CVelmoraApp::InitSounds, nullptr, nullptr, "Init sounds"},
        {"SunRays", &CVelmoraApp::RunFeatureStep<&SunRaysFeature::InitRays>, nullptr, nullptr, nullptr},
        {"LeafFall", &CVelmoraApp::RunFeatureStep<&LeafFallFeature::InitLeafFall>, nullptr, nullptr, "Init leaf fall"},
};

const std::vector<CVelmoraApp::ApplyStep> CVelmoraApp::kApplySteps = {
        {&TuningControl::Declarations<CameraSwitcherValues>,
                &CVelmoraApp::RunFeatureStep<&CamerasFeature::ApplyCameraSettings>},
        // Also bound to the rocking itself.
        {&TuningControl::Declarations<CameraRockingValues>,
                &CVelmoraApp::RunFeatureStep<&CamerasFeature::ApplyCameraSettings>},
        {&TuningControl::Declarations<CameraAspectValues>,
                &CVelmoraApp::RunFeatureStep<&CamerasFeature::ApplyCameraSettings>},
        // Read by the camera step of every frame.
        {&TuningControl::Declarations<ControlledCameraValues>, nullptr},
        {&TuningControl::Declarations<LightColorValues>, &CVelmoraApp::LinkLightSettings},
        // Bound by the main scene itself, its lights' values.
        {&TuningControl::Declarations<LightTuningValues>, nullptr},
        // Bound by BindFrameValues.
        {&TuningControl::Declarations<FrameValues>, nullptr},
        // Bound by the glow itself; its sizes are taken once, when it is made.
        {&TuningControl::Declarations<GlowValues>, nullptr},
        {&TuningControl::Declarations<GlowSizeValues>, nullptr},
        {&TuningControl::Declarations<LeavesGroupValues>,
                &CVelmoraApp::RunFeatureStep<&LeavesFeature::LinkLeavesSettings>},
        {&TuningControl::Declarations<GrassRenderValues>,
                &CVelmoraApp::RunFeatureStep<&GrassFeature::ApplyGrassRenderSettings>},
        {&TuningControl::Declarations<GrassGenerationValues>,
                &CVelmoraApp::RunFeatureStep<&GrassFeature::RecreateGrass>},
        {&TuningControl::Declarations<GrassSurfaceValues>, &CVelmoraApp::RunFeatureStep<&GrassFeature::RecreateGrass>},
        {&TuningControl::Declarations<GrassSampleValues>, &CVelmoraApp::RunFeatureStep<&GrassFeature::RecreateGrass>},
        {&TuningControl::Declarations<GrassLayerValues>, &CVelmoraApp::RunFeatureStep<&GrassFeature::RecreateGrass>},
        // An edit of any fog value re-runs the grass's and the leaves' own fog; the device fog is read every frame.
        {&TuningControl::Declarations<FogValues>,
                &CVelmoraApp::RunFeatureStep<&GrassFeature::ApplyGrassRenderSettings>},
        {&TuningControl::Declarations<FogValues>, &CVelmoraApp::RunFeatureStep<&LeavesFeature::LinkLeavesSettings>},
        {&TuningControl::Declarations<DeviceFogValues>,
                &CVelmoraApp::RunFeatureStep<&GrassFeature::ApplyGrassRenderSettings>},
        {&TuningControl::Declarations<DeviceFogValues>,
                &CVelmoraApp::RunFeatureStep<&LeavesFeature::LinkLeavesSettings>},
        {&TuningControl::Declarations<RotationObjectValues>, &CVelmoraApp::ApplyRotationSpeeds},
        {&TuningControl::Declarations<BoidsValues>, &CVelmoraApp::RunFeatureStep<&BoidsFeature::ApplyBoidsSettings>},
        {&TuningControl::Declarations<SunRaysValues>, &CVelmoraApp::RunFeatureStep<&SunRaysFeature::ApplyRaysSettings>},
        {&TuningControl::Declarations<StaticRaysValues>,
                &CVelmoraApp::RunFeatureStep<&SunRaysFeature::ApplyRaysSettings>},
        {&TuningControl::Declarations<StaticRayValues>,
                &CVelmoraApp::RunFeatureStep<&SunRaysFeature::ApplyRaysSettings>},
        {&TuningControl::Declarations<SunRayFanValues>,
                &CVelmoraApp::RunFeatureStep<&SunRaysFeature::ApplyRaysSettings>},
        // Both falls, "LeafFall" and "LeafFallNear"; the noise is bound to every leaf as well.
        {&TuningControl::Declarations<LeafFallValues>,
                &CVelmoraApp::RunFeatureStep<&LeafFallFeature::ApplyLeafFallSettings>},
        {&TuningControl::Declarations<LeafFallNoiseValues>,
                &CVelmoraApp::RunFeatureStep<&LeafFallFeature::ApplyLeafFallSettings>},
        {&TuningControl::Declarations<AmbientSoundValues>,
                &CVelmoraApp::RunFeatureStep<&BirdCallsFeature::ApplySoundSettings>},
        {&TuningControl::Declarations<BirdCallValues>,
                &CVelmoraApp::RunFeatureStep<&BirdCallsFeature::ApplySoundSettings>},
        {&TuningControl::Declarations<RepeatingCallValues>,
                &CVelmoraApp::RunFeatureStep<&BirdCallsFeature::ApplySoundSettings>},
};

const std::vector<CVelmoraApp::FrameStep> CVelmoraApp::kFrameSteps = {
        {nullptr, &CVelmoraApp::RunFeatureStep<&CamerasFeature::UpdateCamera>, nullptr},
        {nullptr, &CVelmoraApp::ActivateCamera, nullptr},
        {nullptr, &CVelmoraApp::RunWithPrefix<&CVelmoraApp::ApplyFogValues, kFogTuningPrefix>, nullptr},
        {nullptr, &CVelmoraApp::RunFeatureStep<&BoidsFeature::UpdateBoids>, nullptr},
        {nullptr, &CVelmoraApp::RunFeatureStep<&LeafFallFeature::UpdateLeafFall>, nullptr},
        {nullptr, &CVelmoraApp::UpdateScenes, nullptr},
        // The benchmark's counting layer tells the passes apart by these names.
        {L"leaves", &CVelmoraApp::RunFeatureStep<&LeavesFeature::RenderLeaves>, nullptr},
        {L"grass", &CVelmoraApp::RunFeatureStep<&GrassFeature::RenderGrass>, nullptr},
        {nullptr, &CVelmoraApp::RenderGlow, &CVelmoraApp::m_bGlowEnabled},
        {L"sun rays", &CVelmoraApp::RunFeatureStep<&SunRaysFeature::RenderRays>, nullptr},
};

void CVelmoraApp::RunSetupSteps(const std::vector<Scene*>& scenes)
{
    for (const SetupStep& step : kSetupSteps) {
        if (step.gate && !(this->*step.gate)) continue;
        if (step.logLine) LogPrintf(&MainLog, "%s\n", step.logLine);
        if (const Step* member = std::get_if<Step>(&step.member))
            (this->**member)();
        else
            (this->*std::get<SceneStep>(step.member))(scenes);
    }
}

void CVelmoraApp::RunReleaseSteps()
{
    for (auto step = kSetupSteps.rbegin(); step != kSetupSteps.rend(); ++step)
        if (step->release) (this->*step->release)();
}

void CVelmoraApp::RunFrameSteps()
{
    for (const FrameStep& step : kFrameSteps) {
        if (step.gate && !(this->*step.gate)) continue;
        std::optional<CPassMarker> marker;
        if (step.pass) marker.emplace(step.pass);
        (this->*step.member)();
    }
}

void CVelmoraApp::OnValueChanged(const std::string& name, float& value)
{
    CScreensaverApp::OnValueChanged(name, value);
    // Several kinds of values may re-run one step (the grass's generation values): it runs once.
    std::vector<Step> ran;
    for (const ApplyStep& step : kApplySteps) {
        if (!step.member || !step.values().Declares(name)) continue;
        if (std::find(ran.begin(), ran.end(), step.member) != ran.end()) continue;
        ran.push_back(step.member);
        (this->*step.member)();
    }
}
