// A regular grid of ground nodes in the horizontal plane (z up): nodes sit on
// a terrain object's upper side, link to their neighbours, and answer
// heights, nearest nodes, random picks and breadth-first node paths. Named
// collections hold subsets of the nodes.
#pragma once

#include <d3dx9math.h>

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "Scene/SceneLimits.h"

class CDebugInfo;
class GeomObject;
class RegularNet;

// Three words folded from vertex positions; tells a surface file made from
// other geometry apart.
struct GeometryHash {
    uint32_t words[3] = {0xAAAAAAAA, 0xBBBBBBBB, 0xCCCCCCCC};

    GeometryHash() = default;
    GeometryHash(uint32_t w0, uint32_t w1, uint32_t w2) : words {w0, w1, w2} { }
    void Fold(const D3DXVECTOR3& position);
    void Fold(const GeometryHash& other);
    bool operator==(const GeometryHash& other) const;
    bool operator!=(const GeometryHash& other) const { return !(*this == other); }
};

class NetNode {
public:
    struct Link {
        float fDistance;
        NetNode* pNode;
    };

    NetNode(const D3DXVECTOR3& position);

    const D3DXVECTOR3& GetPosition() const { return m_Position; }
    void SetPosition(const D3DXVECTOR3& position) { m_Position = position; }
    float GetHeight() const { return m_Position.z; }
    void SetHeight(float fHeight) { m_Position.z = fHeight; }
    int32_t GetLevel() const { return m_nLevel; }
    void SetLevel(int32_t nLevel) { m_nLevel = nLevel; }

    // A null node is ignored.
    void AddNeighbour(NetNode* pNode);
    void RemoveNeighbour(const NetNode* pNode);
    size_t GetLinkCount() const { return m_Links.size(); }
    // Out of range: distance 0 and no node.
    Link GetLink(size_t nIndex) const;

    float GetAuxValue() const { return m_fAux; }
    void ClearAuxValue() { m_fAux = 0.0f; }

private:
    D3DXVECTOR3 m_Position;
    int32_t m_nLevel = 0;
    std::vector<Link> m_Links;
    float m_fAux;
};

// Nodes are not owned; one node may appear more than once.
class NodeCollection {
public:
    NodeCollection(RegularNet* pOwner, const std::string& strName) : m_pOwner(pOwner), m_strName(strName) { }

    const std::string& GetName() const { return m_strName; }
    void AddNode(NetNode* pNode) { m_Nodes.push_back(pNode); }
    // Every node of the owner's node list within the radius, in list order.
    void AddNodesByPosition(float fRadius, const D3DXVECTOR3& position);
    // The nodes inside an object's bounding box: not supported. Logs that and adds nothing.
    void AddNodes(GeomObject* pAreaBoundingBox);
    void RemoveNode(const NetNode* pNode);
    size_t GetNodeCount() const { return m_Nodes.size(); }
    NetNode* GetRandomNode() const;

private:
    RegularNet* m_pOwner;
    std::string m_strName;
    std::vector<NetNode*> m_Nodes;
};

class RegularNet {
public:
    RegularNet();
    ~RegularNet();
    RegularNet(const RegularNet&) = delete;
    RegularNet& operator=(const RegularNet&) = delete;

    // Node counts per axis are one more than the cell counts. Fewer than one
    // cell, or more nodes than the limits above, leaves the grid without rows.
    void Init(float fOriginX, float fOriginY, float fExtentX, float fExtentY, int nNodeColumns, int nNodeRows);
    // Outside the grid: ignored. Replaces a node already in the slot.
    void AddNode(float fHeight, int nRow, int nColumn);
    NetNode* GetNode(int nRow, int nColumn) const;
    bool HasSlots() const { return !m_Rows.empty(); }
    // Also unlinks the node from its neighbours and drops it from the node
    // list and the collections, so nothing keeps pointing at it.
    void RemoveNode(int nRow, int nColumn);
    void LinkNeighbours();
    void PrepareNodeList();

