// The leaf fall: its shapes and dummy from the scene, the pool of clones, the preset mix and the frame step that moves
// the awake leaves and wakes at most one more.
#include "LeafFall/LeafFall.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "Scene/GeomObject.h"
#include "Scene/Scene.h"
#include "Utils/FormatString.h"
#include "Utils/Log.h"
#include "Utils/NumericUtils.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr float kLongestStep = 0.125f;
constexpr float kMostSteps = 80.0f;

float Mix(float a, float b, float w)
{
    return w * a + (1.0f - w) * b;
}

} // namespace

LeafFall::LeafFall() = default;

LeafFall::~LeafFall()
{
    // The leaves' callbacks point into the leaves: none may outlive them.
    if (m_pNoiseValues && !m_Leaves.empty()) m_pNoiseValues->Unbind();
}

void LeafFall::SetLeafDummy(const std::string& objectName)
{
    m_pDummy = m_pScene ? m_pScene->GetObject(objectName, Object::Any) : nullptr;
    if (!m_pDummy)
        LogPrintf(&MainLog, "Error at LeafFall::SetLeafDummy, failed to get object '%s'\n", objectName.c_str());
}

void LeafFall::AddLeafInstance(const std::string& objectName)
{
    GeomObject* shape = m_pScene ? m_pScene->GetGeomObject(objectName) : nullptr;
    if (!shape) {
        LogPrintf(&MainLog, "Error at LeafFall::AddLeafInstance, failed to get object '%s'\n", objectName.c_str());
        return;
    }
    m_Templates.push_back(shape);
}

void LeafFall::SetTuning(TuningControl* tuning, const std::string& fall)
{
    m_pNoiseValues.reset();
    if (!tuning) return;
    m_pNoiseValues = std::make_unique<LeafFallNoiseValues>(fall);
    m_pNoiseValues->Bind(*tuning);
}

std::string LeafFall::FreeCloneSuffix(const GeomObject* shape) const
{
    const std::string number = FormatString("%d", int(m_Leaves.size()));
    std::string suffix = number;
    const std::map<std::string, Object*>& taken = m_pScene->GetObjects();
    for (int copy = 2; taken.count(shape->GetName() + suffix); ++copy)
        suffix = FormatString("%s_%d", number.c_str(), copy);
    return suffix;
}

void LeafFall::CreateLeaves()
{
    // Without a shape there is nothing to clone (and no shape to pick).
    if (m_Templates.empty() || !m_pScene) return;
    while (m_Leaves.size() < m_Max.nNumLeafs) {
        GeomObject* shape = m_Templates[size_t(std::rand()) % m_Templates.size()];
        GeomObject* clone = shape->Clone(FreeCloneSuffix(shape), m_pScene, nullptr, false, false, true, false);
        m_Leaves.emplace_back(new FallingLeaf(this, clone));
        if (m_pNoiseValues) m_Leaves.back()->RegisterTuning(*m_pNoiseValues);
    }
}

FallingLeaf* LeafFall::GetLeaf(int index) const
{
    if (index < 0 || index >= GetLeafCount()) return nullptr;
    return m_Leaves[size_t(index)].get();
}

int LeafFall::GetActiveLeafCount() const
{
    int active = 0;
    for (const auto& leaf : m_Leaves)
        if (leaf->IsActive()) ++active;
    return active;
}

void LeafFall::SetMaxNumLeafs(int n)
{
    m_Max.nNumLeafs = uint32_t(n > 0 ? n : 0);
    CreateLeaves();
}

void LeafFall::SetMinNumLeafs(int n)
{
    m_Min.nNumLeafs = n > 0 && uint32_t(n) <= m_Max.nNumLeafs ? uint32_t(n) : 0;
}

void LeafFall::SetMedNumLeafs(int n)
{
    const bool usable = n > 0 && uint32_t(n) <= m_Max.nNumLeafs && uint32_t(n) >= m_Min.nNumLeafs;
    m_Med.nNumLeafs = usable ? uint32_t(n) : m_Min.nNumLeafs;
}

