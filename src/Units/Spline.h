// Curves under the unit paths: a Catmull-Rom spline through points, queried by
// arc length, a single Hermite piece with its own arc-length table, and one
// line drawn straight on the device.
#pragma once

#include <d3d9.h>
#include <d3dx9math.h>

#include <memory>
#include <vector>

class CSpline {
public:
    struct TPoint {
        float distance; // arc length from the first point, written by the rebuild
        D3DXVECTOR3 position;
    };

    // One uniform Catmull-Rom piece from P1 (parameter 0) to P2 (parameter 1),
    // with a table that maps normalised arc length to the parameter.
    class TCatmullRomCurve {
    public:
        TCatmullRomCurve();
        void SetControlPoints(
                const D3DXVECTOR3& p0, const D3DXVECTOR3& p1, const D3DXVECTOR3& p2, const D3DXVECTOR3& p3);
        void ComputeLength();
        // The point at fraction u of the piece's length.
        void Evaluate(float u, D3DXVECTOR3& position);
        const D3DXVECTOR3& GetDirection() const { return m_Direction; }
        float GetLength() const { return m_fLength; }
        // P0 … P3; an index above 3 gives P0.
        const D3DXVECTOR3& GetControlPoint(int index) const;
        const std::vector<float>& GetTable() const { return m_Table; }
        void DrawDebug(const D3DXCOLOR& color, int count) const;

    private:
        D3DXVECTOR3 At(float s) const;

        int m_nResolution = 10;
        D3DXVECTOR3 m_P[4];
        float m_fLength = 0.0f;
        std::vector<float> m_Table;
        D3DXVECTOR3 m_Direction = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    };

    struct TSplineSegment {
        float start = 0.0f;
        float end = 0.0f;
        TCatmullRomCurve curve;
    };

    // One cubic Hermite piece whose table has a sample about every step units.
    class THermiteCurve {
    public:
        THermiteCurve(
                const D3DXVECTOR3& p0, const D3DXVECTOR3& t0, const D3DXVECTOR3& p1, const D3DXVECTOR3& t1, float step);
        void Evaluate(float u, D3DXVECTOR3& position);
        float GetLength() const { return m_fLength; }
        // Normalised in place when read.
        const D3DXVECTOR3& GetDirection();
        unsigned GetCount() const { return m_nCount; }

    private:
        D3DXVECTOR3 At(float s) const;

        D3DXVECTOR3 m_P0, m_T0, m_P1, m_T1;
        std::vector<float> m_Table;
        int m_nCachedIndex = 0;
        unsigned m_nCount = 0;
        float m_fStep;
        float m_fLength = 0.0f;
        D3DXVECTOR3 m_Direction = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    };

    CSpline() = default;

    void AddPoint(const D3DXVECTOR3& position);
    void RemovePoint(size_t index);
    // Empties points and segments; the dirty flag stays as it was.
    void Clear();
    size_t GetPointCount() const { return m_Points.size(); }
    TPoint& GetPointRecord(size_t index) { return m_Points[index]; }
    bool IsDirty() const { return m_bDirty; }
    size_t GetSegmentCount() const { return m_Segments.size(); }
    const TSplineSegment& GetSegment(size_t index) const { return *m_Segments[index]; }

    // The position at arc length distance; false (output untouched) outside the curve.
    bool GetPosition(float distance, D3DXVECTOR3& position);
    const D3DXVECTOR3& GetDirection() const { return m_Direction; }
    float GetLength();
    // The first point beyond distance whose straight distance from the position
    // at distance is radius; the last point when the curve ends first.
    void GetPositionAtChord(float distance, float radius, D3DXVECTOR3& position);

    void DrawDebug(const D3DXCOLOR& color);
    void DrawDirection(float distance, float length, const D3DXCOLOR& color);

private:
    void Rebuild();
    void AddSegment(size_t a, size_t b, size_t c, size_t d);

    std::vector<TPoint> m_Points;
    D3DXVECTOR3 m_Direction = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    // Shared so that a copied path shares the built pieces until either rebuilds.
    std::vector<std::shared_ptr<TSplineSegment>> m_Segments;
    bool m_bDirty = true;
};

// Chord sums of single pieces without a table: a Hermite piece at 0.01 steps,
// a Catmull-Rom piece as its length pass measures it.
float HermiteChordLength(const D3DXVECTOR3& p0, const D3DXVECTOR3& t0, const D3DXVECTOR3& p1, const D3DXVECTOR3& t1);
float CatmullRomChordLength(const D3DXVECTOR3& p0, const D3DXVECTOR3& p1, const D3DXVECTOR3& p2, const D3DXVECTOR3& p3);
// |a × b|; the cross product itself goes to cross when given.
float CrossLength(const D3DXVECTOR3& a, const D3DXVECTOR3& b, D3DXVECTOR3* cross = nullptr);
// One line between two points straight on the device, in the current
// transforms and states: positions only, no vertex shader.
void DrawLine(IDirect3DDevice9* device, const D3DXVECTOR3& from, const D3DXVECTOR3& to);
