// One placed grass copy and one rectangle of a grass area's sub-area grid:
// the copies that fell into it, their height range and the box drawn or
// culled as one unit.
#pragma once

#include <d3dx9math.h>

#include <cfloat>
#include <vector>

class GrassArea;

struct GrassItem {
    float x, y, z;
    float scale;
};

class GrassSubArea {
public:
    GrassSubArea(GrassArea* area, float minX, float minY, float maxX, float maxY);

    bool Contains(float x, float y) const { return m_fMinX <= x && x <= m_fMaxX && m_fMinY <= y && y <= m_fMaxY; }
    void AddItem(const GrassItem& item);
    const GrassItem* GetItem(int index) const;
    int GetItemCount() const { return m_nItemCount; }
    void ClearItems() { m_Items.clear(); }
    // The rectangle widened by halfWidth on every side, from the lowest item
    // z up to the highest plus the tuft's height.
    void ComputeCorners(float halfWidth, float height);

    GrassArea* GetArea() const { return m_pArea; }
    float GetMinX() const { return m_fMinX; }
    float GetMinY() const { return m_fMinY; }
    float GetMaxX() const { return m_fMaxX; }
    float GetMaxY() const { return m_fMaxY; }
    float GetMinZ() const { return m_fMinZ; }
    float GetMaxZ() const { return m_fMaxZ; }
    const D3DXVECTOR3* GetCorners() const { return m_Corners; }

    // The distance from the camera to the nearest corner of the box.
    void UpdateDistance(const D3DXVECTOR3& camera);
    // Whether the box passes the six view planes; stored as the visible flag.
    bool UpdateVisibility(const D3DXPLANE planes[6]);
    float GetDistance() const { return m_fDistance; }
    bool IsVisible() const { return m_bVisible; }
    int GetCount() const { return m_nItemCount; }

private:
    GrassArea* m_pArea;
    int m_nItemCount = 0;
    std::vector<GrassItem> m_Items;
    float m_fMinX, m_fMinY, m_fMaxX, m_fMaxY;
    float m_fMinZ = FLT_MAX;
    float m_fMaxZ = FLT_MIN;
    D3DXVECTOR3 m_Corners[8];
    bool m_bVisible = true;
    float m_fDistance = 0.0f;
};

// Eight box corners, bottom face first, each face (min, min), (max, min),
// (max, max), (min, max) in x and y.
// A box passes a plane when some corner lies strictly on its inner side, and
// is in view when it passes all six.
bool BoxPassesPlanes(const D3DXVECTOR3 corners[8], const D3DXPLANE planes[6]);
