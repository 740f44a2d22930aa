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
#include "Utils/PlayerDataFiles.h"
#include "Woodland/FogValues.h"

#include <array>

namespace {

using PlayerDataFiles::kLeavesGroupsFile;

// What a group whose wave values are all 0 gets (a group the groups file beside the player names and the values file
// lacks).
void SetWaveDefaults(LeavesGroupValues& values)
{
    values.waveDistort.Set({1.0f, 1.0f, 1.0f});
    values.waveDirX.Set({-0.004f, 0.021f, 0.025f, 0.048f});
    values.waveDirY.Set({0.044f, -0.119f, 0.015f, -0.052f});
    values.waveSpeed.Set({1.0f, 1.0f, 1.0f, 1.0f});
    values.lightingWaveScale.Set({0.0f, 0.0f, 0.0f, 0.0f});
    values.lightingScaleBias.Set({0.2f, 0.7f, 0.2f, 0.0f});
    values.waveFrequency.Set(0.02f);
    values.windChangeFrequency.Set(1.0f);
    values.windMaxScale.Set(0.5f);
    values.windMinScale.Set(0.1f);
}

bool AllZero(const LeavesGroupValues& values)
{
    for (const TuningControl::CVector<4>* vector : {&values.waveDirX, &values.waveDirY, &values.waveSpeed,
                 &values.lightingWaveScale, &values.lightingScaleBias})
        for (float component : vector->Get())
            if (component != 0.0f) return false;
    for (float component : values.waveDistort.Get())
        if (component != 0.0f) return false;
    for (const TuningControl::CNumber* number :
            {&values.waveFrequency, &values.windChangeFrequency, &values.windMaxScale, &values.windMinScale})
        if (number->Get() != 0.0f) return false;
    return true;
}

D3DXVECTOR4 Vector4(const TuningControl::CVector<4>& v)
{
    return D3DXVECTOR4(v[0], v[1], v[2], v[3]);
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
    m_pLeafController->AddLeavesOfGroups(m_LeavesGroups);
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
        for (GeomObject* object : group.objects)
            SetupLeavesTuning(context, m_pLeafController, object->GetName(), group.name);
    // An edit may have mended what made a program fail: the next frame tries it again.
    m_pLeafController->RetryFailedShaders();
}

void LeavesFeature::SetupLeavesTuning(const WoodlandContext& context, LeafController* controller,
        const std::string& objectName, const std::string& group)
{
    Leaves* leaves = controller ? controller->FindLeaves(objectName) : nullptr;
    if (!leaves) return;
    LeavesGroupValues& values = m_GroupValues.For(context.tuning, group);
    if (AllZero(values)) SetWaveDefaults(values);
    const std::array<float, 3> distort = values.waveDistort.Get();
    leaves->SetWaveDistort(distort[0], distort[1], distort[2]);
    leaves->SetWaveDirX(Vector4(values.waveDirX));
    leaves->SetWaveDirY(Vector4(values.waveDirY));
    leaves->SetWaveSpeed(Vector4(values.waveSpeed));
    leaves->SetLightingWaveScale(Vector4(values.lightingWaveScale));
    leaves->SetLightingScaleBias(Vector4(values.lightingScaleBias));
    leaves->SetWaveFrequency(values.waveFrequency.Get());
    leaves->SetWindChangeFrequency(values.windChangeFrequency.Get());
    leaves->SetWindMaxScale(values.windMaxScale.Get());
    leaves->SetWindMinScale(values.windMinScale.Get());
}

void LeavesFeature::RenderLeaves(const WoodlandContext& context)
{
    if (!m_pLeafController) return;
    // Read on the first frame and kept for the run, as the grass's fog is: a later edit of a "Fog" value changes the
    // scene's fog, not the leaves'.
    if (!m_bLeavesFogRead) {
        const FogValues& fog = context.fog;
        m_LeavesFog.mode = FogModeFromValue(fog.mode.Get());
        m_LeavesFog.rangeFog = false;
        m_LeavesFog.density = fog.leavesDensity.Get();
        m_LeavesFog.start = fog.linearStart.Get();
        m_LeavesFog.end = fog.linearEnd.Get();
        m_LeavesFog.color = RoundedColor(fog.color.R(), fog.color.G(), fog.color.B());
        m_bLeavesFogRead = true;
    }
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

// Not run by the player: see "What the player never runs" in the design notes.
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
            // A values file without it starts the reference where the first material has it.
            m_TreeLeavesValues.alphaRef.StartAt(float(material->GetAlphaRef()));
            m_TreeLeavesValues.Bind(context.tuning);
            m_TreeLeavesValues.alphaRef.Bind([material](float value) {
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
