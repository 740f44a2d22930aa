// The leaf controller: leaves from named objects, their shared vertex programs, fog and back-to-front drawing, and the
// groups file with its tuning bindings under a prefix of its own.
#include "Leaves/LeafController.h"

#include "Graphics/ResourceManager.h"
#include "Scene/GeomObject.h"
#include "Scene/Scene.h"
#include "Utils/EngineUtils.h"
#include "Utils/Log.h"
#include "Utils/LogMessageBudget.h"
#include "Utils/SafeRelease.h"
#include "Utils/TuningControl/TuningControlClass.h"
#include "Woodland/SwayWaves.h"

#include <algorithm>

namespace {

// Named whole, by lighting (without, with) and fog family: every frame asks for its pairs, and a name built then
// would cost the heap.
const char* const kPlainFiles[2][3] = {
        {"LeavesNoLightingFogLinear.vsh", "LeavesNoLightingFogExp.vsh", "LeavesNoLightingFogExp2.vsh"},
        {"LeavesFogLinear.vsh", "LeavesFogExp.vsh", "LeavesFogExp2.vsh"}};
const char* const kProjShadowsFiles[3]
        = {"LeavesProjShadowsFogLinear.vsh", "LeavesProjShadowsFogExp.vsh", "LeavesProjShadowsFogExp2.vsh"};

int FamilyOf(D3DFOGMODE mode)
{
    if (mode == D3DFOG_EXP) return 1;
    if (mode == D3DFOG_EXP2) return 2;
    return 0;
}

} // namespace

LeafController::LeafController(Scene* scene) : m_pScene(scene) { }

// Not run by the player: see "What the player never runs" in the design notes.
LeafController::LeafController(
        TuningControl* tuning, const std::string& prefix, Scene* scene, const std::string& groupsFile)
    : m_pTuning(tuning), m_strPrefix(prefix), m_pScene(scene)
{
    LoadGroups(groupsFile);
    BindAllTuning();
}

LeafController::~LeafController()
{
    // The bindings point at leaves that go now.
    if (m_pTuning)
        for (const std::string& name : m_BoundNames) m_pTuning->UnbindPrefix(name);
    CResourceManager::Instance();
    for (Leaves* leaves : m_Leaves) delete leaves;
    m_Leaves.clear();
    // The programs are ours: they go with the controller, before the device.
    for (int family = 0; family < kFamilyCount; ++family) {
        SafeRelease(m_Plain[family].shader);
        SafeRelease(m_Plain[family].declaration);
        SafeRelease(m_ProjShadows[family].shader);
        SafeRelease(m_ProjShadows[family].declaration);
    }
}

Leaves* LeafController::AddLeaves(const std::string& objectName)
{
    GeomObject* object = m_pScene ? m_pScene->GetGeomObject(objectName) : nullptr;
    if (!object) {
        CLogMessageBudget::Log("Error while adding leaves. No object with name \"%s\"\n", objectName.c_str());
        return nullptr;
    }
    Leaves* leaves = new Leaves(this);
    if (!leaves->Init(m_pScene, object, m_Plain[kFamilyLinear].shader, m_Plain[kFamilyLinear].declaration)) {
        LogPrintf(&MainLog, "Error while adding leaves. Failed to init leaves based on object \"%s\"\n",
                objectName.c_str());
        delete leaves;
        return nullptr;
    }
    m_pScene->RemoveObject(object);
    m_Leaves.push_back(leaves);
    leaves->SetProjShadowsVertexShader(m_ProjShadows[kFamilyLinear].shader);
    leaves->SetProjShadowsVertexDeclaration(m_ProjShadows[kFamilyLinear].declaration);
    leaves->SetLighting(m_bLighting);
    leaves->SetMaterialEffect(m_bMaterialEffect);
    leaves->SetActivationPending();
    return leaves;
}

Leaves* LeafController::FindLeaves(const std::string& objectName) const
{
    for (Leaves* leaves : m_Leaves)
        if (leaves->GetName() == objectName) return leaves;
    return nullptr;
}

void LeafController::AddLeavesOfGroups(const std::vector<LeavesGroup>& groups)
{
    for (const LeavesGroup& group : groups)
        for (GeomObject* object : group.objects) AddLeaves(object->GetName());
}

// Not run by the player: see "What the player never runs" in the design notes.
void LeafController::LoadGroups(const std::string& fileName)
{
    std::vector<std::string> lines;
    ReadStringsFile(fileName, lines);
    if (!m_pScene) return;
    const std::vector<LeavesGroup> groups = ParseLeavesGroups(lines, fileName, *m_pScene, LeavesListing::EveryMatch);
    m_Groups.insert(m_Groups.end(), groups.begin(), groups.end());
    // An object listed again is gone from the scene by then: each such listing is said, after the first counted.
    const CLogMessageBudget messages("\"" + fileName + "\"");
    AddLeavesOfGroups(groups);
}

