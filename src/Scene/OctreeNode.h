// One node of the static octree (or quadtree) over the scene's static
// geometry: it keeps the static objects that lie wholly inside its box, and
// its per-frame frustum test marks them culled or visible in bulk.
#pragma once

#include <d3dx9math.h>

#include <vector>

class CDebugInfo;

// What the octree marks on a static object.
class OctreeCullable {
public:
    virtual void SetOctreeCulled(bool bCulled) = 0;
    virtual bool IsOctreeCulled() const = 0;

protected:
    ~OctreeCullable() = default;
};

// A static object and its world box without children.
struct StaticObjectRecord {
    OctreeCullable* pObject;
    D3DXVECTOR3 boxMax;
    D3DXVECTOR3 boxMin;
};

class COctreeNode {
public:
    enum { KindOctree = 1, KindQuadtree = 2 };
    // Deeper requests are built to this depth: every level multiplies the
    // node count by up to eight.
    static constexpr int MaxDepth = 6;

    COctreeNode();
    ~COctreeNode();
    COctreeNode(const COctreeNode&) = delete;
    COctreeNode& operator=(const COctreeNode&) = delete;

    // The root (no parent) takes every record and the union of their boxes;
    // a child takes its parent's records that lie wholly inside its own box.
    void Build(const std::vector<StaticObjectRecord*>& records, int nKind, const COctreeNode* pParent, int nDepth);
    // Planes with the inside on their positive side.
    void UpdateVisibility(const D3DXPLANE planes[6]);
    void DrawBoxes(CDebugInfo* pDebugInfo) const;
    void RemoveObject(const OctreeCullable* pObject);

    const D3DXVECTOR3& GetBoxMax() const { return m_BoxMax; }
    const D3DXVECTOR3& GetBoxMin() const { return m_BoxMin; }
    void SetBoxMax(const D3DXVECTOR3& boxMax) { m_BoxMax = boxMax; }
    void SetBoxMin(const D3DXVECTOR3& boxMin) { m_BoxMin = boxMin; }
    bool IsVisible() const { return m_bVisible; }
    bool IsFullyInside() const { return m_bFullyInside; }
    size_t GetChildCount() const { return m_Children.size(); }
    COctreeNode* GetChild(size_t nIndex) const { return nIndex < m_Children.size() ? m_Children[nIndex] : nullptr; }
    const std::vector<StaticObjectRecord*>& GetObjects() const { return m_Objects; }

private:
    void SetCorners();
    void ClearChildren();

    std::vector<COctreeNode*> m_Children;
    std::vector<StaticObjectRecord*> m_Objects;
    std::vector<D3DXVECTOR3> m_Corners;
    D3DXVECTOR3 m_BoxMax;
    D3DXVECTOR3 m_BoxMin;
    bool m_bVisible = true;
    bool m_bFullyInside = false;
};
