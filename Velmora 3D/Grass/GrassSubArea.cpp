// Sub-areas of a grass area: membership, the item list and the box.
#include "Grass/GrassSubArea.h"

#include "DrawingUtils/DebugInfo.h"

#include <algorithm>

// Gathers the grass copies of one grid rectangle and reduces them to a box for distance and view
// tests. Add every item before ComputeCorners: the corners are a snapshot of the height range, and
// UpdateDistance and UpdateVisibility read nothing else.
GrassSubArea::GrassSubArea(GrassArea* area, float minX, float minY, float maxX, float maxY)
    : m_pArea(area), m_fMinX(minX), m_fMinY(minY), m_fMaxX(maxX), m_fMaxY(maxY)
{
    for (D3DXVECTOR3& corner : m_Corners) corner = D3DXVECTOR3(0, 0, 0);
}

void GrassSubArea::AddItem(const GrassItem& item)
{
    m_Items.push_back(item);
    // Counted apart from the list, so the count survives ClearItems.
    ++m_nItemCount;
    m_fMinZ = std::min(m_fMinZ, item.z);
    m_fMaxZ = std::max(m_fMaxZ, item.z);
}

const GrassItem* GrassSubArea::GetItem(int index) const
{
    // The pointer goes into the vector, so a later AddItem or ClearItems can invalidate it.
    return index >= 0 && size_t(index) < m_Items.size() ? &m_Items[size_t(index)] : nullptr;
}

void GrassSubArea::ComputeCorners(float halfWidth, float height)
{
    FillBoxCorners(m_Corners, D3DXVECTOR3(m_fMinX - halfWidth, m_fMinY - halfWidth, m_fMinZ),
            D3DXVECTOR3(m_fMaxX + halfWidth, m_fMaxY + halfWidth, m_fMaxZ + height));
}

void GrassSubArea::UpdateDistance(const D3DXVECTOR3& camera)
{
    m_fDistance = FLT_MAX;
    for (const D3DXVECTOR3& corner : m_Corners) {
        const D3DXVECTOR3 to = corner - camera;
        // Corners only: from the middle of a flat 10 by 10 box this gives about 7.07, not 0.
        m_fDistance = std::min(m_fDistance, D3DXVec3Length(&to));
    }
}

bool GrassSubArea::UpdateVisibility(const D3DXPLANE planes[6])
{
    m_bVisible = BoxPassesPlanes(m_Corners, planes);
    return m_bVisible;
}

bool BoxPassesPlanes(const D3DXVECTOR3 corners[8], const D3DXPLANE planes[6])
{
    for (int p = 0; p < 6; ++p) {
        bool passes = false;
        const D3DXPLANE& plane = planes[p];
        for (int c = 0; c < 8 && !passes; ++c)
            passes = plane.a * corners[c].x + plane.b * corners[c].y + plane.c * corners[c].z + plane.d > 0.0f;
        // One plane with all eight corners outside rejects the box; different corners may satisfy
        // different planes, so a box just out of view can still pass.
        if (!passes) return false;
    }
    return true;
}

