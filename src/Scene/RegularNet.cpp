// The ground grid: slots by row and column, neighbour links, the node list,
// nearest-node and random picks, and the named node collections.
#include "Scene/RegularNet.h"

#include "DrawingUtils/DebugInfo.h"
#include "Utils/Log.h"
#include "Utils/VectorMath.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// The grid owns its nodes through rows of slots, where a null slot is a hole, while links, the
// node list and the collections only borrow pointers. The expected order is Init, AddNode for each
// slot, LinkNeighbours, then PrepareNodeList, which flattens the slots for the radius, random and
// far-away lookups. RemoveNode and Clear drop the borrowed pointers along with the nodes. Points
// map to slots through GetCell, with rows along y and columns along x.
uint32_t Bits(float f)
{
    uint32_t u;
    // Copying the bytes keeps the exact bit pattern without breaking aliasing rules, so 0.0 and
    // -0.0 give different words.
    std::memcpy(&u, &f, 4);
    return u;
}

} // namespace

void GeometryHash::Fold(const D3DXVECTOR3& position)
{
    // XOR makes the result independent of vertex order, and folding the same position twice
    // cancels it out.
    words[0] ^= Bits(position.x);
    words[1] ^= Bits(position.y);
    words[2] ^= Bits(position.z);
}

void GeometryHash::Fold(const GeometryHash& other)
{
    for (int i = 0; i < 3; ++i) words[i] ^= other.words[i];
}

bool GeometryHash::operator==(const GeometryHash& other) const
{
    return words[0] == other.words[0] && words[1] == other.words[1] && words[2] == other.words[2];
}

// The aux value stays at FLT_MAX until PrepareNodeList zeroes it.
NetNode::NetNode(const D3DXVECTOR3& position) : m_Position(position), m_fAux(FLT_MAX)
{
    // One LinkNeighbours run adds at most four straight and four diagonal links.
    m_Links.reserve(8);
}

void NetNode::AddNeighbour(NetNode* pNode)
{
    // The link is one-way and its distance is fixed now; moving either node later does not update
    // it. Repeated calls add duplicates.
    if (pNode) m_Links.push_back({Distance(m_Position, pNode->m_Position), pNode});
}

void NetNode::RemoveNeighbour(const NetNode* pNode)
{
    for (auto it = m_Links.begin(); it != m_Links.end();) it = it->pNode == pNode ? m_Links.erase(it) : it + 1;
}

NetNode::Link NetNode::GetLink(size_t nIndex) const
{
    return nIndex < m_Links.size() ? m_Links[nIndex] : Link {0.0f, nullptr};
}

void NodeCollection::AddNodesByPosition(float fRadius, const D3DXVECTOR3& position)
{
    // Reads the owner's node list, so nothing is found before PrepareNodeList has built it.
    // Calling twice adds the same nodes again.
    for (size_t i = 0; i < m_pOwner->GetNodeCount(); ++i) {
        NetNode* pNode = m_pOwner->GetListedNode(i);
        if (Distance(pNode->GetPosition(), position) <= fRadius) m_Nodes.push_back(pNode);
    }
}

void NodeCollection::AddNodes(GeomObject*)
{
    LogPrintf(&MainLog, "NodeCollection::AddNodes(GeomObject* _pAreaBoundingBox) not implemented. \n");
}

void NodeCollection::RemoveNode(const NetNode* pNode)
{
    for (auto it = m_Nodes.begin(); it != m_Nodes.end();) it = *it == pNode ? m_Nodes.erase(it) : it + 1;
}

NetNode* NodeCollection::GetRandomNode() const
{
    // A node stored twice is twice as likely to be picked.
    return m_Nodes.empty() ? nullptr : m_Nodes[std::rand() % m_Nodes.size()];
}

// The inverted height range lets the first AddNode set both ends.
RegularNet::RegularNet()
    : m_fMinHeight(FLT_MAX), m_fMaxHeight(-FLT_MAX), m_pOpenList(new std::vector<NetNode*>),
      m_pNextList(new std::vector<NetNode*>)
{ }

RegularNet::~RegularNet()
{
    Clear();
    delete m_pOpenList;
    delete m_pNextList;
}

