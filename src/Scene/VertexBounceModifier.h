// VertexBounceModifier: every vertex of a geometry object's meshes bounces on
// each enabled axis between its rest position and random amplitudes on
// alternating sides of it; vertices far from the object's origin bounce
// farther and faster. Nothing in the player uses it.
#pragma once

#include <d3dx9math.h>

#include <string>
#include <vector>

#include "Scene/ObjectModifier.h"
#include "Utils/Timer.h"

class VertexBounceModifier : public ObjectModifier {
public:
    struct AxisSettings {
        bool enabled;
        float amplitudeMin, amplitudeMax;
        float speedMin, speedMax; // world units per millisecond, before the vertex's weight
    };

    // The three largest amplitudes and one speed range for all axes; smallest
    // amplitudes 0; an axis whose largest amplitude is above 0 bounces.
    VertexBounceModifier(const D3DXVECTOR3& maxAmplitude, float speedMin, float speedMax);

    void Apply(Object* object) override;
    const std::string& GetName() const override;

    const AxisSettings& GetAxis(int axis) const { return m_Axes[axis]; }
    // The weight of a vertex (its distance from the origin over the mesh's
    // largest) once the first apply recorded it; 0 past the data.
    float GetWeight(size_t mesh, size_t vertex) const;

private:
    struct AxisState {
        float position;
        float amplitude; // the signed reach of the current swing from the rest position
        float speed;
        long long lastMs;
    };
    struct BounceVertex {
        D3DXVECTOR3 rest;
        float weight;
        AxisState axes[3];
    };
    void Start(Object* object);

    AxisSettings m_Axes[3];
    CLocalTimer m_Timer;
    bool m_bStarted = false;
    std::vector<std::vector<BounceVertex>> m_Meshes;
};