void LeafController::BindTuning(const std::string& group, const std::string& objectName)
{
    if (!FindLeaves(objectName) || !m_pTuning) return;
    TuningControl& tuning = *m_pTuning;
    // The callbacks find the leaves by name when they run: what they hold is this controller, which drops them.
    auto withLeaves = [this, objectName](const auto& set) {
        return [this, objectName, set](auto... values) {
            if (Leaves* leaves = FindLeaves(objectName)) set(*leaves, values...);
        };
    };
    const std::string p = m_strPrefix + "." + group;
    const std::pair<const char*, void (Leaves::*)(float)> scalars[4] = {{".WaveFrequency", &Leaves::SetWaveFrequency},
            {".Wind.ChangeFrequency", &Leaves::SetWindChangeFrequency}, {".Wind.MaxScale", &Leaves::SetWindMaxScale},
            {".Wind.MinScale", &Leaves::SetWindMinScale}};
    const float scalarDefaults[4] = {0.02f, 1.0f, 0.5f, 0.1f};
    for (int i = 0; i < 4; ++i) {
        const std::string name = p + scalars[i].first;
        tuning.GetValue(name, scalarDefaults[i]);
        const auto setter = scalars[i].second;
        tuning.BindValue(name, withLeaves([setter](Leaves& leaves, float value) { (leaves.*setter)(value); }));
        m_BoundNames.push_back(name);
    }
    BindSwayWaves(tuning, p,
            withLeaves([](Leaves& leaves, float x, float y, float z) { leaves.SetWaveDistort(x, y, z); }),
            withLeaves([](Leaves& leaves, D3DXVECTOR4 SwayWaves::*field, const D3DXVECTOR4& value) {
                leaves.SetWaveVector(field, value);
            }));
    for (const std::string& name : SwayWaveNames(p)) m_BoundNames.push_back(name);
    // The colour's fourth component stays opaque: the unlit program passes it on as the vertex alpha.
    const std::string ambient = "Ambient.Leaves." + group;
    for (const char* channel : {".R", ".G", ".B"}) tuning.GetValue(ambient + channel, 1.0f);
    tuning.BindValue3(ambient + ".R", ambient + ".G", ambient + ".B",
            withLeaves([](Leaves& leaves, float r, float g, float b) {
                leaves.SetCustomAmbient(D3DXVECTOR4(r, g, b, 1.0f));
            }));
    for (const char* channel : {".R", ".G", ".B"}) m_BoundNames.push_back(ambient + channel);
}

void LeafController::BindAllTuning()
{
    if (!m_pTuning) return;
    for (const LeavesGroup& group : m_Groups)
        for (GeomObject* object : group.objects) BindTuning(group.name, object->GetName());
}

bool LeafController::EnsurePair(ShaderPair& pair, const char* file, bool projectedShadows)
{
    if (pair.shader) return true;
    if (m_FailedShaders.count(file)) return false;
    const bool loaded = projectedShadows ? LoadLeavesProjShadowsShader(&pair.shader, &pair.declaration, file)
                                         : LoadLeavesShader(&pair.shader, &pair.declaration, file);
    if (!loaded) m_FailedShaders.insert(file);
    return loaded;
}

void LeafController::PrepareShaders(FogParameters fog)
{
    SetFog(fog);
    // A new fog mode may mend what failed under the old one (another file, another device state): try again.
    if (static_cast<int>(fog.mode) != m_nLastFogMode) m_FailedShaders.clear();
    m_nLastFogMode = static_cast<int>(fog.mode);
    const int family = FamilyOf(fog.mode);
    for (Leaves* leaves : m_Leaves) {
        if (leaves->GetMaterialEffect()) {
            GeomObject* object = leaves->GetObject();
            object->SetFogEnable(fog.mode != D3DFOG_NONE ? 1 : 0);
            object->SetFogDensity(fog.density);
            object->SetFogColor(fog.color);
            continue;
        }
        ShaderPair& plain = m_Plain[family];
        // The first object that needs the family decides, by its lighting, which program all of them share.
        EnsurePair(plain, kPlainFiles[leaves->GetLighting() ? 1 : 0][family], false);
        ShaderPair& shadows = m_ProjShadows[family];
        EnsurePair(shadows, kProjShadowsFiles[family], true);
        leaves->SetVertexShader(plain.shader);
        leaves->SetVertexDeclaration(plain.declaration);
        leaves->SetProjShadowsVertexShader(shadows.shader);
        leaves->SetProjShadowsVertexDeclaration(shadows.declaration);
    }
}

void LeafController::UpdateSortKeys()
{
    for (Leaves* leaves : m_Leaves) leaves->UpdateSortKey();
}

void LeafController::SortByDistance()
{
    std::sort(m_Leaves.begin(), m_Leaves.end(),
            [](const Leaves* a, const Leaves* b) { return a->GetDistance() < b->GetDistance(); });
}

void LeafController::Render()
{
    UpdateSortKeys();
    SortByDistance();
    for (Leaves* leaves : m_Leaves) leaves->Render();
    // Our programs stay bound only while the leaves draw: whatever comes next starts from the fixed-function path.
    if (!m_Leaves.empty()) CResourceManager::Instance()->SetVertexShader(nullptr);
}

void LeafController::SetWaveFrequency(float frequency)
{
    for (Leaves* leaves : m_Leaves) leaves->SetWaveFrequency(frequency);
}

void LeafController::SetLighting(bool lighting)
{
    m_bLighting = lighting;
    for (Leaves* leaves : m_Leaves) leaves->SetLighting(lighting);
}

void LeafController::SetMaterialEffect(bool materialEffect)
{
    m_bMaterialEffect = materialEffect;
    for (Leaves* leaves : m_Leaves) leaves->SetMaterialEffect(materialEffect);
}

IDirect3DVertexShader9* LeafController::GetShader(int family, bool projectedShadows) const
{
    if (family < 0 || family >= kFamilyCount) return nullptr;
    return projectedShadows ? m_ProjShadows[family].shader : m_Plain[family].shader;
}