void RegularNet::Clear()
{
    // Collections go first because they point at the nodes deleted next; any NodeCollection
    // pointer a caller kept is invalid from here on.
    ClearCollections();
    for (auto* pRow : m_Rows) {
        for (NetNode* pNode : *pRow) delete pNode;
        delete pRow;
    }
    m_Rows.clear();
    // The list only borrows the nodes, already deleted with their rows. Resetting the flag lets
    // PrepareNodeList collect again for the next grid.
    m_NodeList.clear();
    m_bNodeListBuilt = false;
    m_fMinHeight = FLT_MAX;
    m_fMaxHeight = -FLT_MAX;
}

void RegularNet::Init(float fOriginX, float fOriginY, float fExtentX, float fExtentY, int nNodeColumns, int nNodeRows)
{
    // A grid laid again starts empty: no node, list entry or collection of the last one survives.
    Clear();
    m_fOriginX = fOriginX;
    m_fOriginY = fOriginY;
    m_fExtentX = fExtentX;
    m_fExtentY = fExtentY;
    // Nodes sit on cell borders: 11 columns over an extent of 100 make 10 cells of size 10.
    m_nColCells = nNodeColumns - 1;
    m_nRowCells = nNodeRows - 1;
    // With no cells the size is 0, and GetCell then rejects every point because its division gives
    // infinity or NaN.
    m_fCellSizeX = m_nColCells != 0 ? fExtentX / m_nColCells : 0.0f;
    m_fCellSizeY = m_nRowCells != 0 ? fExtentY / m_nRowCells : 0.0f;
    if (m_nColCells < 1 || m_nRowCells < 1) return;
    // The product is taken in 64 bits so that two large counts cannot overflow before the
    // comparison.
    if (nNodeColumns > kMaxSurfaceNodesPerAxis || nNodeRows > kMaxSurfaceNodesPerAxis
            || int64_t(nNodeColumns) * nNodeRows > kMaxSurfaceSlots) {
        LogPrintf(&MainLog, "RegularNet: a grid of %i by %i nodes is too large, left empty\n", nNodeColumns, nNodeRows);
        // An empty grid has no cells: queries must not walk the size that was refused.
        m_nColCells = m_nRowCells = 0;
        return;
    }
    // All rows get the same length, which GetNearestNode relies on when it reads the column count
    // from the first one.
    m_Rows.resize(nNodeRows);
    for (auto& pRow : m_Rows) pRow = new std::vector<NetNode*>(nNodeColumns, nullptr);
}

// Nodes must be added before PrepareNodeList first runs, since that collects the slots only once
// per grid; a later node would not be listed.
void RegularNet::AddNode(float fHeight, int nRow, int nColumn)
{
    if (nRow < 0 || nRow >= int(m_Rows.size()) || nColumn < 0 || nColumn >= int(m_Rows[nRow]->size())) return;
    // The reference stays valid through RemoveNode, which nulls the slot but does not resize the
    // row.
    NetNode*& pSlot = (*m_Rows[nRow])[nColumn];
    if (pSlot) {
        // A node already listed or linked must not be left dangling.
        RemoveNode(nRow, nColumn);
    }
    // With origin 5 and cell size 10, column 3 lies at x = 35.
    pSlot = new NetNode(D3DXVECTOR3(nColumn * m_fCellSizeX + m_fOriginX, nRow * m_fCellSizeY + m_fOriginY, fHeight));
    // The range only widens here; RemoveNode does not narrow it again.
    if (fHeight > m_fMaxHeight) m_fMaxHeight = fHeight;
    if (fHeight < m_fMinHeight) m_fMinHeight = fHeight;
}

NetNode* RegularNet::GetNode(int nRow, int nColumn) const
{
    // Out of range and hole both answer null, so callers may pass indices such as r - 1 without
    // checking them first.
    if (nRow < 0 || nRow >= int(m_Rows.size()) || nColumn < 0 || nColumn >= int(m_Rows[nRow]->size())) return nullptr;
    return (*m_Rows[nRow])[nColumn];
}

