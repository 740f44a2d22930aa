// The woodland's steps as tables: what LoadScene sets up and in which order (and so what goes, in reverse, after the
// last frame), what a console edit of a declared tuning value re-runs, and what a frame does; and the application's
// members that name the features' steps, each handing its step to the feature's object through RunFeatureStep. Every
// row names a member of the application. Adding a feature is its folder, its members and its rows here.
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
#include <utility>

namespace {

// The feature a step of its object belongs to, and whether the step takes the context first.
template <class Member> struct FeatureOfStep;
template <class Feature, class Result, class... Arguments>
struct FeatureOfStep<Result (Feature::*)(const WoodlandContext&, Arguments...)> {
    using Type = Feature;
    static constexpr bool kTakesContext = true;
};
template <class Feature, class Result, class... Arguments> struct FeatureOfStep<Result (Feature::*)(Arguments...)> {
    using Type = Feature;
    static constexpr bool kTakesContext = false;
};

} // namespace

template <auto featureMember, class... Arguments> void CVelmoraApp::RunFeatureStep(Arguments&&... arguments)
{
    using Step = FeatureOfStep<decltype(featureMember)>;
    if (m_pFeatureStepsRun) m_pFeatureStepsRun->push_back(__PRETTY_FUNCTION__);
    auto& feature = m_Features.Get<typename Step::Type>();
    if constexpr (Step::kTakesContext)
        (feature.*featureMember)(Context(), std::forward<Arguments>(arguments)...);
    else
        (feature.*featureMember)(std::forward<Arguments>(arguments)...);
}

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

void CVelmoraApp::InitCameras()
{
    RunFeatureStep<&CamerasFeature::InitCameras>();
}

void CVelmoraApp::ApplyCameraSettings()
{
    RunFeatureStep<&CamerasFeature::ApplyCameraSettings>();
}

void CVelmoraApp::UpdateCamera()
{
    RunFeatureStep<&CamerasFeature::UpdateCamera>();
}

void CVelmoraApp::ApplyAspectFovScale(Camera* camera)
{
    RunFeatureStep<&CamerasFeature::ApplyAspectFovScale>(camera);
}

void CVelmoraApp::InitGrass()
{
    RunFeatureStep<&GrassFeature::InitGrass>();
}

void CVelmoraApp::ApplyGrassRenderSettings()
{
    RunFeatureStep<&GrassFeature::ApplyGrassRenderSettings>();
}

void CVelmoraApp::RenderGrass()
{
    RunFeatureStep<&GrassFeature::RenderGrass>();
}

void CVelmoraApp::RecreateGrass()
{
    RunFeatureStep<&GrassFeature::RecreateGrass>();
}

void CVelmoraApp::DeleteGrass()
{
    RunFeatureStep<&GrassFeature::DeleteGrass>();
}

void CVelmoraApp::ReleaseGrass()
{
    RunFeatureStep<&GrassFeature::ReleaseGrass>();
}

// Not run by the player: see "What the player never runs" in the design notes.
void CVelmoraApp::RegisterGrassQualityKeys(const std::string& layerName)
{
    RunFeatureStep<&GrassFeature::RegisterGrassQualityKeys>(layerName);
}

// Not run by the player: see "What the player never runs" in the design notes.
void CVelmoraApp::CreateGrassLayer(
        GeomObject* surface, GeomObject* sample, int sampleIndex, const std::string& heightMap, int quality)
{
    RunFeatureStep<&GrassFeature::CreateGrassLayer>(surface, sample, sampleIndex, heightMap, quality);
}

void CVelmoraApp::InitLeaves()
{
    RunFeatureStep<&LeavesFeature::InitLeaves>();
}

void CVelmoraApp::LinkLeavesSettings()
{
    RunFeatureStep<&LeavesFeature::LinkLeavesSettings>();
}

void CVelmoraApp::SetupLeavesTuning(LeafController* controller, const std::string& objectName, const std::string& group)
{
    RunFeatureStep<&LeavesFeature::SetupLeavesTuning>(controller, objectName, group);
}

void CVelmoraApp::RenderLeaves()
{
    RunFeatureStep<&LeavesFeature::RenderLeaves>();
}

void CVelmoraApp::ReleaseLeaves()
{
    RunFeatureStep<&LeavesFeature::ReleaseLeaves>();
}

// Not run by the player: see "What the player never runs" in the design notes.
void CVelmoraApp::SetupTreeLeaves()
{
    RunFeatureStep<&LeavesFeature::SetupTreeLeaves>();
}

