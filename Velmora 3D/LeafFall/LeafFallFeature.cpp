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

namespace {

constexpr int kLeafShapes = 10;
constexpr int kRunAheadSteps = 50;
constexpr float kRunAheadStep = 0.1f;

void SetUpLeafFall(LeafFall& fall, Scene* scene, const char* dummy, TuningControl* tuning, const char* name)
{
    fall.SetScene(scene);
    for (int i = 1; i <= kLeafShapes; ++i) fall.AddLeafInstance(FormatString("Falling%02d", i));
    fall.SetLeafDummy(dummy);
    fall.SetTuning(tuning, name);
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
    SetUpLeafFall(*m_LeafFall, context.mainScene, "Dummy_falling01", &context.tuning, kFarLeafFall);
    SetUpLeafFall(*m_LeafFallNear, context.mainScene, "Dummy_falling02", &context.tuning, kNearLeafFall);
    ApplyLeafFallSettings(context);
    for (int i = 0; i < kRunAheadSteps; ++i) {
        m_LeafFall->Update(kRunAheadStep);
        m_LeafFallNear->Update(kRunAheadStep);
    }
}

void LeafFallFeature::ApplyLeafFallSettings(const WoodlandContext& context)
{
    if (!m_bLeafFallEnabled) return;
    ApplyLeafFallValues(*m_LeafFall, m_Values.For(context.tuning, kFarLeafFall));
    ApplyLeafFallValues(*m_LeafFallNear, m_Values.For(context.tuning, kNearLeafFall));
}

void LeafFallFeature::ApplyLeafFallValues(const WoodlandContext& context, LeafFall& fall, const std::string& name)
{
    ApplyLeafFallValues(fall, m_Values.For(context.tuning, name));
}

void LeafFallFeature::ApplyLeafFallValues(LeafFall& fall, const LeafFallValues& values)
{
    // The Max number first: it grows the pool, and the Min and Med numbers are checked against it.
    fall.SetMaxNumLeafs(values.max.leaves.GetInt());
    fall.SetMaxMinInterval(values.max.minInterval.Get());
    fall.SetMaxMaxInterval(values.max.maxInterval.Get());
    fall.SetMaxLeavesTime(values.max.seconds.Get());
    fall.SetMinNumLeafs(values.min.leaves.GetInt());
    fall.SetMinMinInterval(values.min.minInterval.Get());
    fall.SetMinMaxInterval(values.min.maxInterval.Get());
    fall.SetMinLeavesTime(values.min.seconds.Get());
    fall.SetMedNumLeafs(values.med.leaves.GetInt());
    fall.SetMedMinInterval(values.med.minInterval.Get());
    fall.SetMedMaxInterval(values.med.maxInterval.Get());
    fall.SetMedLeavesTime(values.med.seconds.Get());
    fall.SetAreaSize(values.areaSize[0], values.areaSize[1], values.areaSize[2]);
    fall.SetBaseFallDirection(values.baseFallDirection[0], values.baseFallDirection[1], values.baseFallDirection[2]);
    fall.SetMinSpeed(values.minSpeed.Get());
    fall.SetMaxSpeed(values.maxSpeed.Get());
    fall.SetScale(values.scale.Get());
}

void LeafFallFeature::UpdateLeafFall(const WoodlandContext& context)
{
    if (!m_bLeafFallEnabled) return;
    const float dt = float(context.clock.GetFrameTime());
    m_LeafFall->Update(dt);
    m_LeafFallNear->Update(dt);
}
