// One boid's step: the steering rules in their fixed order, the move, and the transform written into the moved
// object (scale, the frame built from the heading, the optionally noise-wobbled position).
#include "Boids/Boid.h"

#include <cmath>
#include <cstdlib>

#include "Boids/Boids.h"
#include "Scene/GeomObject.h"
#include "Scene/Object.h"
#include "Scene/PerlinNoise.h"
#include "Utils/NumericUtils.h"

namespace {

float RandomSigned()
{
    return -1.0f + 2.0f * RandomFraction();
}

// The unit vector from a point towards another; zero when they coincide.
D3DXVECTOR3 Towards(const D3DXVECTOR3& from, const D3DXVECTOR3& to)
{
    D3DXVECTOR3 v = to - from;
    if (!NormalizeIfPossible(&v)) return D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    return v;
}

} // namespace

bool NormalizeIfPossible(D3DXVECTOR3* v)
{
    const float length = D3DXVec3Length(v);
    if (!(length > 0.0f) || !std::isfinite(length)) return false;
    *v /= length;
    return true;
}

Boid::Boid(GeomObject* geomObject, Object* movedObject, Boids* flock, CTimer* clock)
    : m_pGeomObject(geomObject), m_pMovedObject(movedObject), m_pFlock(flock), m_NoiseClock(1.0f, 0.0f, clock)
{
    // Draw order: noise clock, then position x, y, z, then heading x, y, z.
    m_NoiseClock.SetTime(RandomFraction() * 1000.0f);
    const float px = RandomSigned(), py = RandomSigned(), pz = RandomSigned();
    m_Position = D3DXVECTOR3(px, py, pz);
    const float hx = RandomSigned(), hy = RandomSigned(), hz = RandomSigned();
    m_Heading = D3DXVECTOR3(hx, hy, hz);
    if (!NormalizeIfPossible(&m_Heading)) m_Heading = D3DXVECTOR3(0.0f, 1.0f, 0.0f);
}

void Boid::SetHeading(const D3DXVECTOR3& heading)
{
    D3DXVECTOR3 h = heading;
    if (NormalizeIfPossible(&h)) m_Heading = h;
}

void Boid::Steer(const D3DXVECTOR3& direction, float weight)
{
    D3DXVECTOR3 unit = direction;
    if (!NormalizeIfPossible(&unit)) return;
    D3DXVECTOR3 heading = m_Heading + unit * weight;
    // A correction that cancels the heading exactly leaves it as it was.
    if (NormalizeIfPossible(&heading)) m_Heading = heading;
}

void Boid::Update(float dt)
{
    m_fPauseTime -= dt;
    if (m_fPauseTime >= 0.0f) {
        UpdateMatrix();
        return;
    }
    m_fPauseTime = 0.0f;
    SteerToCentre(dt);
    SteerAwayFromNeighbours(dt);
    SteerIntoArea(dt);
    SteerWithNeighbours(dt);
    AvoidObstacles(dt);
    ApplyZAxisFactor();
    m_Position += m_Heading * (m_fSpeed * dt);
    UpdateMatrix();
}

void Boid::SteerToCentre(float dt)
{
    Steer(Towards(m_Position, m_pFlock->GetCentre()), m_fCenterOfMassFactor * dt);
}

void Boid::SteerAwayFromNeighbours(float dt)
{
    D3DXVECTOR3 sum(0.0f, 0.0f, 0.0f);
    for (int i = 0; i < m_pFlock->GetBoidCount(); ++i) {
        const Boid* other = m_pFlock->GetBoid(i);
        if (other == this) continue;
        const D3DXVECTOR3 offset = other->m_Position - m_Position;
        const float d = D3DXVec3Length(&offset);
        // A boid on the very same spot gives no direction to flee from.
        if (d == 0.0f || d > m_fCollisionCheckRadius) continue;
        sum += offset / (d * d);
    }
    if (sum.x == 0.0f && sum.y == 0.0f && sum.z == 0.0f) return;
    Steer(-sum, m_fCollisionFactor * dt);
}

void Boid::SteerIntoArea(float dt)
{
    if (m_pFlock->IsInArea(m_Position)) return;
    Steer(Towards(m_Position, m_pFlock->GetAreaPosition()), m_fAreaDimensionsFactor * dt);
}

void Boid::SteerWithNeighbours(float dt)
{
    D3DXVECTOR3 sum(0.0f, 0.0f, 0.0f);
    for (int i = 0; i < m_pFlock->GetBoidCount(); ++i) {
        const Boid* other = m_pFlock->GetBoid(i);
        if (other == this) continue;
        const D3DXVECTOR3 offset = other->m_Position - m_Position;
        if (D3DXVec3Length(&offset) > m_fFlockDirectionCheckRadius) continue;
        sum += other->m_Heading;
    }
    if (sum.x == 0.0f && sum.y == 0.0f && sum.z == 0.0f) return;
    Steer(sum, m_fFlockDirectionFactor * dt);
}

void Boid::AvoidObstacles(float dt)
{
    const float weight = m_fObstacleCorrectionFactor * dt;
    for (const auto& obstacle : m_pFlock->GetObstacles()) {
        if (obstacle->GetDistance(m_Position) <= m_fObstacleCheckDistance) {
            D3DXVECTOR3 away;
            obstacle->GetAvoidDirection(&away, m_Position, m_Heading);
            Steer(away, weight);
        }
        if (obstacle->GetDistance(m_Position) <= m_fObstacleCheckDistance / 3.0f)
            Steer(m_Position - obstacle->GetPosition(), weight);
    }
}

void Boid::ApplyZAxisFactor()
{
    D3DXVECTOR3 heading = m_Heading;
    heading.z *= m_fZAxisMovementFactor;
    // A straight climb damped to nothing keeps its old heading rather than losing all direction.
    if (NormalizeIfPossible(&heading)) m_Heading = heading;
}

void Boid::UpdateMatrix()
{
    D3DXVECTOR3 p = m_Position;
    if (m_bNoise) {
        const float t = float(m_NoiseClock.GetTime());
        for (int axis = 0; axis < 3; ++axis) {
            const float at = t * m_NoiseFrequency[axis];
            p[axis] += m_NoiseScale[axis] * PerlinNoise(at, at, at);
        }
    }
    const D3DXVECTOR3& f = m_Heading;
    D3DXVECTOR3 s(f.y, -f.x, 0.0f);
    // A vertical heading has no ground-plane side: keep the model's own x axis.
    if (!NormalizeIfPossible(&s)) s = D3DXVECTOR3(1.0f, 0.0f, 0.0f);
    D3DXVECTOR3 u;
    D3DXVec3Cross(&u, &s, &f);
    NormalizeIfPossible(&u);
    // Rows s, f, u: the model's x, y and z axes turn into side, forward and up.
    const D3DXMATRIX rotation(s.x, s.y, s.z, 0.0f, f.x, f.y, f.z, 0.0f, u.x, u.y, u.z, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
    D3DXMATRIX scaling, translation, local;
    D3DXMatrixScaling(&scaling, m_fScale, m_fScale, m_fScale);
    D3DXMatrixTranslation(&translation, p.x, p.y, p.z);
    local = scaling * rotation * translation;
    m_pMovedObject->SetLocalMatrix(local);
    // A moving object leaves the static set, and the static octree with it.
    if (m_pMovedObject->IsStatic()) m_pMovedObject->Invalidate();
}
