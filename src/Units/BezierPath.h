// A chain of cubic Bézier segments grown one control point at a time, resampled
// at equal distances into a Catmull-Rom spline for every position query.
#pragma once

#include "Units/Spline.h"

#include <vector>

class CBezierPath {
public:
    struct TBezierSegment {
        float start;
        float end;
        D3DXVECTOR3 P0, P1, P2, P3;
    };

    CBezierPath() = default;

    void AddPoint(const D3DXVECTOR3& position);
    // Empties points, segments and the spline; the measured chain length and
    // the spline's dirty flag stay as they were.
    void Clear();
    void Build();
    void SetSplinePointsPerSegment(int count);

    bool GetPosition(float distance, D3DXVECTOR3& position);
    float GetLength();
    float GetBezierLength() const { return m_fBezierLength; }
    // Evaluates the chain itself, without the spline.
    bool GetBezierPosition(float distance, D3DXVECTOR3& position);
    const D3DXVECTOR3& GetDirection() const { return m_Direction; }
    size_t GetPointCount() const { return m_ControlPoints.size(); }
    const D3DXVECTOR3& GetPoint(size_t index) const { return m_ControlPoints[index]; }
    size_t GetSegmentCount() const { return m_Segments.size(); }
    const TBezierSegment& GetSegment(size_t index) const { return m_Segments[index]; }
    bool IsBuilt() const { return m_bBuilt; }
    CSpline& GetSpline() { return m_Spline; }

    void DrawDebug(const D3DXCOLOR& color);

private:
    float MeasureSegment(const TBezierSegment& segment) const;

    std::vector<D3DXVECTOR3> m_ControlPoints;
    std::vector<TBezierSegment> m_Segments;
    float m_fBezierLength = 0.0f;
    int m_nSamplesPerSegment = 20;
    CSpline m_Spline;
    bool m_bBuilt = false;
    int m_nSplinePointsPerSegment = 3;
    D3DXVECTOR3 m_Direction = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
};

// The point at parameter t of a cubic Bézier, computed in double precision.
D3DXVECTOR3 CubicBezierPoint(
        const D3DXVECTOR3& p0, const D3DXVECTOR3& p1, const D3DXVECTOR3& p2, const D3DXVECTOR3& p3, float t);
