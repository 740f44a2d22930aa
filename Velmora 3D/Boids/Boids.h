// The bat flock: the boids and obstacles of one scene, the box-shaped area they keep to, and the frame update that
// can split a long frame into several bounded steps.
#pragma once

#include <d3dx9math.h>

#include <memory>
#include <string>
#include <vector>

#include "Boids/Boid.h"
#include "Boids/Obstacle.h"
#include "Utils/Timer.h"

class Scene;

class Boids {
public:
    // The frame time comes from a clock on the given parent (the global timer by default).
    explicit Boids(Scene* scene, CTimer* parentClock = nullptr);
    Boids(const Boids&) = delete;
    Boids& operator=(const Boids&) = delete;
    ~Boids();

    // Null, silently, when either object is missing.
    Boid* AddBoid(const std::string& geomObjectName, const std::string& movedObjectName);
    int GetBoidCount() const { return int(m_Boids.size()); }
    Boid* GetBoid(int index) const;

    void Update(float dt);
    void UpdateSmoothed();
    void MeasureStep();
    void UpdateCentre();

    void AddCylinderObstacle(const std::string& objectName);
    // Takes any ready-made obstacle (the cylinder creator's result, a test's own shape).
    void AddObstacle(std::unique_ptr<IObstacle> obstacle);
    int GetObstacleCount() const { return int(m_Obstacles.size()); }
    IObstacle* GetObstacle(int index) const;
    const std::vector<std::unique_ptr<IObstacle>>& GetObstacles() const { return m_Obstacles; }
    void DrawObstacles();
    void DrawDebug();

    D3DXVECTOR3 GetRandomPointInArea() const;
    // Strictly inside on all three axes; the boundary counts as outside.
    bool IsInArea(const D3DXVECTOR3& point) const;
    void SetAreaPosition(float x, float y, float z) { m_AreaPosition = D3DXVECTOR3(x, y, z); }
    void SetAreaDimension(float x, float y, float z) { m_AreaDimension = D3DXVECTOR3(x, y, z); }
    const D3DXVECTOR3& GetAreaPosition() const { return m_AreaPosition; }
    const D3DXVECTOR3& GetAreaDimension() const { return m_AreaDimension; }
    const D3DXVECTOR3& GetCentre() const { return m_Centre; }

    void SetUsageSmoothedUpdate(bool smoothed) { m_bSmoothedUpdate = smoothed; }
    bool GetUsageSmoothedUpdate() const { return m_bSmoothedUpdate; }
    // Also asks the next frame update to measure again.
    void SetMaxUpdateDelta(float seconds);
    float GetMaxUpdateDelta() const { return m_fMaxUpdateDelta; }
    // Values of 0 or below store 1.
    void SetMaxUpdates(int count) { m_nMaxUpdates = count > 0 ? count : 1; }
    int GetMaxUpdates() const { return m_nMaxUpdates; }
    bool IsMeasurePending() const { return m_bMeasure; }
    float GetMeasuredUpdateDuration() const { return m_fMeasuredDuration; }

    void SetCenterOfMassFactorAll(float value);
    void SetCollisionFactorAll(float value);
    void SetCollisionCheckRadiusAll(float value);
    void SetAreaDimensionsFactorAll(float value);
    void SetFlockDirectionFactorAll(float value);
    void SetFlockDirectionCheckRadiusAll(float value);
    void SetZAxisMovementFactorAll(float value);
    void SetObstacleCorrectionFactorAll(float value);
    void SetObstacleCheckDistanceAll(float value);
    void SetSpeedAll(float value);
    void SetScaleAll(float value);
    void SetNoiseScaleAll(float x, float y, float z);
    void SetNoiseFrequencyAll(float x, float y, float z);
    void EnableNoiseAll(bool enable);

private:
    Scene* m_pScene;
    CTimer* m_pParentClock;
    std::vector<std::unique_ptr<Boid>> m_Boids;
    D3DXVECTOR3 m_AreaPosition {0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 m_AreaDimension {300.0f, 300.0f, 200.0f};
    D3DXVECTOR3 m_Centre {0.0f, 0.0f, 0.0f};
    std::vector<std::unique_ptr<IObstacle>> m_Obstacles;
    CQueryPerformanceTimer m_MeasureTimer;
    CLocalTimer m_Clock;
    bool m_bMeasure = true;
    bool m_bSmoothedUpdate = false;
    float m_fMeasuredDuration = 0.0f;
    float m_fMaxUpdateDelta = 0.1f;
    int m_nMaxUpdates = 10;
};
