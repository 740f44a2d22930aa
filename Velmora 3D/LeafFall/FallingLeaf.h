// One pooled falling leaf: a clone of a leaf shape that the scene draws, moved along its fall's direction and pushed off
// it by its own drift noise, tumbled and shaken by two noise modifiers the scene's object update runs, and hidden while
// asleep. The drift is the falling leaves' own: the crowns' wind (Leaves) and the sway waves are unrelated to it.
#pragma once

#include <d3dx9math.h>

#include <string>

#include "Scene/NoiseCoord.h"
#include "Scene/NoiseModifiers.h"

class GeomObject;
class LeafFall;
struct LeafFallNoiseValues;

// A falling leaf's drift: a three-axis noise whose value moves the leaf's fall direction off its fall's base
// direction. Not a modifier: the leaf reads it at every step, the scene never runs it.
class CMyNoiseTranslation : public CNoiseCoord {
public:
    // The direction with the noise's value now added.
    D3DXVECTOR3 Translate(const D3DXVECTOR3& direction) { return direction + Evaluate(); }
};

class FallingLeaf {
public:
    // Hides the clone and appends the two modifiers to it; the leaf stays where the clone stands.
    FallingLeaf(LeafFall* owner, GeomObject* clone);
    FallingLeaf(const FallingLeaf&) = delete;
    FallingLeaf& operator=(const FallingLeaf&) = delete;
    // The clone belongs to the scene, which may already be gone: it is not touched here.
    ~FallingLeaf() = default;

    // The flag and the clone's visibility together.
    void SetActive(bool active);
    bool IsActive() const { return m_bActive; }

    // The clone's local matrix: the fall's scale, then the point.
    void SetPosition(const D3DXVECTOR3& position);
    const D3DXVECTOR3& GetPosition() const { return m_Position; }

    // Places, shows and wakes the leaf with a speed drawn between the fall's lowest and highest.
    void Start(const D3DXVECTOR3& position);
    // One step along the fall direction plus noise; asleep again once below height 0.
    void Update(float dt);

    // Binds the drift noise and both modifiers to their values.
    void RegisterTuning(const LeafFallNoiseValues& values);

    GeomObject* GetObject() const { return m_pObject; }
    float GetSpeed() const { return m_fSpeed; }
    CMyNoiseTranslation& GetDriftNoise() { return m_DriftNoise; }
    CNoiseRotation& GetRotation() { return m_Rotation; }
    CNoiseTranslation& GetTranslation() { return m_Translation; }

private:
    bool m_bActive = false;
    GeomObject* m_pObject;
    LeafFall* m_pOwner;
    float m_fSpeed = 10.0f;
    // Added to the fall's base direction at every step: each leaf drifts on its own.
    CMyNoiseTranslation m_DriftNoise;
    CNoiseRotation m_Rotation;
    CNoiseTranslation m_Translation;
    D3DXVECTOR3 m_Position;
};