void RegularNet::RemoveNode(int nRow, int nColumn)
{
    NetNode* pNode = GetNode(nRow, nColumn);
    if (!pNode) return;
    // The node's own links are used to find who points back at it, which works because
    // LinkNeighbours links both ends. Only the neighbours' lists change, so the index stays valid.
    for (size_t i = 0; i < pNode->GetLinkCount(); ++i) pNode->GetLink(i).pNode->RemoveNeighbour(pNode);
    for (auto it = m_NodeList.begin(); it != m_NodeList.end();) it = *it == pNode ? m_NodeList.erase(it) : it + 1;
    for (NodeCollection* pCollection : m_Collections) pCollection->RemoveNode(pNode);
    (*m_Rows[nRow])[nColumn] = nullptr;
    // Deletion comes last, after the links, list, collections and slot have let go of the pointer.
    delete pNode;
}

// Run this once, after all nodes are added: it appends without looking for existing links. In a
// full grid an inner node gets 8 links and a corner node 3. Both ends of a diagonal see the same
// two nodes beside it, so links always come in pairs.
void RegularNet::LinkNeighbours()
{
    for (int r = 0; r < int(m_Rows.size()); ++r) {
        for (int c = 0; c < int(m_Rows[r]->size()); ++c) {
            NetNode* pNode = GetNode(r, c);
            if (!pNode) continue;
            NetNode* pUp = GetNode(r - 1, c);
            NetNode* pRight = GetNode(r, c + 1);
            NetNode* pDown = GetNode(r + 1, c);
            NetNode* pLeft = GetNode(r, c - 1);
            pNode->AddNeighbour(pUp);
            pNode->AddNeighbour(pRight);
            pNode->AddNeighbour(pDown);
            pNode->AddNeighbour(pLeft);
            // A diagonal only where both nodes beside it exist: paths never cut the corner of a hole.
            if (pUp) {
                // The diagonal slot itself may be a hole; AddNeighbour ignores the null.
                if (pLeft) pNode->AddNeighbour(GetNode(r - 1, c - 1));
                if (pRight) pNode->AddNeighbour(GetNode(r - 1, c + 1));
            }
            if (pDown) {
                if (pLeft) pNode->AddNeighbour(GetNode(r + 1, c - 1));
                if (pRight) pNode->AddNeighbour(GetNode(r + 1, c + 1));
            }
        }
    }
}

void RegularNet::PrepareNodeList()
{
    // Nodes are collected row by row on the first call only; later calls just reset the aux values
    // below.
    if (!m_bNodeListBuilt) {
        for (auto* pRow : m_Rows)
            for (NetNode* pNode : *pRow)
                if (pNode) m_NodeList.push_back(pNode);
        m_bNodeListBuilt = true;
    }
    for (NetNode* pNode : m_NodeList) pNode->ClearAuxValue();
}

bool RegularNet::GetCell(float x, float y, int* pRow, int* pColumn) const
{
    const float fRow = (y - m_fOriginY) / m_fCellSizeY;
    const float fColumn = (x - m_fOriginX) / m_fCellSizeX;
    // Far or undefined points have no cell index (and must not overflow one).
    if (!(std::fabs(fRow) < 1e9f) || !(std::fabs(fColumn) < 1e9f)) return false;
    *pRow = static_cast<int>(fRow);
    *pColumn = static_cast<int>(fColumn);
    return true;
}