    // The surface file (little-endian): marker 0, version 1, hash, extents,
    // cell sizes, origin, column and row cell counts, then 20-byte node records
    // to the end. Expected counts of 0 accept any grid size.
    bool Load(const char* szFileName, const GeometryHash& expected, int nExpectedColumns, int nExpectedRows);
    bool LoadFromMemory(
            const void* pData, size_t nSize, const GeometryHash& expected, int nExpectedColumns, int nExpectedRows);
    bool Save(const char* szPath, const GeometryHash& hash) const;

    // The truncated cell of a point; false for a point no cell index reaches.
    bool GetCell(float x, float y, int* pRow, int* pColumn) const;
    NetNode* GetNearestNode(const D3DXVECTOR3& position);
    bool IsSegmentOnSurface(const D3DXVECTOR3& from, const D3DXVECTOR3& to, int nSteps) const;
    bool IsOnCompleteCell(const D3DXVECTOR3& position) const;
    NetNode* GetRandomNode();
    NetNode* GetRandomNodeInRing(float fDistance1, float fDistance2, const D3DXVECTOR3& position);

    // The path runs from start to target and must be empty on entry.
    bool FindPath(NetNode* pStart, NetNode* pTarget, std::list<NetNode*>& path, bool bSmooth);
    bool FindPathFromPosition(const D3DXVECTOR3& position, NetNode* pTarget, std::list<NetNode*>& path, bool bSmooth);
    NetNode* ChooseStartNode(const D3DXVECTOR3& position, NetNode* pTarget);
    void SmoothPath(std::list<NetNode*>& path) const;
    bool SmoothPathScaled(std::list<NetNode*>& path, int nFactor) const;
    bool AllNodeReachable();

    NodeCollection* CreateCollection(const std::string& strName);
    NodeCollection* GetCollection(const std::string& strName) const;
    void AddNodeToCollection(const std::string& strName, NetNode* pNode);
    void AddNodesToCollectionByPosition(float fRadius, const std::string& strName, const D3DXVECTOR3& position);
    // Gets or creates the collection and adds the nodes inside the object's bounding box (none: NodeCollection::
    // AddNodes says so).
    void AddNodesToCollectionByBoundingBox(const std::string& strName, GeomObject* pAreaObject);
    NetNode* GetRandomNodeFromCollection(const std::string& strName) const;
    void ClearCollections();

    void DrawDebug(CDebugInfo* pDebugInfo) const;

    float GetOriginX() const { return m_fOriginX; }
    float GetOriginY() const { return m_fOriginY; }
    float GetExtentX() const { return m_fExtentX; }
    float GetExtentY() const { return m_fExtentY; }
    float GetMaxX() const { return m_fOriginX + m_fExtentX; }
    float GetMaxY() const { return m_fOriginY + m_fExtentY; }
    float GetCellSizeX() const { return m_fCellSizeX; }
    float GetCellSizeY() const { return m_fCellSizeY; }
    int GetColumnCells() const { return m_nColCells; }
    int GetRowCells() const { return m_nRowCells; }
    float GetMinHeight() const { return m_fMinHeight; }
    float GetMaxHeight() const { return m_fMaxHeight; }
    size_t GetNodeCount() const { return m_NodeList.size(); }
    NetNode* GetListedNode(size_t nIndex) const { return nIndex < m_NodeList.size() ? m_NodeList[nIndex] : nullptr; }

private:
    void Clear();
    void ResetLevels();

    std::vector<std::vector<NetNode*>*> m_Rows;
    bool m_bNodeListBuilt = false;
    std::vector<NetNode*> m_NodeList;
    float m_fExtentX = 0.0f, m_fExtentY = 0.0f;
    float m_fCellSizeY = 0.0f, m_fCellSizeX = 0.0f;
    float m_fOriginX = 0.0f, m_fOriginY = 0.0f;
    int m_nRowCells = 0, m_nColCells = 0;
    float m_fMinHeight;
    float m_fMaxHeight;
    std::vector<NetNode*>* m_pOpenList;
    std::vector<NetNode*>* m_pNextList;
    bool m_bPathFound = false;
    std::vector<NodeCollection*> m_Collections;
};
