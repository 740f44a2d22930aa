// The two leaf falls of the woodland: the far one over the whole wood and the near one in front of the viewpoints,
// set up from the leaf shapes and dummies of the main scene, run ahead so leaves are in the air on the first frame,
// advanced every frame and re-read from their tuning values after an edit.
#include "LeafFall/LeafFallFeature.h"
#include "LeafFall/LeafFall.h"
#include "Woodland/WoodlandContext.h"

#include <climits>
#include <cmath>

#include "Utils/FormatString.h"
#include "Utils/NumericUtils.h"
#include "Utils/Timer.h"
#include "Utils/TuningControl/TuningControl.h"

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

LeafFallFeature::LeafFallFeature()
    : m_LeafFall(std::make_unique<LeafFall>()), m_LeafFallNear(std::make_unique<LeafFall>())
{ }

LeafFallFeature::~LeafFallFeature() = default;

void LeafFallFeature::InitLeafFall(const WoodlandContext& context)
{
    m_bLeafFallEnabled = context.graphicsQuality != 0;
    if (!m_bLeafFallEnabled) return;
    SetUpLeafFall(*m_LeafFall, context.mainScene, "Dummy_falling01", &context.tuning, "LeafFall.Noise.");
    SetUpLeafFall(*m_LeafFallNear, context.mainScene, "Dummy_falling02", &context.tuning, "LeafFallNear.Noise.");
    ApplyLeafFallSettings(context);
    for (int i = 0; i < kRunAheadSteps; ++i) {
        m_LeafFall->Update(kRunAheadStep);
        m_LeafFallNear->Update(kRunAheadStep);
    }
}

void LeafFallFeature::ApplyLeafFallSettings(const WoodlandContext& context)
{
    if (!m_bLeafFallEnabled) return;
    ApplyLeafFallValues(*m_LeafFall, context.tuning, "LeafFall.");
    ApplyLeafFallValues(*m_LeafFallNear, context.tuning, "LeafFallNear.");
}

void LeafFallFeature::ApplyLeafFallValues(LeafFall& fall, TuningControl& tuning, const std::string& prefix)
{
    auto value = [&](const char* name) { return *tuning.GetValuePtr(prefix + name); };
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

void LeafFallFeature::UpdateLeafFall(const WoodlandContext& context)
{
    if (!m_bLeafFallEnabled) return;
    const float dt = float(context.clock.GetFrameTime());
    m_LeafFall->Update(dt);
    m_LeafFallNear->Update(dt);
}
