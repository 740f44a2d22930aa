// Building octree and quadtree nodes over static-object boxes and their
// per-frame frustum pass.
#include "Scene/OctreeNode.h"

#include "DrawingUtils/DebugInfo.h"
#include "Scene/FrustumMath.h"
#include "Utils/Log.h"

#include <cfloat>

// The root takes all records, fits its box around them and splits it at the midpoint; each child
// then filters its parent's list by full containment. A record that straddles a split therefore
// stays in the ancestors only, and a node's list includes what its descendants hold.
// UpdateVisibility starts at the root and goes down only through partly visible nodes, so a box
// wholly in or out settles its whole list at once. Nodes own their children but not the records.
COctreeNode::COctreeNode() : m_Corners(8, D3DXVECTOR3(0, 0, 0)), m_BoxMax(0, 0, 0), m_BoxMin(0, 0, 0) { }

COctreeNode::~COctreeNode()
{
    ClearChildren();
}

void COctreeNode::ClearChildren()
{
    // Deleting a child runs its destructor, which comes back here, so the whole subtree goes.
    for (COctreeNode* pChild : m_Children) delete pChild;
    m_Children.clear();
}

void COctreeNode::SetCorners()
{
    // UpdateVisibility tests these stored corners, not the box, so they must be refreshed after
    // the box changes. Their order is irrelevant there, as they are only counted.
    const D3DXVECTOR3 &a = m_BoxMin, &b = m_BoxMax;
    m_Corners = {D3DXVECTOR3(a.x, a.y, a.z), D3DXVECTOR3(b.x, b.y, b.z), D3DXVECTOR3(a.x, a.y, b.z),
            D3DXVECTOR3(a.x, b.y, b.z), D3DXVECTOR3(b.x, a.y, b.z), D3DXVECTOR3(b.x, a.y, a.z),
            D3DXVECTOR3(b.x, b.y, a.z), D3DXVECTOR3(a.x, b.y, a.z)};
}

void COctreeNode::Build(
        const std::vector<StaticObjectRecord*>& records, int nKind, const COctreeNode* pParent, int nDepth)
{
    // The lists are emptied before the records are read, so the argument must not be this node's
    // own object list.
    ClearChildren();
    m_Objects.clear();
    if (pParent) {
        for (StaticObjectRecord* pRecord : pParent->m_Objects) {
            const D3DXVECTOR3 &hi = pRecord->boxMax, &lo = pRecord->boxMin;
            // The comparisons are inclusive: a flat box lying exactly on the split plane goes into
            // both halves.
            if (hi.x <= m_BoxMax.x && hi.y <= m_BoxMax.y && hi.z <= m_BoxMax.z && lo.x >= m_BoxMin.x
                    && lo.y >= m_BoxMin.y && lo.z >= m_BoxMin.z)
                m_Objects.push_back(pRecord);
        }
    } else {
        m_Objects = records;
        // Starting inside out lets the first record set both bounds; with no records the box stays
        // that way.
        m_BoxMax = D3DXVECTOR3(-FLT_MAX, -FLT_MAX, -FLT_MAX);
        m_BoxMin = D3DXVECTOR3(FLT_MAX, FLT_MAX, FLT_MAX);
        for (const StaticObjectRecord* pRecord : records) {
            D3DXVec3Maximize(&m_BoxMax, &m_BoxMax, &pRecord->boxMax);
            D3DXVec3Minimize(&m_BoxMin, &m_BoxMin, &pRecord->boxMin);
        }
        // Clamping at the root is enough, since children get one less each time. Depth 6 already
        // means 8^6 = 262144 octree leaves.
        if (nDepth > MaxDepth) {
            LogPrintf(&MainLog, "Octree: depth %i asked for, %i built\n", nDepth, MaxDepth);
            nDepth = MaxDepth;
        }
    }
    SetCorners();
    if (nDepth <= 0) return;

    // An unknown kind gives no children, leaving a single node. A quadtree splits x and y and
    // keeps the full z range.
    const size_t nChildren = nKind == KindOctree ? 8 : (nKind == KindQuadtree ? 4 : 0);
    const D3DXVECTOR3 mid = (m_BoxMin + m_BoxMax) * 0.5f;
    m_Children.resize(nChildren);
    for (size_t i = 0; i < nChildren; ++i) {
        // Children 0-3 take the upper z half (octree), odd ones the upper x
        // half, 0, 1, 4, 5 the upper y half.
        const bool bUpperX = (i & 1) != 0, bUpperY = (i & 2) == 0, bUpperZ = (i & 4) == 0;
        COctreeNode* pChild = new COctreeNode;
        pChild->m_BoxMin = D3DXVECTOR3(bUpperX ? mid.x : m_BoxMin.x, bUpperY ? mid.y : m_BoxMin.y,
                nKind == KindOctree ? (bUpperZ ? mid.z : m_BoxMin.z) : m_BoxMin.z);
        pChild->m_BoxMax = D3DXVECTOR3(bUpperX ? m_BoxMax.x : mid.x, bUpperY ? m_BoxMax.y : mid.y,
                nKind == KindOctree ? (bUpperZ ? m_BoxMax.z : mid.z) : m_BoxMax.z);
        m_Children[i] = pChild;
        pChild->Build(m_Objects, nKind, this, nDepth - 1);
    }
}

void COctreeNode::UpdateVisibility(const D3DXPLANE planes[6])
{
    // Children hold subsets of this list, so an empty node ends the walk and keeps its earlier
    // flags.
    if (m_Objects.empty()) return;
    m_bVisible = true;
    m_bFullyInside = false;
    int nInside = 0;
    for (int plane = 0; plane < 6; ++plane) {
        int nInsideThisPlane = 0;
        for (const D3DXVECTOR3& corner : m_Corners)
            if (PlaneDotCoord(planes[plane], corner) > 0.0f) ++nInsideThisPlane;
        // One plane with all eight corners on or behind it rejects the box.
        if (nInsideThisPlane == 0) {
            m_bVisible = false;
            break;
        }
        nInside += nInsideThisPlane;
    }
    // 48 is 6 planes times 8 corners, so every corner passed every plane.
    if (m_bVisible && nInside == 48) m_bFullyInside = true;

    if (m_bVisible && !m_bFullyInside) {
        for (COctreeNode* pChild : m_Children) pChild->UpdateVisibility(planes);
        return;
    }
    // Only two cases get here: fully inside clears the culled mark, fully outside sets it.
    for (StaticObjectRecord* pRecord : m_Objects) pRecord->pObject->SetOctreeCulled(!m_bFullyInside);
}

void COctreeNode::DrawBoxes(CDebugInfo* pDebugInfo) const
{
    if (!pDebugInfo) return;
    if (m_Children.empty() && m_Objects.empty()) {
        D3DXVECTOR3 corners[8];
        FillBoxCorners(corners, m_BoxMin, m_BoxMax);
        pDebugInfo->DrawBoxCorners(corners, D3DXCOLOR(1.0f, 0.0f, 0.0f, 1.0f));
    }
    for (const COctreeNode* pChild : m_Children) pChild->DrawBoxes(pDebugInfo);
}

void COctreeNode::RemoveObject(const OctreeCullable* pObject)
{
    for (auto it = m_Objects.begin(); it != m_Objects.end(); ++it) {
        if ((*it)->pObject == pObject) {
            m_Objects.erase(it);
            break;
        }
    }
    // Several nodes can list the same object, so every branch is searched. Boxes keep their size.
    for (COctreeNode* pChild : m_Children) pChild->RemoveObject(pObject);
}