// The answer is near in slot steps rather than exactly nearest: inside the grid the slot at the
// point's cell index wins if filled, then the closest ring with a node. With cell size 10, an
// offset of 9 still gives column 0. Only the list scan compares real distances. PrepareNodeList
// must have run, or a point outside the cells gets null.
NetNode* RegularNet::GetNearestNode(const D3DXVECTOR3& position)
{
    int row = 0, column = 0;
    const bool bHasCell = GetCell(position.x, position.y, &row, &column);
    if (bHasCell && !(row < 0 || row >= m_nRowCells || column < 0 || column >= m_nColCells)) {
        if (NetNode* pNode = GetNode(row, column)) return pNode;
    } else {
        // Counts how many cells the point lies beyond the grid, on the worse axis. Row -10 gives
        // 10; an index equal to the cell count, the last line of nodes, gives 0.
        int64_t m = 0;
        if (bHasCell) {
            const int64_t dr = row < 0 ? -int64_t(row) : int64_t(row) - m_nRowCells;
            const int64_t dc = column < 0 ? -int64_t(column) : int64_t(column) - m_nColCells;
            m = dr > dc ? dr : dc;
        }
        // Far out, growing rings would visit many empty slots, so the list is scanned once m
        // squared reaches its size: 10 cells away with 100 nodes scans. This also keeps the ring
        // indices below close to the grid.
        if (!bHasCell || m * m >= int64_t(m_NodeList.size())) {
            NetNode* pBest = nullptr;
            float fBest = FLT_MAX;
            for (NetNode* pNode : m_NodeList) {
                const float d = Distance(pNode->GetPosition(), position);
                if (d < fBest) {
                    fBest = d;
                    pBest = pNode;
                }
            }
            return pBest;
        }
        if (NetNode* pNode = GetNode(row, column)) return pNode;
    }
    // Square rings around the cell, top and bottom rows then the sides, each clipped to the grid: a sparse grid
    // costs at most one look at every slot, never the whole square of its longer side.
    const int nRows = int(m_Rows.size()), nColumns = nRows ? int(m_Rows[0]->size()) : 0;
    if (nColumns == 0) return nullptr;
    // Ring k lies k + 1 slots away, so k = 0 covers the eight slots around the cell. The first
    // node met is returned, in scan order within the ring.
    for (int k = 0;; ++k) {
        const int top = row - 1 - k, left = column - 1 - k, bottom = row + 1 + k, right = column + 1 + k;
        // Once the ring is past all four edges, no slot is left to look at.
        if (top < 0 && left < 0 && bottom >= nRows && right >= nColumns) break;
        // GetNode answers null outside the grid, so only the ranges are clipped here.
        const int firstColumn = std::max(left, 0), lastColumn = std::min(right, nColumns - 1);
        if ((top >= 0 && top < nRows) || (bottom >= 0 && bottom < nRows)) {
            for (int c = firstColumn; c <= lastColumn; ++c) {
                if (NetNode* pNode = GetNode(top, c)) return pNode;
                if (NetNode* pNode = GetNode(bottom, c)) return pNode;
            }
        }
        // The corners were covered by the top and bottom rows, so the sides start one row in at
        // each end.
        const int firstRow = std::max(top + 1, 0), lastRow = std::min(bottom - 1, nRows - 1);
        if ((left >= 0 && left < nColumns) || (right >= 0 && right < nColumns)) {
            for (int r = firstRow; r <= lastRow; ++r) {
                if (NetNode* pNode = GetNode(r, left)) return pNode;
                if (NetNode* pNode = GetNode(r, right)) return pNode;
            }
        }
    }
    return nullptr;
}

bool RegularNet::IsOnCompleteCell(const D3DXVECTOR3& position) const
{
    int row = 0, column = 0;
    if (!GetCell(position.x, position.y, &row, &column)) return false;
    // The cell needs all four corner nodes. On the last row or column the next index is outside,
    // so a point on the far edge fails.
    return GetNode(row, column) && GetNode(row, column + 1) && GetNode(row + 1, column + 1) && GetNode(row + 1, column);
}

bool RegularNet::IsSegmentOnSurface(const D3DXVECTOR3& from, const D3DXVECTOR3& to, int nSteps) const
{
    if (nSteps <= 0) return true;
    const D3DXVECTOR3 step = (to - from) / float(nSteps);
    // The start point is not tested, the end point is: 4 steps over a length of 20 test at 5, 10,
    // 15 and 20. A gap between two samples goes unnoticed, so the step count sets the precision.
    for (int i = 1; i <= nSteps; ++i)
        if (!IsOnCompleteCell(from + float(i) * step)) return false;
    return true;
}

NetNode* RegularNet::GetRandomNode()
{
    // Built on demand, so this pick works without an earlier PrepareNodeList call.
    if (!m_bNodeListBuilt) PrepareNodeList();
    return m_NodeList.empty() ? nullptr : m_NodeList[std::rand() % m_NodeList.size()];
}

