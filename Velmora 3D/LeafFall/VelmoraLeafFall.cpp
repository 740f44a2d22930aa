// The two leaf falls of the woodland: the far one over the whole wood and the near one in front of the viewpoints,
// set up from the leaf shapes and dummies of the main scene, run ahead so leaves are in the air on the first frame,
// advanced every frame and re-read from their tuning values after an edit.
#include "App/VelmoraApp.h"
#include "LeafFall/LeafFall.h"

#include <climits>
#include <cmath>

#include "Utils/FormatString.h"
#include "Utils/NumericUtils.h"

namespace {

constexpr int kLeafShapes = 10;
constexpr int kRunAheadSteps = 50;
constexpr float kRunAheadStep = 0.1f;

void SetUpLeafFall(LeafFall& fall, Scene* scene, const char* dummy, TuningControl* tuning, const char* noisePrefix)
{
    fall.SetScene(scene);
    for (int i = 1; i <= kLeafShapes; ++i) fall.AddLeafInstance(FormatString("Falling%02d", i));
    fall.SetLeafDummy(dummy);
    fall.SetTuning(tuning, noisePrefix);
}

} // namespace

void CVelmoraApp::InitLeafFall()
{
    if (!m_bLeafFallEnabled) return;
    SetUpLeafFall(*m_LeafFall, m_pMainScene, "Dummy_falling01", &m_TuningControl, "LeafFall.Noise.");
    SetUpLeafFall(*m_LeafFallNear, m_pMainScene, "Dummy_falling02", &m_TuningControl, "LeafFallNear.Noise.");
    ApplyLeafFallSettings();
    for (int i = 0; i < kRunAheadSteps; ++i) {
        m_LeafFall->Update(kRunAheadStep);
        m_LeafFallNear->Update(kRunAheadStep);
    }
}

void CVelmoraApp::ApplyLeafFallSettings()
{
    if (!m_bLeafFallEnabled) return;
    ApplyLeafFallValues(*m_LeafFall, "LeafFall.");
    ApplyLeafFallValues(*m_LeafFallNear, "LeafFallNear.");
}

void CVelmoraApp::ApplyLeafFallValues(LeafFall& fall, const std::string& prefix)
{
    auto value = [&](const char* name) { return *m_TuningControl.GetValuePtr(prefix + name); };
    // The Max number first: it grows the pool, and the Min and Med numbers are checked against it.
    fall.SetMaxNumLeafs(TruncatedInt(value("Max.NumLeafs")));
    fall.SetMaxMinInterval(value("Max.MinInterval"));
    fall.SetMaxMaxInterval(value("Max.MaxInterval"));
    fall.SetMaxLeavesTime(value("Max.LeavesTime"));
    fall.SetMinNumLeafs(TruncatedInt(value("Min.NumLeafs")));
    fall.SetMinMinInterval(value("Min.MinInterval"));
    fall.SetMinMaxInterval(value("Min.MaxInterval"));
    fall.SetMinLeavesTime(value("Min.LeavesTime"));
    fall.SetMedNumLeafs(TruncatedInt(value("Med.NumLeafs")));
    fall.SetMedMinInterval(value("Med.MinInterval"));
    fall.SetMedMaxInterval(value("Med.MaxInterval"));
    fall.SetMedLeavesTime(value("Med.LeavesTime"));
    fall.SetAreaSize(value("AreaSize.x"), value("AreaSize.y"), value("AreaSize.z"));
    fall.SetBaseFallDirection(value("BaseFallDirection.x"), value("BaseFallDirection.y"), value("BaseFallDirection.z"));
    fall.SetMinSpeed(value("MinSpeed"));
    fall.SetMaxSpeed(value("MaxSpeed"));
    fall.SetScale(value("Scale"));
}

void CVelmoraApp::UpdateLeafFall()
{
    if (!m_bLeafFallEnabled) return;
    const float dt = float(m_LocalTimer.GetFrameTime());
    m_LeafFall->Update(dt);
    m_LeafFallNear->Update(dt);
}