void LeafFall::SetBaseFallDirection(float x, float y, float z)
{
    m_BaseFallDirection = D3DXVECTOR3(x, y, z);
    if (D3DXVec3Length(&m_BaseFallDirection) != 0.0f) D3DXVec3Normalize(&m_BaseFallDirection, &m_BaseFallDirection);
}

void LeafFall::ChangeIntensity()
{
    // 0 gives the Max preset, 1 the Med preset, 2 the Min preset, eased in between.
    const float u = RandomFraction() * 2.0f;
    const Preset* high;
    const Preset* low;
    float w;
    if (u > 1.0f) {
        w = float((1.0 + std::cos(kPi * double(u - 1.0f))) / 2.0);
        high = &m_Med;
        low = &m_Min;
    } else {
        w = float((1.0 + std::cos(kPi * double(2.0f - u))) / 2.0);
        high = &m_Max;
        low = &m_Med;
    }
    m_fCurMinInterval = Mix(high->fMinInterval, low->fMinInterval, w);
    m_fCurMaxInterval = Mix(high->fMaxInterval, low->fMaxInterval, w);
    m_fCurLeavesTime = Mix(high->fLeavesTime, low->fLeavesTime, w);
    m_nCurNumLeafs = int(float(high->nNumLeafs) * w + float(low->nNumLeafs) * (1.0f - w));
    m_fNextChangeTime = m_fElapsedTime + m_fCurLeavesTime;
}

D3DXVECTOR3 LeafFall::GetSpawnPoint() const
{
    const D3DXVECTOR3 h = m_AreaSize * 0.5f;
    const float z = RandomFraction() * 2.0f * h.z - h.z;
    const float y = RandomFraction() * 2.0f * h.y - h.y;
    const float x = RandomFraction() * 2.0f * h.x - h.x;
    const D3DXVECTOR3 centre = m_pDummy ? *m_pDummy->GetPosition() : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    return centre + D3DXVECTOR3(x, y, z);
}

void LeafFall::Update(float dt)
{
    if (!m_pDummy || m_Templates.empty()) return;
    // At most ten seconds in steps: a frame longer than that (a stopped process) is rare enough to take in bigger
    // ones rather than in thousands.
    const float steps = std::min(std::ceil(dt / kLongestStep), kMostSteps);
    if (!(steps > 1.0f)) {
        Step(dt, false);
        return;
    }
    for (int i = 0; i < int(steps); ++i) Step(dt / steps, true);
}

void LeafFall::Step(float dt, bool startOnTime)
{
    const float stepStart = m_fElapsedTime;
    m_fElapsedTime += dt;
    if (m_fElapsedTime > m_fNextChangeTime) ChangeIntensity();

    int wasActive = 0;
    for (const auto& leaf : m_Leaves) {
        if (!leaf->IsActive()) continue;
        ++wasActive;
        leaf->Update(dt);
    }

    for (size_t i = m_Leaves.size(); i > 1; --i) std::swap(m_Leaves[i - 1], m_Leaves[size_t(std::rand()) % i]);

    // At most one leaf starts per update.
    if (wasActive >= m_nCurNumLeafs || !(m_fElapsedTime > m_fNextStartTime)) return;
    for (const auto& leaf : m_Leaves) {
        if (leaf->IsActive()) continue;
        leaf->Start(GetSpawnPoint());
        // In a long frame's steps the next start counts from when this one was due: counted from the step's end,
        // every interval would grow by part of a step.
        const float from = startOnTime ? std::max(m_fNextStartTime, stepStart) : m_fElapsedTime;
        m_fNextStartTime = from + m_fCurMinInterval + RandomFraction() * (m_fCurMaxInterval - m_fCurMinInterval);
        return;
    }
}
