// Camera set-up: every camera's field of view corrected for the display's aspect ratio, the viewpoints handed to the
// camera switcher, and the noise rocking of "MainCamera01"; and the camera step of every frame.
#include "Cameras/CamerasFeature.h"

#include "Woodland/WoodlandContext.h"

#include "Scene/Camera.h"
#include "Scene/GeomObject.h"
#include "Scene/Scene.h"
#include "Utils/FormatString.h"
#include "Utils/Log.h"
#include "Utils/NumericUtils.h"
#include "Utils/SettingsContract.h"

#include <algorithm>
#include <cstdlib>

namespace {

struct AspectEntry {
    float aspect;
    int monitorSetting; // the "MonitorAspectRatio" value that names this entry
    const char* name;
};

// Narrowest first: the first entry at least as wide as the display wins.
const AspectEntry kAspectEntries[] = {
        {1.25f, 0, "5_4"},
        {4.0f / 3.0f, 1, "4_3"},
        {1.6f, 3, "16_10"},
        {16.0f / 9.0f, 2, "16_9"},
};

constexpr float kAspectTolerance = 1.1920929e-7f;

float RandomOffset()
{
    return RandomFraction() * 20.0f - 10.0f;
}

} // namespace

void CamerasFeature::InitCameras(const WoodlandContext& context)
{
    Scene* scene = context.mainScene;
    TuningControl& tuning = context.tuning;
    CameraSwitcher& switcher = m_CameraSwitcher;
    CNoiseTranslation* translationNoise = &m_CameraTranslationNoise;
    CNoiseRotation* rotationNoise = &m_CameraRotationNoise;
    for (Object* object : scene->GetObjectsMatching(".*")) {
        if (object->GetType() != Object::CameraType) continue;
        Camera* camera = static_cast<Camera*>(object);
        ApplyAspectFovScale(context, camera);
        camera->SetAspectRatio(context.aspectRatio);
    }

    // Groups are read until the first group without its first viewpoint; a group ends at its first gap.
    for (int group = 1, index = 1;;) {
        Camera* camera = scene->GetCamera(FormatString("Camera%02i_%02i", group, index));
        Object* target = scene->GetObject(FormatString("Camera_dummy%02i_%02i", group, index), Object::Any);
        if (camera && target) {
            switcher.AddCamera(camera, target);
            ++index;
        } else if (index == 1) {
            break;
        } else {
            ++group;
            index = 1;
        }
    }
    Camera* mainCamera = scene->GetCamera("MainCamera01");
    switcher.SetCamera(mainCamera);
    if (!mainCamera) LogPrintf(&MainLog, "Warning: the scene has no camera \"MainCamera01\"; the view stays still\n");
    if (switcher.GetViewpointCount() == 0)
        LogPrintf(&MainLog, "Warning: the scene has no complete viewpoint; the camera stays where it is\n");

    // The dialog's slider gives 0 to 100; a hand-edited registry value could shake the view without bound.
    const float rocking = float(std::clamp(GetSetting(context.settings, Setting::CameraRockingPercentage), 0, 100)) / 100.0f;
    m_RockingValues.Bind(tuning);
    m_PlaneValues.Bind(tuning);
    // The rockings outlive these bindings (see the header).
    m_RockingValues.translationStrength.Bind([translationNoise, rocking](float x, float y, float z) {
        translationNoise->SetStrength(x * rocking, y * rocking, z * rocking);
    });
    m_RockingValues.translationFrequency.Bind(
            [translationNoise](float x, float y, float z) { translationNoise->SetFrequency(x, y, z); });
    m_RockingValues.rotationStrength.Bind([rotationNoise, rocking](float x, float y, float z) {
        rotationNoise->SetStrength(x * rocking, y * rocking, z * rocking);
    });
    m_RockingValues.rotationFrequency.Bind(
            [rotationNoise](float x, float y, float z) { rotationNoise->SetFrequency(x, y, z); });

    // Separate draws, so that the two rockings start at unrelated places of the noise.
    const float tx = RandomOffset(), ty = RandomOffset(), tz = RandomOffset();
    translationNoise->SetStartOffset(tx, ty, tz);
    const float rx = RandomOffset(), ry = RandomOffset(), rz = RandomOffset();
    rotationNoise->SetStartOffset(rx, ry, rz);

    if (mainCamera) {
        mainCamera->SetAspectRatio(context.aspectRatio);
        ApplyAspectFovScale(context, mainCamera);
        mainCamera->AddModifier(rotationNoise);
        mainCamera->AddModifier(translationNoise);
    }
    switcher.Init(tuning);
}

void CamerasFeature::ApplyAspectFovScale(const WoodlandContext& context, Camera* camera)
{
    if (!camera) return;
    const float base = m_BaseFieldsOfView.emplace(camera->GetName(), camera->GetFOV()).first->second;
    for (const AspectEntry& entry : kAspectEntries) {
        if (!(entry.aspect + kAspectTolerance > context.aspectRatio)
                && GetSetting(context.settings, Setting::MonitorAspectRatio) != entry.monitorSetting)
            continue;
        camera->SetFOV(m_AspectValues.For(context.tuning, entry.name).fovScale.Get() * base);
        return;
    }
}

void CamerasFeature::ApplyCameraSettings(const WoodlandContext& context)
{
    m_CameraSwitcher.Init(context.tuning);
}

void CamerasFeature::UpdateCamera(const WoodlandContext& context)
{
    Scene* scene = context.mainScene;
    CameraSwitcher& switcher = m_CameraSwitcher;
    Camera* camera = switcher.GetCamera();
    if (!camera) return;
    scene->SetActiveCamera(camera);
    const float farPlane = m_PlaneValues.farPlane.Get();
    const float nearPlane = m_PlaneValues.nearPlane.Get();
    // Planes that make no projection (a values file without them reads 0) leave the camera's own.
    if (nearPlane > 0.0f && farPlane > nearPlane) {
        camera->SetFarPlane(farPlane);
        camera->SetNearPlane(nearPlane);
    }
    switcher.Update(static_cast<float>(context.clock.GetFrameTime()));
    // The benchmark's glow view: from the first viewpoint straight at the glow object, so that the glow pass draws
    // the same rectangle in every frame.
    if (context.benchGlowAim) {
        if (const Camera* eye = scene->GetCamera(FormatString("Camera%02i_%02i", 1, 1))) {
            const D3DXVECTOR3 at = *eye->GetPosition();
            camera->SetPosition(at.x, at.y, at.z);
        }
        D3DXVECTOR3 low, high;
        context.benchGlowAim->GetWorldBoundsMin(&low, false);
        context.benchGlowAim->GetWorldBoundsMax(&high, false);
        camera->SetTargetPoint((low.x + high.x) / 2.0f, (low.y + high.y) / 2.0f, (low.z + high.z) / 2.0f);
    }
}
