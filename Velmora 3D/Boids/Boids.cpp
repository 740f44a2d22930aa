// The bat flock's bookkeeping: adding boids and obstacles, the area box, the flock step and the frame update that
// measures one step's cost and splits long frames into bounded steps.
#include "Boids/Boids.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "DrawingUtils/DebugInfo.h"
#include "Scene/GeomObject.h"
#include "Scene/Scene.h"
#include "Utils/NumericUtils.h"

// Members are initialised in declaration order, so m_pParentClock must stay declared before
// m_Clock, which is built on the already resolved parent.
Boids::Boids(Scene* scene, CTimer* parentClock)
    : m_pScene(scene), m_pParentClock(parentClock ? parentClock : GetGlobalTimer()), m_Clock(1.0f, 0.0f, m_pParentClock)
{ }

Boids::~Boids() = default;

// The flock owns the new boid and the caller only borrows the pointer. The start position is drawn
// from the area as it is now, so the area has to be set before boids are added.
Boid* Boids::AddBoid(const std::string& geomObjectName, const std::string& movedObjectName)
{
    GeomObject* geom = m_pScene->GetGeomObject(geomObjectName);
    Object* moved = m_pScene->GetObject(movedObjectName, Object::Any);
    if (!geom || !moved) return nullptr;
    m_Boids.emplace_back(new Boid(geom, moved, this, m_pParentClock));
    Boid* boid = m_Boids.back().get();
    boid->SetPosition(GetRandomPointInArea());
    // One more boid changes what a step costs, so the next UpdateSmoothed measures again.
    m_bMeasure = true;
    return boid;
}

Boid* Boids::GetBoid(int index) const
{
    if (index < 0 || index >= GetBoidCount()) return nullptr;
    return m_Boids[size_t(index)].get();
}

IObstacle* Boids::GetObstacle(int index) const
{
    if (index < 0 || index >= GetObstacleCount()) return nullptr;
    return m_Obstacles[size_t(index)].get();
}

// An empty flock keeps its last centre, which also avoids dividing by zero.
void Boids::UpdateCentre()
{
    if (m_Boids.empty()) return;
    D3DXVECTOR3 sum(0.0f, 0.0f, 0.0f);
    for (const auto& boid : m_Boids) sum += boid->GetPosition();
    m_Centre = sum / float(m_Boids.size());
}

// The centre is taken once, before anyone moves, so the whole flock steers towards the same point
// during a step.
void Boids::Update(float dt)
{
    UpdateCentre();
    // Each boid sees the earlier boids already moved in this step.
    for (const auto& boid : m_Boids) boid->Update(dt);
}

void Boids::MeasureStep()
{
    const double before = m_MeasureTimer.GetTime();
    // A step of zero time moves no boid, so measuring does not advance the flight.
    Update(0.0f);
    const double after = m_MeasureTimer.GetTime();
    m_fMeasuredDuration = float(after - before);
    // Measuring can only raise the limit: with 0.1 s set, a cost of 0.08 s gives 0.16 s, while
    // 0.02 s leaves 0.1 s. Steps shorter than their own cost would make long frames ever longer.
    m_fMaxUpdateDelta = std::fmax(m_fMaxUpdateDelta, 2.0f * m_fMeasuredDuration);
    m_bMeasure = false;
}

void Boids::UpdateSmoothed()
{
    // This comes first because it may raise the limit that the split below relies on.
    if (m_bMeasure) MeasureStep();
    const float dt = float(m_Clock.GetFrameTime());
    if (!m_bSmoothedUpdate || dt <= m_fMaxUpdateDelta) {
        Update(dt);
        return;
    }
    // A delta of 0 or below would ask for endless steps; it counts as more steps than allowed.
    const double steps = m_fMaxUpdateDelta > 0.0f ? std::floor(double(dt) / m_fMaxUpdateDelta) : HUGE_VAL;
    // With a limit of 0.1 s and 10 updates, a frame of 2 s would need 20 steps, so it becomes 10
    // steps of 0.2 s, longer than the limit. Comparing as double also keeps huge counts away from
    // the int conversion below.
    if (steps > double(m_nMaxUpdates)) {
        for (int i = 0; i < m_nMaxUpdates; ++i) Update(dt / float(m_nMaxUpdates));
        return;
    }
    // A frame of 0.35 s at a limit of 0.1 s runs three full steps, then one of about 0.05 s, so
    // the simulated time still adds up to dt.
    const int n = int(steps);
    for (int i = 0; i < n; ++i) Update(m_fMaxUpdateDelta);
    Update(dt - float(n) * m_fMaxUpdateDelta);
}

