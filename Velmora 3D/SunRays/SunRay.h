// The ray fan round the sun: the pieces "Sunray01_01", "Sunray01_02", ... under the dummy "Dummy_Sunray01" turn
// slowly about the dummy's Y axis; the pieces whose heading lies in a given arc are shortened, and every piece's
// length flickers with Perlin noise. The pieces leave the scene's name map and render queue: only Render draws them.
#pragma once

#include <d3dx9math.h>

#include <vector>

#include "SunRays/SunRaysValues.h"

class GeomObject;
class Object;
class Scene;

struct SunRayPiece {
    GeomObject* pObject = nullptr;
    // The piece's local matrix as it was found.
    D3DXMATRIX base;
};

class SunRay {
public:
    SunRay();
    SunRay(const SunRay&) = delete;
    SunRay& operator=(const SunRay&) = delete;
    ~SunRay();

    // Takes the fan "Dummy_Sunray01" with its pieces out of the scene's own drawing; no dummy, no fan.
    void CreateRayMeshes(Scene* scene);
    // Turns the fan by dt seconds and sets each piece's length; without a dummy it does nothing.
    void Update(float dt);
    void Render();
    void RegisterTuningValues(TuningControl* tuning);

    Object* GetDummy() const { return m_pDummy; }
    int GetPieceCount() const { return int(m_Pieces.size()); }
    const SunRayPiece& GetPiece(int index) const { return m_Pieces[size_t(index)]; }
    int GetRayIndex() const { return m_nRayIndex; }
    float GetAngle() const { return m_fAngle; }
    float GetRotationSpeed() const { return m_fRotationSpeed; }
    float GetMinScaleArcLength() const { return m_fMinScaleArcLength; }
    float GetScaleArcLength() const { return m_fScaleArcLength; }
    // The length factor Update gave a piece for its heading (radians), before the noise.
    float ScaleForHeading(float heading) const;

private:
    Object* m_pDummy = nullptr;
    D3DXMATRIX m_Base;
    float m_fElapsed = 0.0f;
    float m_fAngle;
    float m_fRotationSpeed = 0.0f;
    std::vector<SunRayPiece> m_Pieces;
    float m_fMinScale = 0.0f;
    float m_fMinScaleAngle = 0.0f;
    float m_fScaleArcLength = 0.0f;
    float m_fMinScaleArcLength = 0.0f;
    float m_fNoiseFreq = 0.0f;
    float m_fNoiseScale = 0.0f;
    float m_fNoiseStrength = 0.0f;
    int m_nRayIndex = 0;
    TuningControl::CSetsByKey<SunRayFanValues> m_Values;
};
