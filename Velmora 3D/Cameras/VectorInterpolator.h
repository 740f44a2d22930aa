// VectorInterpolator: moves a 3D point from where it is to an end point over a fixed duration with a cosine ease
// (still at both ends), one segment at a time; the camera switcher moves the camera's eye and look-at point with it.
#pragma once

#include <d3dx9math.h>

// (1 - t) * a + t * b.
float LerpFloat(float t, float a, float b);

class VectorInterpolator {
public:
    VectorInterpolator() = default;
    // At rest at the start point.
    VectorInterpolator(const D3DXVECTOR3& start, const D3DXVECTOR3& end, float duration);

    // Each setter also brings the point to rest at the start point.
    void SetStart(const D3DXVECTOR3& start);
    void SetEnd(const D3DXVECTOR3& end);
    void SetDuration(float duration);
    // Current = segment start = segment end = start, elapsed = duration.
    void Reset();

    // Starts a segment from the current point to the end point; nothing happens when either the current point or
    // the running segment already ends there.
    void Begin();
    // Moves the current point by the seconds; lands exactly on the segment end once the duration has passed.
    // Returns the seconds the move did not use (all of them when nothing moves).
    float Advance(float seconds);

    const D3DXVECTOR3& GetCurrent() const { return m_Current; }
    const D3DXVECTOR3& GetSegmentEnd() const { return m_SegmentEnd; }
    float GetDuration() const { return m_fDuration; }
    float GetElapsed() const { return m_fElapsed; }
    // At rest: the current point equals the segment end exactly.
    bool IsMoving() const { return m_Current != m_SegmentEnd; }

private:
    D3DXVECTOR3 m_Start = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    D3DXVECTOR3 m_End = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    float m_fDuration = 15.0f;
    D3DXVECTOR3 m_Current = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    D3DXVECTOR3 m_SegmentStart = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    D3DXVECTOR3 m_SegmentEnd = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    float m_fElapsed = 15.0f;
};