void CVelmoraApp::InitRays()
{
    RunFeatureStep<&SunRaysFeature::InitRays>();
}

void CVelmoraApp::ApplyRaysSettings()
{
    RunFeatureStep<&SunRaysFeature::ApplyRaysSettings>();
}

void CVelmoraApp::RenderRays()
{
    RunFeatureStep<&SunRaysFeature::RenderRays>();
}

void CVelmoraApp::InitBoids()
{
    RunFeatureStep<&BoidsFeature::InitBoids>();
}

void CVelmoraApp::ApplyBoidsSettings()
{
    RunFeatureStep<&BoidsFeature::ApplyBoidsSettings>();
}

void CVelmoraApp::UpdateBoids()
{
    RunFeatureStep<&BoidsFeature::UpdateBoids>();
}

void CVelmoraApp::InitLeafFall()
{
    RunFeatureStep<&LeafFallFeature::InitLeafFall>();
}

void CVelmoraApp::ApplyLeafFallSettings()
{
    RunFeatureStep<&LeafFallFeature::ApplyLeafFallSettings>();
}

void CVelmoraApp::ApplyLeafFallValues(LeafFall& fall, const std::string& prefix)
{
    // The prefix is the fall's name with the dot its keys go on after.
    const bool dotted = !prefix.empty() && prefix.back() == '.';
    using Step = void (LeafFallFeature::*)(const WoodlandContext&, LeafFall&, const std::string&);
    RunFeatureStep<static_cast<Step>(&LeafFallFeature::ApplyLeafFallValues)>(
            fall, dotted ? prefix.substr(0, prefix.size() - 1) : prefix);
}

void CVelmoraApp::UpdateLeafFall()
{
    RunFeatureStep<&LeafFallFeature::UpdateLeafFall>();
}

void CVelmoraApp::InitBirdCalls()
{
    RunFeatureStep<&BirdCallsFeature::InitBirdCalls>();
}

void CVelmoraApp::ApplySoundSettings()
{
    RunFeatureStep<&BirdCallsFeature::ApplySoundSettings>();
}

void CVelmoraApp::UpdateBirdCalls()
{
    RunFeatureStep<&BirdCallsFeature::UpdateBirdCalls>();
}

const std::vector<CVelmoraApp::SetupStep> CVelmoraApp::kSetupSteps = {
        {"Cameras", &CVelmoraApp::InitCameras, nullptr, nullptr, "InitCameras"},
        {"ZFill", &CVelmoraApp::InitZFill, nullptr, nullptr, "InitZFill"},
        {"Lights", &CVelmoraApp::LinkLightSettings, nullptr, nullptr, "LinkLightSettings"},
        {"FrameValues", &CVelmoraApp::BindFrameValues, nullptr, nullptr, nullptr},
        {"Boids", &CVelmoraApp::InitBoids, nullptr, &CVelmoraApp::ReleaseBatObjects, "Init boids"},
        // The glow goes before the leaves and grass, which register with it.
        {"Glow", &CVelmoraApp::InitGlow, &CVelmoraApp::m_bGlowEnabled, &CVelmoraApp::ReleaseGlow, "InitGlow"},
        {"Grass", &CVelmoraApp::InitGrass, nullptr, &CVelmoraApp::ReleaseGrass, "Init grass"},
        {"Leaves", &CVelmoraApp::InitLeaves, nullptr, &CVelmoraApp::ReleaseLeaves, "Init leaves"},
        // Once everything above has made its device objects: the first frame then draws without stalls.
        {"WarmUp", &CVelmoraApp::WarmUpRender, nullptr, nullptr, nullptr},
        {"RotationObjects", &CVelmoraApp::InitRotationObjects, nullptr, nullptr, nullptr},
        {"AmbientControl", &CVelmoraApp::InitAmbientControl, nullptr, nullptr, "InitAmbientControl"},
        {"FogObjects", &CVelmoraApp::InitFogObjects, nullptr, nullptr, "Init fog objects"},
        // The shell's sound hook: its own sounds, then the bird calls' object, then the music.
        {"BirdCalls", &CVelmoraApp::InitSounds, nullptr, nullptr, "Init sounds"},
        {"SunRays", &CVelmoraApp::InitRays, nullptr, nullptr, nullptr},
        {"LeafFall", &CVelmoraApp::InitLeafFall, nullptr, nullptr, "Init leaf fall"},
};

