// Building the ground grid by vertical rays, checking cache files against the
// object's geometry, and the height, position, node and path queries.
#include "Scene/Surface.h"

#include "Utils/Log.h"

#include <cmath>

// Generate lays the node grid and Load restores it from a file; both then link the neighbours,
// prepare the node list and set m_bInitialised, in that order. The queries look at that flag first
// and read the finished net. Save and Load tie a file to its object through the object's hash, for
// which Save needs the m_pSource kept by either route. Obstacles act only inside Generate, so they
// have to be added before it runs.
GeometryHash ComputeMeshHash(const SurfaceSource* pObject, unsigned nMesh)
{
    GeometryHash hash;
    if (!pObject || nMesh >= pObject->GetMeshCount()) return hash;
    for (const D3DXVECTOR3& position : pObject->GetMeshPositions(nMesh)) hash.Fold(position);
    return hash;
}

// A null object or one without meshes gives the default hash, a single mesh the fold over its
// vertices in order, and several meshes the fixed value (0, 0, 0) whatever their vertices are.
GeometryHash ComputeObjectHash(const SurfaceSource* pObject)
{
    if (!pObject || pObject->GetMeshCount() == 0) return GeometryHash();
    if (pObject->GetMeshCount() == 1) return ComputeMeshHash(pObject, 0);
    return GeometryHash(0, 0, 0);
}

bool Surface::Generate(const SurfaceSource* pObject, int nColumns, int nRows)
{
    if (!pObject) {
        LogPrintf(&MainLog, "Error while generating surface. Object to generate surface does not exist.\n");
        return false;
    }
    // Checked before the node counts (one more than the cells) are formed, so they can't overflow.
    if (nColumns >= kMaxSurfaceNodesPerAxis || nRows >= kMaxSurfaceNodesPerAxis) {
        LogPrintf(
                &MainLog, "Error while generating surface. A grid of %i by %i cells is too large.\n", nColumns, nRows);
        return false;
    }
    const D3DXVECTOR3 boundsMax = pObject->GetWorldBoundsMax(), boundsMin = pObject->GetWorldBoundsMin();
    m_pSource = pObject;
    // The net starts at the low corner of the world box and spans its full width and depth, so the
    // ray origins below must use the same corner and cell sizes for a node to sit where its ray
    // fell.
    m_Net.Init(boundsMin.x, boundsMin.y, boundsMax.x - boundsMin.x, boundsMax.y - boundsMin.y, nColumns + 1, nRows + 1);
    const D3DXVECTOR3 down(0.0f, 0.0f, -1.0f);
    for (int r = 0; r <= nRows && m_Net.HasSlots(); ++r) {
        for (int c = 0; c <= nColumns; ++c) {
            // Starting one unit above the box keeps the ray's origin off the object, even where
            // its top is flat at boundsMax.z. A point whose ray misses gets no node and stays a
            // hole in the grid.
            const D3DXVECTOR3 origin(
                    boundsMin.x + c * m_Net.GetCellSizeX(), boundsMin.y + r * m_Net.GetCellSizeY(), boundsMax.z + 1.0f);
            D3DXVECTOR3 hit;
            if (pObject->IntersectRay(origin, down, &hit)) m_Net.AddNode(hit.z, r, c);
        }
    }
    // Nodes have to go before the links are made, or neighbours would be linked to nodes that are
    // then removed.
    RemoveNodesUnderObstacles();
    m_Net.LinkNeighbours();
    m_Net.PrepareNodeList();
    m_bInitialised = true;
    return true;
}

// Casts a ray down through each remaining node's column, from one unit above the obstacle's top.
// The height of the hit is not asked for, so an obstacle well above the ground, such as a bridge,
// clears the nodes beneath it too.
void Surface::RemoveNodesUnderObstacles()
{
    const D3DXVECTOR3 down(0.0f, 0.0f, -1.0f);
    for (const SurfaceSource* pObstacle : m_Obstacles) {
        const float fTop = pObstacle->GetWorldBoundsMax().z + 1.0f;
        // Every node, the last row and column included.
        for (int r = 0; r <= m_Net.GetRowCells(); ++r) {
            for (int c = 0; c <= m_Net.GetColumnCells(); ++c) {
                const NetNode* pNode = m_Net.GetNode(r, c);
                // There is no node where the ground ray missed or an earlier obstacle already took
                // it.
                if (!pNode) continue;
                const D3DXVECTOR3 origin(pNode->GetPosition().x, pNode->GetPosition().y, fTop);
                if (pObstacle->IntersectRay(origin, down, nullptr)) m_Net.RemoveNode(r, c);
            }
        }
    }
}

bool Surface::Load(const char* szFileName, const SurfaceSource* pObject, int nExpectedColumns, int nExpectedRows)
{
    // A failed load returns before the flag and m_pSource are changed.
    if (!m_Net.Load(szFileName, ComputeObjectHash(pObject), nExpectedColumns, nExpectedRows)) return false;
    m_Net.LinkNeighbours();
    m_Net.PrepareNodeList();
    m_bInitialised = true;
    m_pSource = pObject;
    return true;
}

bool Surface::Save(const char* szPath) const
{
    if (!m_bInitialised) {
        LogPrintf(&MainLog, "Error while saving surface. Trying to save uninitialized surface.\n");
        return false;
    }
    return m_Net.Save(szPath, ComputeObjectHash(m_pSource));
}

