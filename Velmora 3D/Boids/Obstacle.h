// Obstacles the bat flock steers around: the abstract obstacle and the vertical cylinder built around a scene
// object (tree trunks). Positions are scene coordinates, z up; the cylinder's tests work in the ground plane.
#pragma once

#include <d3dx9math.h>

#include <string>

class GeomObject;
class Scene;

class IObstacle {
public:
    IObstacle() = default;
    IObstacle(const IObstacle&) = delete;
    IObstacle& operator=(const IObstacle&) = delete;
    virtual ~IObstacle() = default;

    // Whether a flight from the point along the heading meets the obstacle.
    virtual bool IsOnCourse(const D3DXVECTOR3& point, const D3DXVECTOR3& heading) = 0;
    virtual bool Contains(const D3DXVECTOR3& point) = 0;
    // The way to turn away from the obstacle; the zero vector when no side can be told.
    virtual void GetAvoidDirection(D3DXVECTOR3* out, const D3DXVECTOR3& point, const D3DXVECTOR3& heading) = 0;
    // Distance from the point to the obstacle's surface, negative inside.
    virtual float GetDistance(const D3DXVECTOR3& point) = 0;
    virtual void DrawDebug() { }
    virtual const D3DXVECTOR3& GetPosition() const { return m_Position; }
    virtual void SetPosition(const D3DXVECTOR3& point) { m_Position = point; }

    bool IsEnabled() const { return m_bEnabled; }
    void SetEnabled(bool enabled) { m_bEnabled = enabled; }

protected:
    bool m_bEnabled = true;
    D3DXVECTOR3 m_Position {0.0f, 0.0f, 0.0f};
};

// A vertical cylinder standing on the object's position; it follows the object when the object moves.
class CylinderObstacle : public IObstacle {
public:
    // Height from the object's world bounds along z, radius half their extent along y.
    explicit CylinderObstacle(GeomObject* object);
    CylinderObstacle(GeomObject* object, float height, float radius);
    ~CylinderObstacle() override = default;

    // A new obstacle for the named geometry object, not added anywhere; null (with a log line) when it is absent.
    static CylinderObstacle* Create(Scene* scene, const std::string& objectName);
    // The log line of a missing obstacle object.
    static void LogMissingObject(const std::string& objectName);

    bool IsOnCourse(const D3DXVECTOR3& point, const D3DXVECTOR3& heading) override;
    bool Contains(const D3DXVECTOR3& point) override;
    void GetAvoidDirection(D3DXVECTOR3* out, const D3DXVECTOR3& point, const D3DXVECTOR3& heading) override;
    float GetDistance(const D3DXVECTOR3& point) override;
    void DrawDebug() override;

    float GetHeight() const { return m_fHeight; }
    float GetRadius() const { return m_fRadius; }

private:
    void FollowObject();
    float GroundDistanceToAxis(const D3DXVECTOR3& point) const;

    GeomObject* m_pObject;
    float m_fHeight;
    float m_fRadius;
};