const std::vector<CVelmoraApp::ApplyStep> CVelmoraApp::kApplySteps = {
        {&TuningControl::Declarations<CameraSwitcherValues>, &CVelmoraApp::ApplyCameraSettings},
        // Also bound to the rocking itself.
        {&TuningControl::Declarations<CameraRockingValues>, &CVelmoraApp::ApplyCameraSettings},
        {&TuningControl::Declarations<CameraAspectValues>, &CVelmoraApp::ApplyCameraSettings},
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
        {&TuningControl::Declarations<LeavesGroupValues>, &CVelmoraApp::LinkLeavesSettings},
        {&TuningControl::Declarations<GrassRenderValues>, &CVelmoraApp::ApplyGrassRenderSettings},
        {&TuningControl::Declarations<GrassGenerationValues>, &CVelmoraApp::RecreateGrass},
        {&TuningControl::Declarations<GrassSurfaceValues>, &CVelmoraApp::RecreateGrass},
        {&TuningControl::Declarations<GrassSampleValues>, &CVelmoraApp::RecreateGrass},
        {&TuningControl::Declarations<GrassLayerValues>, &CVelmoraApp::RecreateGrass},
        // An edit of any fog value re-runs the grass's and the leaves' own fog; the device fog is read every frame.
        {&TuningControl::Declarations<FogValues>, &CVelmoraApp::ApplyGrassRenderSettings},
        {&TuningControl::Declarations<FogValues>, &CVelmoraApp::LinkLeavesSettings},
        {&TuningControl::Declarations<DeviceFogValues>, &CVelmoraApp::ApplyGrassRenderSettings},
        {&TuningControl::Declarations<DeviceFogValues>, &CVelmoraApp::LinkLeavesSettings},
        {&TuningControl::Declarations<RotationObjectValues>, &CVelmoraApp::ApplyRotationSpeeds},
        {&TuningControl::Declarations<BoidsValues>, &CVelmoraApp::ApplyBoidsSettings},
        {&TuningControl::Declarations<SunRaysValues>, &CVelmoraApp::ApplyRaysSettings},
        {&TuningControl::Declarations<StaticRaysValues>, &CVelmoraApp::ApplyRaysSettings},
        {&TuningControl::Declarations<StaticRayValues>, &CVelmoraApp::ApplyRaysSettings},
        {&TuningControl::Declarations<SunRayFanValues>, &CVelmoraApp::ApplyRaysSettings},
        // Both falls, "LeafFall" and "LeafFallNear"; the noise is bound to every leaf as well.
        {&TuningControl::Declarations<LeafFallValues>, &CVelmoraApp::ApplyLeafFallSettings},
        {&TuningControl::Declarations<LeafFallNoiseValues>, &CVelmoraApp::ApplyLeafFallSettings},
        {&TuningControl::Declarations<AmbientSoundValues>, &CVelmoraApp::ApplySoundSettings},
        {&TuningControl::Declarations<BirdCallValues>, &CVelmoraApp::ApplySoundSettings},
        {&TuningControl::Declarations<RepeatingCallValues>, &CVelmoraApp::ApplySoundSettings},
};

const std::vector<CVelmoraApp::FrameStep> CVelmoraApp::kFrameSteps = {
        {L"UpdateCamera", nullptr, &CVelmoraApp::UpdateCamera, nullptr},
        {L"ActivateCamera", nullptr, &CVelmoraApp::ActivateCamera, nullptr},
        {L"ApplyFogValues", nullptr, &CVelmoraApp::RunWithPrefix<&CVelmoraApp::ApplyFogValues, kFogTuningPrefix>,
                nullptr},
        {L"UpdateBoids", nullptr, &CVelmoraApp::UpdateBoids, nullptr},
        {L"UpdateLeafFall", nullptr, &CVelmoraApp::UpdateLeafFall, nullptr},
        {L"UpdateScenes", nullptr, &CVelmoraApp::UpdateScenes, nullptr},
        // The benchmark's counting layer tells the passes apart by these names.
        {L"RenderLeaves", L"leaves", &CVelmoraApp::RenderLeaves, nullptr},
        {L"RenderGrass", L"grass", &CVelmoraApp::RenderGrass, nullptr},
        {L"RenderGlow", nullptr, &CVelmoraApp::RenderGlow, &CVelmoraApp::m_bGlowEnabled},
        {L"RenderRays", L"sun rays", &CVelmoraApp::RenderRays, nullptr},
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
        const CPassMarker stepMarker(step.name, VELMORA_BENCH_STEP_COLOUR);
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
