// The cylinder obstacle: ground-plane distance, course and side tests against a vertical cylinder that stands on
// its scene object, and its wireframe outline for the debug overlay.
#include "Boids/Obstacle.h"

#include <cmath>

#include "DrawingUtils/DebugInfo.h"
#include "Scene/GeomObject.h"
#include "Scene/Scene.h"
#include "Utils/Log.h"

// Measures the size once, from the bounds at construction; later queries refresh only the
// position. The extent along x plays no part: bounds 3 long in y give a radius of 1.5 whatever
// their x size.
CylinderObstacle::CylinderObstacle(GeomObject* object) : m_pObject(object), m_fHeight(0.0f), m_fRadius(0.0f)
{
    D3DXVECTOR3 boundsMin, boundsMax;
    object->GetWorldBoundsMin(&boundsMin, false);
    object->GetWorldBoundsMax(&boundsMax, false);
    m_fHeight = boundsMax.z - boundsMin.z;
    m_fRadius = (boundsMax.y - boundsMin.y) / 2.0f;
    m_Position = *object->GetPosition();
}

CylinderObstacle::CylinderObstacle(GeomObject* object, float height, float radius)
    : m_pObject(object), m_fHeight(height), m_fRadius(radius)
{
    m_Position = *object->GetPosition();
}

void CylinderObstacle::LogMissingObject(const std::string& objectName)
{
    LogPrintf(&MainLog, "Error trying to add null as cylinder obstacle. No object with name \"%s\"\n",
            objectName.c_str());
}

// A null scene takes the same path as an unknown name: one log line and a null result. Otherwise
// the caller receives a raw pointer from new.
CylinderObstacle* CylinderObstacle::Create(Scene* scene, const std::string& objectName)
{
    GeomObject* object = scene ? scene->GetGeomObject(objectName) : nullptr;
    if (!object) {
        LogMissingObject(objectName);
        return nullptr;
    }
    return new CylinderObstacle(object);
}

// Every query calls this first, so a position given through SetPosition lasts only until the next
// query. The object is dereferenced unchecked and must outlive the obstacle.
void CylinderObstacle::FollowObject()
{
    m_Position = *m_pObject->GetPosition();
}

float CylinderObstacle::GroundDistanceToAxis(const D3DXVECTOR3& point) const
{
    return std::hypot(point.x - m_Position.x, point.y - m_Position.y);
}

// Compares, in the ground plane, the angle between heading and axis direction with atan(radius /
// distance). With radius 3 at distance 4 the limit is about 36.9 degrees. Height is ignored.
bool CylinderObstacle::IsOnCourse(const D3DXVECTOR3& point, const D3DXVECTOR3& heading)
{
    FollowObject();
    const float vx = m_Position.x - point.x, vy = m_Position.y - point.y;
    const float d = std::hypot(vx, vy);
    if (d == 0.0f) return true; // standing on the axis: every course meets the cylinder
    const float h = std::hypot(heading.x, heading.y);
    if (h == 0.0f) return false; // a straight climb or dive never reaches the side
    float cosine = (vx * heading.x + vy * heading.y) / (d * h);
    // Rounding can push the quotient just past 1, where acos yields NaN and the comparison below
    // would turn false for a dead-centre course.
    cosine = std::fmax(-1.0f, std::fmin(1.0f, cosine));
    return std::acos(cosine) <= std::atan(m_fRadius / d);
}

bool CylinderObstacle::Contains(const D3DXVECTOR3& point)
{
    FollowObject();
    return GroundDistanceToAxis(point) < m_fRadius;
}

void CylinderObstacle::GetAvoidDirection(D3DXVECTOR3* out, const D3DXVECTOR3& point, const D3DXVECTOR3& heading)
{
    FollowObject();
    // The heading turned a quarter clockwise seen from above: heading (0, 1) gives side (1, 0). An
    // axis at x = -1 from the point has a negative dot product with it, so (1, 0) is returned,
    // away from the axis.
    D3DXVECTOR3 side(heading.y, -heading.x, 0.0f);
    const float sideLength = D3DXVec3Length(&side);
    // A vertical heading has no ground-plane side, and normalising it would divide by zero.
    if (sideLength == 0.0f) {
        *out = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        return;
    }
    side /= sideLength;
    // Towards the axis; on the axis itself either side will do, and the first one is kept.
    const D3DXVECTOR3 toAxis(m_Position.x - point.x, m_Position.y - point.y, 0.0f);
    *out = D3DXVec3Dot(&toAxis, &side) < 0.0f ? side : -side;
}

float CylinderObstacle::GetDistance(const D3DXVECTOR3& point)
{
    FollowObject();
    return GroundDistanceToAxis(point) - m_fRadius;
}

void CylinderObstacle::DrawDebug()
{
    FollowObject();
    CDebugInfo* debug = CDebugInfo::Instance();
    const D3DXCOLOR white(1.0f, 1.0f, 1.0f, 1.0f);
    const float pi = 3.14159265358979f;
    D3DXVECTOR3 previousBase(m_Position.x + m_fRadius, m_Position.y, m_Position.z);
    D3DXVECTOR3 previousTop(previousBase.x, previousBase.y, m_Position.z + m_fHeight);
    // Eighteen steps of 20 degrees; the last, at 360, closes both rings at the starting point.
    for (int degrees = 20; degrees <= 360; degrees += 20) {
        const float angle = float(degrees) * pi / 180.0f;
        const D3DXVECTOR3 base(
                m_Position.x + m_fRadius * std::cos(angle), m_Position.y + m_fRadius * std::sin(angle), m_Position.z);
        const D3DXVECTOR3 top(base.x, base.y, m_Position.z + m_fHeight);
        debug->AddLine(previousBase, base, white);
        debug->AddLine(previousTop, top, white);
        debug->AddLine(base, top, white);
        previousBase = base;
        previousTop = top;
    }
}