void Boids::AddCylinderObstacle(const std::string& objectName)
{
    GeomObject* object = m_pScene->GetGeomObject(objectName);
    if (!object) {
        CylinderObstacle::LogMissingObject(objectName);
        return;
    }
    m_Obstacles.emplace_back(new CylinderObstacle(object));
}

void Boids::AddObstacle(std::unique_ptr<IObstacle> obstacle)
{
    // Null is dropped here because the loops over the obstacles dereference each entry unchecked.
    if (obstacle) m_Obstacles.push_back(std::move(obstacle));
}

void Boids::DrawObstacles()
{
    for (const auto& obstacle : m_Obstacles) obstacle->DrawDebug();
}

void Boids::DrawDebug()
{
    CDebugInfo* debug = CDebugInfo::Instance();
    const D3DXCOLOR white(1.0f, 1.0f, 1.0f, 1.0f);
    const D3DXVECTOR3 lo = m_AreaPosition - m_AreaDimension / 2.0f;
    const D3DXVECTOR3 hi = m_AreaPosition + m_AreaDimension / 2.0f;
    // Bits 0, 1 and 2 of the index pick the high side on x, y and z: corner 5 is high x, low y,
    // high z.
    auto corner = [&](int i) { return D3DXVECTOR3(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z); };
    // Every pair of corners that differ along exactly one axis is an edge.
    for (int i = 0; i < 8; ++i)
        for (int bit = 1; bit < 8; bit <<= 1)
            if (!(i & bit)) debug->AddLine(corner(i), corner(i | bit), white);
}

D3DXVECTOR3 Boids::GetRandomPointInArea() const
{
    D3DXVECTOR3 point;
    for (int axis = 0; axis < 3; ++axis) {
        const float r = RandomFraction();
        // For an area centred on 0 and 300 wide, r = 0.25 gives -150 + 75 = -75.
        point[axis] = m_AreaPosition[axis] - m_AreaDimension[axis] / 2.0f + r * m_AreaDimension[axis];
    }
    return point;
}

bool Boids::IsInArea(const D3DXVECTOR3& point) const
{
    for (int axis = 0; axis < 3; ++axis) {
        const float half = m_AreaDimension[axis] / 2.0f;
        // Negating the whole test makes a NaN coordinate count as outside.
        if (!(point[axis] > m_AreaPosition[axis] - half && point[axis] < m_AreaPosition[axis] + half)) return false;
    }
    return true;
}

void Boids::SetMaxUpdateDelta(float seconds)
{
    // This replaces a limit that measuring had raised; the new measurement may raise it again.
    m_fMaxUpdateDelta = seconds;
    m_bMeasure = true;
}

// Reaches only the boids already in the flock; those added later start with Boid's defaults until
// the setter is called again.
#define VELMORA_BOIDS_SET_ALL(Name)                                                                                    \
    void Boids::Name##All(float value)                                                                                 \
    {                                                                                                                  \
        for (const auto& boid : m_Boids) boid->Name(value);                                                            \
    }
VELMORA_BOIDS_SET_ALL(SetCenterOfMassFactor)
VELMORA_BOIDS_SET_ALL(SetCollisionFactor)
VELMORA_BOIDS_SET_ALL(SetCollisionCheckRadius)
VELMORA_BOIDS_SET_ALL(SetAreaDimensionsFactor)
VELMORA_BOIDS_SET_ALL(SetFlockDirectionFactor)
VELMORA_BOIDS_SET_ALL(SetFlockDirectionCheckRadius)
VELMORA_BOIDS_SET_ALL(SetZAxisMovementFactor)
VELMORA_BOIDS_SET_ALL(SetObstacleCorrectionFactor)
VELMORA_BOIDS_SET_ALL(SetObstacleCheckDistance)
VELMORA_BOIDS_SET_ALL(SetSpeed)
VELMORA_BOIDS_SET_ALL(SetScale)
#undef VELMORA_BOIDS_SET_ALL

void Boids::SetNoiseScaleAll(float x, float y, float z)
{
    for (const auto& boid : m_Boids) boid->SetNoiseScale(x, y, z);
}

void Boids::SetNoiseFrequencyAll(float x, float y, float z)
{
    for (const auto& boid : m_Boids) boid->SetNoiseFrequency(x, y, z);
}

// Noise shifts only the position written to the matrix, not the one used for steering.
void Boids::EnableNoiseAll(bool enable)
{
    for (const auto& boid : m_Boids) boid->EnableNoise(enable);
}