NetNode* RegularNet::GetRandomNodeInRing(float fDistance1, float fDistance2, const D3DXVECTOR3& position)
{
    int row = 0, column = 0;
    if (!GetCell(position.x, position.y, &row, &column)) return nullptr;
    const float fReachX = fDistance1 / m_fCellSizeX, fReachY = fDistance1 / m_fCellSizeY;
    // Both the index and the reach stay under 1e9, so their sum stays under 2e9 and fits an int in
    // the casts below. The negated test also rejects NaN.
    if (!(std::fabs(fReachX) < 1e9f) || !(std::fabs(fReachY) < 1e9f)) return nullptr;
    const int firstColumn = std::max(0, int(column - fReachX)),
              lastColumn = std::min(int(column + fReachX), m_nColCells - 1);
    const int firstRow = std::max(0, int(row - fReachY)), lastRow = std::min(int(row + fReachY), m_nRowCells - 1);
    std::vector<NetNode*> candidates;
    for (int r = firstRow; r <= lastRow; ++r) {
        for (int c = firstColumn; c <= lastColumn; ++c) {
            NetNode* pNode = GetNode(r, c);
            if (!pNode) continue;
            // Distances are measured in the grid plane from the point's truncated slot, not from
            // the point itself; heights play no part.
            const float dy = (r - row) * m_fCellSizeY, dx = (c - column) * m_fCellSizeX;
            const float d = std::sqrt(dx * dx + dy * dy);
            if (d >= fDistance1 && d <= fDistance2) candidates.push_back(pNode);
        }
    }
    return candidates.empty() ? nullptr : candidates[std::rand() % candidates.size()];
}

NodeCollection* RegularNet::CreateCollection(const std::string& strName)
{
    // The net owns the collection until ClearCollections, which Init also reaches. Names are not
    // checked for duplicates, and GetCollection finds the oldest.
    m_Collections.push_back(new NodeCollection(this, strName));
    return m_Collections.back();
}

NodeCollection* RegularNet::GetCollection(const std::string& strName) const
{
    for (NodeCollection* pCollection : m_Collections)
        if (pCollection->GetName() == strName) return pCollection;
    return nullptr;
}

void RegularNet::AddNodeToCollection(const std::string& strName, NetNode* pNode)
{
    NodeCollection* pCollection = GetCollection(strName);
    if (!pCollection) pCollection = CreateCollection(strName);
    // Adding the same node again stores it again, which raises its share in random picks.
    pCollection->AddNode(pNode);
}

void RegularNet::AddNodesToCollectionByPosition(float fRadius, const std::string& strName, const D3DXVECTOR3& position)
{
    NodeCollection* pCollection = GetCollection(strName);
    // The collection is created even if no node turns out to lie within the radius.
    if (!pCollection) pCollection = CreateCollection(strName);
    pCollection->AddNodesByPosition(fRadius, position);
}

void RegularNet::AddNodesToCollectionByBoundingBox(const std::string& strName, GeomObject* pAreaObject)
{
    NodeCollection* pCollection = GetCollection(strName);
    if (!pCollection) pCollection = CreateCollection(strName);
    pCollection->AddNodes(pAreaObject);
}

NetNode* RegularNet::GetRandomNodeFromCollection(const std::string& strName) const
{
    NodeCollection* pCollection = GetCollection(strName);
    // Null means either an unknown name or an empty collection.
    return pCollection ? pCollection->GetRandomNode() : nullptr;
}

void RegularNet::ClearCollections()
{
    // Only the collections are deleted; their nodes belong to the rows.
    for (NodeCollection* pCollection : m_Collections) delete pCollection;
    m_Collections.clear();
}

void RegularNet::DrawDebug(CDebugInfo* pDebugInfo) const
{
    if (!pDebugInfo) return;
    const D3DXCOLOR white(1.0f, 1.0f, 1.0f, 1.0f);
    for (auto* pRow : m_Rows)
        for (NetNode* pNode : *pRow)
            if (pNode)
                for (size_t i = 0; i < pNode->GetLinkCount(); ++i)
                    pDebugInfo->AddLine(pNode->GetPosition(), pNode->GetLink(i).pNode->GetPosition(), white);
}
