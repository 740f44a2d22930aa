// One bat of the flock: its position, unit heading, speed and steering weights, and the transform it writes into
// its scene object's local matrix every step.
#pragma once

#include <d3dx9math.h>

#include "Utils/Timer.h"

class Boids;
class GeomObject;
class Object;

class Boid {
public:
    // Draws a position and a heading in [-1, 1] per axis (the flock then places the boid in its area). The noise
    // clock runs on the given clock.
    Boid(GeomObject* geomObject, Object* movedObject, Boids* flock, CTimer* clock);
    Boid(const Boid&) = delete;
    Boid& operator=(const Boid&) = delete;

    void Update(float dt);
    void UpdateMatrix();

    // --- Steering rules: each adds a weighted unit correction and renormalises the heading -----------------------
    void SteerToCentre(float dt);
    void SteerAwayFromNeighbours(float dt);
    void SteerIntoArea(float dt);
    void SteerWithNeighbours(float dt);
    void AvoidObstacles(float dt);
    void ApplyZAxisFactor();

    const D3DXVECTOR3& GetPosition() const { return m_Position; }
    void SetPosition(const D3DXVECTOR3& position) { m_Position = position; }
    const D3DXVECTOR3& GetHeading() const { return m_Heading; }
    // Normalised; a zero heading is refused.
    void SetHeading(const D3DXVECTOR3& heading);

    GeomObject* GetGeomObject() const { return m_pGeomObject; }
    Object* GetMovedObject() const { return m_pMovedObject; }

    float GetSpeed() const { return m_fSpeed; }
    void SetSpeed(float speed) { m_fSpeed = speed; }
    float GetScale() const { return m_fScale; }
    void SetScale(float scale) { m_fScale = scale; }
    float GetCenterOfMassFactor() const { return m_fCenterOfMassFactor; }
    void SetCenterOfMassFactor(float factor) { m_fCenterOfMassFactor = factor; }
    float GetCollisionFactor() const { return m_fCollisionFactor; }
    void SetCollisionFactor(float factor) { m_fCollisionFactor = factor; }
    float GetCollisionCheckRadius() const { return m_fCollisionCheckRadius; }
    void SetCollisionCheckRadius(float radius) { m_fCollisionCheckRadius = radius; }
    float GetAreaDimensionsFactor() const { return m_fAreaDimensionsFactor; }
    void SetAreaDimensionsFactor(float factor) { m_fAreaDimensionsFactor = factor; }
    float GetFlockDirectionFactor() const { return m_fFlockDirectionFactor; }
    void SetFlockDirectionFactor(float factor) { m_fFlockDirectionFactor = factor; }
    float GetFlockDirectionCheckRadius() const { return m_fFlockDirectionCheckRadius; }
    void SetFlockDirectionCheckRadius(float radius) { m_fFlockDirectionCheckRadius = radius; }
    float GetObstacleCorrectionFactor() const { return m_fObstacleCorrectionFactor; }
    void SetObstacleCorrectionFactor(float factor) { m_fObstacleCorrectionFactor = factor; }
    float GetObstacleCheckDistance() const { return m_fObstacleCheckDistance; }
    void SetObstacleCheckDistance(float distance) { m_fObstacleCheckDistance = distance; }
    float GetZAxisMovementFactor() const { return m_fZAxisMovementFactor; }
    void SetZAxisMovementFactor(float factor) { m_fZAxisMovementFactor = factor; }

    float GetPauseTime() const { return m_fPauseTime; }
    void SetPauseTime(float seconds) { m_fPauseTime = seconds; }
    void SetNoiseScale(float x, float y, float z) { m_NoiseScale = D3DXVECTOR3(x, y, z); }
    void SetNoiseFrequency(float x, float y, float z) { m_NoiseFrequency = D3DXVECTOR3(x, y, z); }
    void EnableNoise(bool enable) { m_bNoise = enable; }
    bool IsNoiseEnabled() const { return m_bNoise; }

private:
    // heading += direction (made unit) x weight, renormalised; a zero direction changes nothing.
    void Steer(const D3DXVECTOR3& direction, float weight);

    GeomObject* m_pGeomObject;
    Object* m_pMovedObject;
    D3DXVECTOR3 m_Position;
    D3DXVECTOR3 m_Heading;
    float m_fSpeed = 100.0f;
    Boids* m_pFlock;
    float m_fCenterOfMassFactor = 1.0f;
    float m_fCollisionFactor = 1.0f;
    float m_fCollisionCheckRadius = 100.0f;
    float m_fAreaDimensionsFactor = 1.0f;
    float m_fFlockDirectionFactor = 1.0f;
    float m_fFlockDirectionCheckRadius = 150.0f;
    float m_fObstacleCorrectionFactor = 1.0f;
    float m_fObstacleCheckDistance = 100.0f;
    float m_fZAxisMovementFactor = 0.98f;
    float m_fPauseTime = 0.0f;
    CLocalTimer m_NoiseClock;
    D3DXVECTOR3 m_NoiseScale {1.0f, 1.0f, 1.0f};
    D3DXVECTOR3 m_NoiseFrequency {1.0f, 1.0f, 1.0f};
    bool m_bNoise = false;
    float m_fScale = 1.0f;
};

// Makes the vector unit length; false (vector unchanged) when it has no length or is not finite.
bool NormalizeIfPossible(D3DXVECTOR3* v);
