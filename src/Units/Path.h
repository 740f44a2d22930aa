// The route a unit follows: a smooth curve, a polyline, a straight line or an
// arc, built from a surface node search, from points, or as a blend from one
// path onto another. Queried by distance travelled.
#pragma once

#include "Units/BezierPath.h"

#include <d3dx9math.h>

#include <vector>

class Surface;
class NetNode;
class Object;
class CDebugInfo;
class CUnit;
class UnitManager;

class CPath {
public:
    enum Kind { KindNone = 0, KindSmooth = 1, KindPolyline = 2, KindStraight = 3, KindRound = 4 };
    // 1: the angle decreases as the unit travels; 2: it increases.
    enum Sense { SenseDecreasing = 1, SenseIncreasing = 2 };

    struct TPolylinePoint {
        float distance;
        D3DXVECTOR3 position;
    };

    CPath();

    void SetSurface(Surface* surface) { m_pSurface = surface; }
    Surface* GetSurface() const { return m_pSurface; }
    bool GetUseSurface() const { return m_bUseSurface; }
    void SetUseSurface(bool use) { m_bUseSurface = use; }
    bool GetLoop() const { return m_bLoop; }
    void SetLoop(bool loop) { m_bLoop = loop; }
    void SetSmoothPath(bool smooth) { m_bSmoothPath = smooth; }
    int GetKind() const { return m_nKind; }

    // Writes the position (and usually the heading) at distance; a looped path
    // wraps distance and writes it back. False at or beyond the end and on failure.
    bool GetPosition(float& distance, D3DXVECTOR3& position);
    const D3DXVECTOR3& GetDirection() const { return m_Direction; }
    float GetLength();
    // The sampled point of the path nearest to point, and its distance.
    bool FindNearestPosition(D3DXVECTOR3& nearest, float& distance, const D3DXVECTOR3& point);
    // Whether the path is cut (a failed query, or a point another unit takes)
    // within distance, tested at count points.
    bool IsBlocked(const CUnit* unit, const UnitManager* manager, int count, float distance);
    // Whether the end comes within distance (tested at count points).
    bool ReachesEndWithin(float distance, int count);
    // The smooth-kind lookup alone.
    bool GetSmoothPosition(float distance, D3DXVECTOR3& position);

    bool Clear();
    bool BuildPathBetweenNodes(NetNode* from, NetNode* to);
    bool BuildPathFromPosition(const D3DXVECTOR3& start, NetNode* target);
    bool BuildPath(const D3DXVECTOR3& start, const D3DXVECTOR3& target);
    bool SetLine(const D3DXVECTOR3& start, const D3DXVECTOR3& end);
    bool SetRound(const D3DXVECTOR3& start, const D3DXVECTOR3& centre, int sense, float angle);
    bool BuildArc(const D3DXVECTOR3& start, const D3DXVECTOR3& centre, const D3DXVECTOR3& end);
    bool BuildArcAroundObject(const D3DXVECTOR3& start, Object* centre, Object* end);
    bool BuildCustomPath(const std::vector<D3DXVECTOR3>& points);
    bool BuildCustomPathPolyline(const std::vector<D3DXVECTOR3>& points);
    // Joins this path at distance smoothly onto newPath; newDistance receives
    // where on newPath the join arrives.
    bool BuildIntermediatePath(float distance, CPath* newPath, float& newDistance, float blendLength);
    bool Resample(CPath& source, int count);

    void DrawDebug(CDebugInfo* overlay);

    const std::vector<TPolylinePoint>& GetPolyline() const { return m_Polyline; }
    CBezierPath& GetSmoothCurve() { return m_SmoothCurve; }
    const std::vector<NetNode*>& GetNodePath() const { return m_NodePath; }
    float GetRoundRadius() const { return m_fRoundRadius; }

private:
    D3DXVECTOR3 QuerySeed() const;
    bool CorrectBySurface(D3DXVECTOR3& position);
    void SetPolyline(const std::vector<D3DXVECTOR3>& points);
    void AddPolylinePoint(const D3DXVECTOR3& point);

    Surface* m_pSurface = nullptr;
    std::vector<NetNode*> m_NodePath;
    CBezierPath m_SmoothCurve;
    std::vector<TPolylinePoint> m_Polyline;
    D3DXVECTOR3 m_LineEnd;
    D3DXVECTOR3 m_LineStart;
    D3DXVECTOR3 m_Position;
    D3DXVECTOR3 m_Direction;
    int m_nKind = KindNone;
    D3DXVECTOR3 m_RoundCentre;
    float m_fRoundRadius = 0.0f;
    float m_fRoundStartAngle = 0.0f;
    float m_fRoundAngle = 0.0f;
    int m_nRoundSense = SenseDecreasing;
    bool m_bUseSurface = true;
    bool m_bLoop = false;
    bool m_bSmoothPath = true;
};

// The largest float marks an unset position or vector.
constexpr float UnsetValue = 3.4028235e38f;
inline const D3DXVECTOR3 UnsetVector(UnsetValue, UnsetValue, UnsetValue);
