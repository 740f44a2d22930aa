// The swaying leaves of the woodland: the groups file "Leaves.txt" beside the player names the foliage objects, each
// group's wave values under "Leaves.<group>." reach its leaves, and every frame the leaves are drawn with their fog
// after both scenes. The glow pass draws them too, as occluders, so foliage in front of the sun cuts its halo.
#include "Leaves/LeavesFeature.h"
#include "Leaves/LeavesGroups.h"
#include "Leaves/LeavesGroupsFile.h"
#include "Scene/Glow/Glow.h"

#include "Woodland/ColorChannels.h"
#include "Woodland/FogModeValue.h"
#include "Leaves/LeafController.h"
#include "Woodland/PlayerFolderMount.h"
#include "Woodland/WoodlandContext.h"

#include "Scene/Material/Material.h"
#include "Graphics/ResourceManager.h"
#include "Scene/Camera.h"
#include "Scene/GeomObject.h"
#include "Scene/Mesh.h"
#include "Scene/Scene.h"
#include "Utils/EngineUtils.h"
#include "Utils/TuningControl/TuningControl.h"

#include <array>

namespace {

const char kLeavesGroupsFile[] = "Leaves.txt";

// The 27 wave values of a group, in the order of their suffixes.
constexpr size_t kWaveValueCount = 27;
const std::array<const char*, kWaveValueCount> kWaveSuffixes = {".WaveDistort.X", ".WaveDistort.Y", ".WaveDistort.Z",
        ".WaveDirX.X", ".WaveDirX.Y", ".WaveDirX.Z", ".WaveDirX.W", ".WaveDirY.X", ".WaveDirY.Y", ".WaveDirY.Z",
        ".WaveDirY.W", ".WaveSpeed.X", ".WaveSpeed.Y", ".WaveSpeed.Z", ".WaveSpeed.W", ".LightingWaveScale.X",
        ".LightingWaveScale.Y", ".LightingWaveScale.Z", ".LightingWaveScale.W", ".LightingScaleBias.X",
        ".LightingScaleBias.Y", ".LightingScaleBias.Z", ".LightingScaleBias.W", ".WaveFrequency",
        ".Wind.ChangeFrequency", ".Wind.MaxScale", ".Wind.MinScale"};
// What a group whose values are all unset (0) gets.
const std::array<float, kWaveValueCount> kWaveDefaults
        = {1.0f, 1.0f, 1.0f, -0.004f, 0.021f, 0.025f, 0.048f, 0.044f, -0.119f, 0.015f, -0.052f, 1.0f, 1.0f, 1.0f, 1.0f,
                0.0f, 0.0f, 0.0f, 0.0f, 0.2f, 0.7f, 0.2f, 0.0f, 0.02f, 1.0f, 0.5f, 0.1f};

D3DXVECTOR4 Vector4(const std::array<float, kWaveValueCount>& v, size_t first)
{
    return D3DXVECTOR4(v[first], v[first + 1], v[first + 2], v[first + 3]);
}

// The groups file lies beside the player, not among its resources.
std::vector<std::string> ReadLeavesGroupsFile()
{
    const CPlayerFolderMount playerFolder;
    return ReadLeavesGroupsBeforeDeadline(kLeavesGroupsFile);
}

} // namespace

void LeavesFeature::InitLeaves(const WoodlandContext& context)
{
    if (!context.mainScene) return;
    m_pLeafController = new LeafController(context.mainScene);
    m_LeavesGroups = ParseLeavesGroups(ReadLeavesGroupsFile(), kLeavesGroupsFile, *context.mainScene);
    for (const LeavesGroup& group : m_LeavesGroups)
        for (GeomObject* object : group.objects) m_pLeafController->AddLeaves(object->GetName());
    LinkLeavesSettings(context);
    RegisterLeavesWithGlow(context);
}

void LeavesFeature::RegisterLeavesWithGlow(const WoodlandContext& context)
{
    // Drawn in the occluder pass, where nothing writes colour, the crowns only keep the sun's halo from shining
    // through them; drawn in the glow pass they would glow themselves.
    Glow* glow = context.glow;
    if (!m_pLeafController || !glow || !glow->IsCreated()) return;
    // The glow's list file made the still crowns occluders too ("Pine.*", "Birch.*"): the swaying ones take their
    // place, or each crown would be drawn twice in the pass.
    for (const LeavesGroup& group : m_LeavesGroups)
        for (GeomObject* object : group.objects) glow->RemoveOccluder(object);
    glow->AddOccluderPassCallback([this] {
        if (m_pLeafController) m_pLeafController->Render();
    });
}

