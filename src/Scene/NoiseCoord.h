// A three-axis noise generator driven by its own timers: each axis samples
// Perlin noise along its own time line at its own frequency. The camera
// rocking, the falling leaves and the flock use it.
#pragma once

#include "Utils/Timer.h"

#include <d3dx9math.h>

class CNoiseCoord {
public:
    CNoiseCoord();

    void SetFrequency(float x, float y, float z);
    void SetFrequency(const D3DXVECTOR3& frequency) { SetFrequency(frequency.x, frequency.y, frequency.z); }
    void SetFrequency(float f) { SetFrequency(f, f, f); }
    void GetFrequency(D3DXVECTOR3* pOut);

    // Signed noise scaled per axis; an axis is switched on by a strength that
    // is not negligible and never switched off again.
    void SetStrength(float x, float y, float z);
    void SetStrength(const D3DXVECTOR3& strength) { SetStrength(strength.x, strength.y, strength.z); }
    void SetStrength(float s) { SetStrength(s, s, s); }
    void GetStrength(D3DXVECTOR3* pOut) const { *pOut = m_Strength; }

    // Noise mapped to [0, 1] and then to [minimum, maximum] per axis.
    void SetRange(const D3DXVECTOR3& maximum, const D3DXVECTOR3& minimum);

    // Only counts when set before the first evaluation.
    void SetStartOffset(float x, float y, float z) { m_DefaultStartOffset = D3DXVECTOR3(x, y, z); }
    void SetStartOffset(const D3DXVECTOR3& offset) { m_DefaultStartOffset = offset; }
    void SetStartOffset(float s) { m_DefaultStartOffset = D3DXVECTOR3(s, s, s); }

    void SetPosition(const D3DXVECTOR3& position) { m_Position = position; }
    void SetPositionScale(const D3DXVECTOR3& scale) { m_PositionScale = scale; }
    void SetPositionScale(float s) { m_PositionScale = D3DXVECTOR3(s, s, s); }
    void GetPositionScale(D3DXVECTOR3* pOut) const { *pOut = m_PositionScale; }

    // Moves the output scale to the target over the duration (seconds).
    void FadeTo(float fTarget, float fDuration);
    float GetScale() const { return m_fScale; }

    // The result lives in one process-wide vector that the next evaluation of
    // any generator overwrites: copy it at once.
    const D3DXVECTOR3& Evaluate();

private:
    // The last noise an axis sampled and where: the scene's walks apply a generator twice a frame (from the camera's
    // step and from the scene's), at the same time and place, and the second takes the first's sample.
    struct Sample {
        float at[3];
        float noise;
        bool taken = false;
    };
    static float SampleNoise(Sample& last, float x, float y, float z);

    CLocalTimer m_TimerX, m_TimerY, m_TimerZ;
    D3DXVECTOR3 m_CurrentStartOffset;
    D3DXVECTOR3 m_Position;
    D3DXVECTOR3 m_PositionScale;
    D3DXVECTOR3 m_DefaultStartOffset;
    D3DXVECTOR3 m_Strength;
    D3DXVECTOR3 m_RangeMinimum;
    bool m_bSigned = true;
    bool m_bRangeMode = false;
    bool m_AxisEnabled[3] = {false, false, false};
    float m_fScale = 1.0f;
    bool m_bFading = false;
    CLocalTimer m_FadeTimer;
    float m_fFadeStart = 0.0f;
    float m_fFadeTarget = 0.0f;
    Sample m_LastSamples[3];
};
