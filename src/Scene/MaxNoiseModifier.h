// MaxNoiseModifier: moves every vertex of a geometry object's meshes by
// Perlin noise over its rest position each frame, optionally weighted by the
// vertex's distance from the object's origin, faded with the distance to the
// active camera and drifting through the noise field.
#pragma once

#include <d3dx9math.h>

#include <string>
#include <vector>

#include "Scene/ObjectModifier.h"
#include "Utils/Timer.h"

class Mesh;

class MaxNoiseModifier : public ObjectModifier {
public:
    MaxNoiseModifier();

    void Apply(Object* object) override;
    const std::string& GetName() const override;

    void SetSpatialScale(float scale) { m_fSpatialScale = scale; }
    void SetSpeed(float speed) { m_fSpeed = speed; }
    void SetAmplitude(const D3DXVECTOR3& amplitude) { m_Amplitude = amplitude; }
    // Both change the rest data: the next apply prepares again.
    void SetWeighted(bool weighted);
    void SetTimeOffset(float offset);
    void SetParameters(float spatialScale, float speed, float timeOffset, const D3DXVECTOR3& amplitude, bool weighted);
    // Full effect up to the near distance from the active camera, none from the far one on.
    void SetDistanceFade(bool enabled, float nearDistance, float farDistance);
    void SetDrift(const D3DXVECTOR3& direction, float speed);

    // Builds the rest data from the object's meshes (their first-seen shape).
    void Prepare(Object* object);
    bool IsPrepared() const { return m_bPrepared; }
    const D3DXVECTOR3& GetAmplitude() const { return m_Amplitude; }
    float GetNoiseTime() const { return m_fNoiseTime; }
    // The weight of a prepared vertex (for checks); 0 past the data.
    float GetRestWeight(size_t mesh, size_t vertex) const;

private:
    struct RestVertex {
        float x, y, z;
        float distance;
        float weight;
    };
    // The positions a mesh had when it was first prepared.
    struct CapturedMesh {
        const Mesh* mesh;
        std::vector<D3DXVECTOR3> positions;
    };
    const std::vector<D3DXVECTOR3>& Capture(Mesh* mesh);

    float m_fSpatialScale = 1.0f;
    float m_fSpeed = 1.0f;
    float m_fTimeOffset = 0.0f;
    D3DXVECTOR3 m_Amplitude = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    std::vector<std::vector<RestVertex>> m_Rest;
    std::vector<CapturedMesh> m_Captured;
    bool m_bPrepared = false;
    bool m_bWeighted = false;
    float m_fNoiseTime = 0.0f;
    CLocalTimer m_Timer;
    bool m_bDistanceFade = false;
    float m_fFadeNear = 0.0f;
    float m_fFadeFar = 100.0f;
    float m_fLastTime = 0.0f;
    D3DXVECTOR3 m_DriftOffset = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    D3DXVECTOR3 m_DriftDirection = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    float m_fDriftSpeed = 0.0f;
};