void Surface::AddObstacle(const SurfaceSource* pObstacle)
{
    if (pObstacle) m_Obstacles.push_back(pObstacle);
}

// Needs all four corner nodes of the cell, so a cell beside a hole has no height. The output is
// written only on success; IsValidPosition relies on that when it reads the caller's height after
// a failure.
bool Surface::GetSurfacePoint(float x, float y, D3DXVECTOR3* pOut) const
{
    if (!m_bInitialised) return false;
    int row = 0, column = 0;
    if (!m_Net.GetCell(x, y, &row, &column)) return false;
    const NetNode* pA = m_Net.GetNode(row, column);
    const NetNode* pB = m_Net.GetNode(row, column + 1);
    const NetNode* pC = m_Net.GetNode(row + 1, column + 1);
    const NetNode* pD = m_Net.GetNode(row + 1, column);
    if (!pA || !pB || !pC || !pD) return false;

    // Split along the diagonal A-C; ties go to A, B, C.
    const D3DXVECTOR3 &a = pA->GetPosition(), &c = pC->GetPosition();
    // Distances from corner A pick the triangle, with dy scaled to the cell's width so that the
    // diagonal test also works for oblong cells. In a 2 by 2 cell, a point 0.5 across and 1.5 up
    // from A uses D; 1 and 1 is a tie and uses B.
    const float dx = std::fabs(a.x - x), dy = std::fabs(a.y - y);
    const bool bUpper = dy * (m_Net.GetCellSizeX() / m_Net.GetCellSizeY()) > dx;
    const D3DXVECTOR3& p = bUpper ? pD->GetPosition() : pB->GetPosition();
    D3DXVECTOR3 n;
    const D3DXVECTOR3 pa = a - p, pc = c - p;
    D3DXVec3Cross(&n, &pa, &pc);
    D3DXVec3Normalize(&n, &n);
    if (n.z == 0.0f) return false; // a vertical cell has no height at a point
    // Solves the triangle's plane for z; the normal's sign cancels out. With A (0, 0, 0), B (2, 0,
    // 1) and C (2, 2, 2) the normal runs along (2, 2, -4), so at (1, 0.5) z is 1 - (-2 + 1) / -4 =
    // 0.75.
    const float z = p.z - (n.x * (x - p.x) + n.y * (y - p.y)) / n.z;
    if (pOut) *pOut = D3DXVECTOR3(x, y, z);
    return true;
}

bool Surface::IsValidPosition(float x, float y, D3DXVECTOR3* pPoint)
{
    // Without a grid there is nothing to judge by, so any position passes and the output stays as
    // it was.
    if (!m_bInitialised) return true;
    if (GetSurfacePoint(x, y, pPoint)) return true;
    // Off the complete cells: near enough to a node? Measured from (x, y) at
    // the caller's height, not from whatever else the output held.
    const D3DXVECTOR3 probe(x, y, pPoint ? pPoint->z : 0.0f);
    const NetNode* pNearest = m_Net.GetNearestNode(probe);
    if (!pNearest) return false;
    const D3DXVECTOR3 d = pNearest->GetPosition() - probe;
    // The reach is the sum of the two cell sides, 5 for cells of 2 by 3. The distance includes
    // height, so a probe far above or below the ground fails.
    return D3DXVec3Length(&d) <= m_Net.GetCellSizeX() + m_Net.GetCellSizeY();
}

NetNode* Surface::GetNodeAt(float x, float y) const
{
    if (!m_bInitialised) return nullptr;
    int row = 0, column = 0;
    if (!m_Net.GetCell(x, y, &row, &column)) return nullptr;
    // Row and column steps: the cell's own low corner first, then the nodes around it. The first
    // one present wins, which need not be the nearest to (x, y).
    const int offsets[9][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    for (const auto& offset : offsets)
        if (NetNode* pNode = m_Net.GetNode(row + offset[0], column + offset[1])) return pNode;
    return nullptr;
}

NetNode* Surface::GetNode(int nRow, int nColumn) const
{
    return m_bInitialised ? m_Net.GetNode(nRow, nColumn) : nullptr;
}

NetNode* Surface::GetRandomNode()
{
    return m_bInitialised ? m_Net.GetRandomNode() : nullptr;
}

NetNode* Surface::GetRandomNodeInRing(float fDistance1, float fDistance2, const D3DXVECTOR3& position)
{
    return m_bInitialised ? m_Net.GetRandomNodeInRing(fDistance1, fDistance2, position) : nullptr;
}

bool Surface::FindPath(NetNode* pStart, NetNode* pTarget, std::list<NetNode*>& path, bool bSmooth)
{
    // These refusals come before the clear, so they leave the caller's list as it was; after it,
    // an earlier path is gone even if the search fails.
    if (!m_bInitialised || !pStart || !pTarget || pStart == pTarget) return false;
    path.clear();
    return m_Net.FindPath(pStart, pTarget, path, bSmooth);
}

bool Surface::FindPathFromPosition(
        const D3DXVECTOR3& position, NetNode* pTarget, std::list<NetNode*>& path, bool bSmooth)
{
    if (!m_bInitialised) return false;
    path.clear();
    return m_Net.FindPathFromPosition(position, pTarget, path, bSmooth);
}

void Surface::DrawDebug(CDebugInfo* pDebugInfo) const
{
    if (m_bInitialised) m_Net.DrawDebug(pDebugInfo);
}