void LeavesFeature::LinkLeavesSettings(const WoodlandContext& context)
{
    if (!m_pLeafController) return;
    for (const LeavesGroup& group : m_LeavesGroups)
        for (GeomObject* object : group.objects) SetupLeavesTuning(context, object->GetName(), group.name);

    TuningControl& tuning = context.tuning;
    m_LeavesFog.mode = FogModeFromValue(*tuning.GetValuePtr("Fog.Mode"));
    m_LeavesFog.rangeFog = false;
    m_LeavesFog.density = *tuning.GetValuePtr("Fog.LeavesDensity");
    m_LeavesFog.start = *tuning.GetValuePtr("Fog.LinearStart");
    m_LeavesFog.end = *tuning.GetValuePtr("Fog.LinearEnd");
    m_LeavesFog.color = RoundedColor(
            *tuning.GetValuePtr("Fog.Color.r"), *tuning.GetValuePtr("Fog.Color.g"), *tuning.GetValuePtr("Fog.Color.b"));
    // An edit may have mended what made a program fail: the next frame tries it again.
    m_pLeafController->RetryFailedShaders();
}

void LeavesFeature::SetupLeavesTuning(
        const WoodlandContext& context, const std::string& objectName, const std::string& group)
{
    Leaves* leaves = m_pLeafController ? m_pLeafController->FindLeaves(objectName) : nullptr;
    if (!leaves) return;
    const std::string prefix = "Leaves." + group;
    std::array<float*, kWaveValueCount> slots {};
    std::array<float, kWaveValueCount> v {};
    bool allZero = true;
    for (size_t i = 0; i < kWaveValueCount; ++i) {
        slots[i] = context.tuning.GetValuePtr(prefix + kWaveSuffixes[i]);
        v[i] = *slots[i];
        if (v[i] != 0.0f) allZero = false;
    }
    if (allZero) {
        for (size_t i = 0; i < kWaveValueCount; ++i) *slots[i] = kWaveDefaults[i];
        v = kWaveDefaults;
    }
    leaves->SetWaveDistort(v[0], v[1], v[2]);
    leaves->SetWaveDirX(Vector4(v, 3));
    leaves->SetWaveDirY(Vector4(v, 7));
    leaves->SetWaveSpeed(Vector4(v, 11));
    leaves->SetLightingWaveScale(Vector4(v, 15));
    leaves->SetLightingScaleBias(Vector4(v, 19));
    leaves->SetWaveFrequency(v[23]);
    leaves->SetWindChangeFrequency(v[24]);
    leaves->SetWindMaxScale(v[25]);
    leaves->SetWindMinScale(v[26]);
}

void LeavesFeature::RenderLeaves(const WoodlandContext&)
{
    if (!m_pLeafController) return;
    CResourceManager* cache = CResourceManager::Instance();
    cache->PushStates();
    cache->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    cache->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    cache->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    cache->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    m_pLeafController->PrepareShaders(m_LeavesFog);
    if (cache->GetRenderState(D3DRS_CLIPPLANEENABLE) != 0) cache->SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
    m_pLeafController->Render();
    cache->PopStates();
}

void LeavesFeature::SetupTreeLeaves(const WoodlandContext& context)
{
    Scene* scene = context.mainScene;
    if (!scene) return;
    Camera* camera = scene->GetActiveCamera();
    for (GeomObject* object : scene->GetGeomObjectsMatching("Tree_leaves.*")) {
        if (camera) {
            const D3DXVECTOR3 eye = *camera->GetPosition();
            for (unsigned i = 0; i < object->GetMeshCount(); ++i)
                object->GetMesh(i)->SortTrianglesByDistance(eye, object->GetWorldMatrix());
        }
        object->DisableAlphaBlend();
        for (unsigned i = 0; i < object->GetMeshCount(); ++i) {
            Material* material = object->GetMesh(i)->GetMaterial();
            if (!material) continue;
            context.tuning.GetValue("Leaves.AlphaRef", static_cast<float>(material->GetAlphaRef()));
            context.tuning.BindValue("Leaves.AlphaRef", [material](float value) {
                material->SetAlphaRef(static_cast<uint32_t>(value < 0.0f ? 0.0f : value));
            });
        }
    }
}

void LeavesFeature::ReleaseLeaves(const WoodlandContext&)
{
    delete m_pLeafController;
    m_pLeafController = nullptr;
    m_LeavesGroups.clear();
}
