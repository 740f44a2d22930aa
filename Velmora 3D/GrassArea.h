// GrassArea: the grass of one surface-and-sample pair. It scatters rotated and
// scaled copies of the sample's single mesh over the surface where the
// density picture allows, groups them into rectangular sub-areas and bakes
// them into one pooled vertex buffer and one pooled index buffer.
#pragma once

#include <windows.h>
#include <d3d9.h>
#include <d3dx9math.h>

#include <cfloat>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Graphics/BufferManager.h"
#include "GrassAreaDesc.h"
#include "GrassSubArea.h"

class CResourceManager;
class GrassController;
class Material;
class Scene;
class Surface;

// Position relative to the surface object, the sample's texture u and v, and
// the copy's scale as a third texture coordinate.
struct GrassVertex {
    float x, y, z;
    float u, v;
    float scale;
};
static_assert(sizeof(GrassVertex) == 24, "grass vertices are 24 bytes");
constexpr DWORD GrassVertexFVF = D3DFVF_XYZ | D3DFVF_TEX1 | D3DFVF_TEXCOORDSIZE3(0);

class GrassArea {
public:
    GrassArea(GrassController* controller, Scene* scene, const D3DCAPS9* caps);
    ~GrassArea();
    GrassArea(const GrassArea&) = delete;
    GrassArea& operator=(const GrassArea&) = delete;

    // Prepare, generate and bake; true only when all three succeed.
    bool Create(const GrassAreaDesc& desc);
    void Recreate(const GrassAreaDesc& desc);
    // The density test of one world point; writes the sampled density.
    bool AcceptsPoint(const D3DXVECTOR3& point, float* height);

    GrassAreaDesc* GetDesc() { return m_pDesc.get(); }
    Surface* GetSurface() const { return m_pSurface; }
    std::string GetSurfaceName() const;
    bool IsCreated() const { return m_bCreated; }

    int GetSubAreaCount() const { return int(m_SubAreas.size()); }
    GrassSubArea* GetSubArea(int index) const
    {
        return index >= 0 && size_t(index) < m_SubAreas.size() ? m_SubAreas[size_t(index)].get() : nullptr;
    }
    const D3DXVECTOR3* GetBoxCorners() const { return m_BoxCorners; }
    D3DFORMAT GetIndexFormat() const { return m_IndexFormat; }
    int GetBufferIndexSize() const { return m_nBufferIndexSize; }
    int GetInstanceVertexCount() const { return m_nInstanceVertexCount; }
    int GetInstanceTriangleCount() const { return m_nInstanceTriangleCount; }
    int GetInstanceIndexCount() const { return m_nInstanceIndexCount; }
    int GetVertexCount() const { return m_nVertexCount; }
    int GetTriangleCount() const { return m_nTriangleCount; }
    uint32_t GetVertexBytes() const { return m_nVertexBytes; }
    uint32_t GetIndexBytes() const { return m_nIndexBytes; }
    const std::shared_ptr<CManagedVertexBuffer>& GetVertexBuffer() const { return m_pVertexBuffer; }
    const std::shared_ptr<CManagedIndexBuffer>& GetIndexBuffer() const { return m_pIndexBuffer; }
    Material* GetSampleMaterial() const { return m_pSampleMaterial; }
    Material* GetSurfaceMaterial() const { return m_pSurfaceMaterial; }

    // --- Drawing selection ---------------------------------------------------------
    // Stores the camera and the surface object's position, the area's distance
    // between them and every sub-area's distance to the camera.
    void UpdateCamera(const D3DXVECTOR3& camera);
    float GetDistance() const { return m_fDistance; }
    void SetMaxDrawDistance(float distance) { m_fMaxDrawDistance = distance; }
    float GetMaxDrawDistance() const { return m_fMaxDrawDistance; }
    void SetFrustumCulling(bool culling) { m_bFrustumCulling = culling; }
    bool GetFrustumCulling() const { return m_bFrustumCulling; }
    // With culling on, whether the area box passes the view planes (stored);
    // always true with culling off.
    bool UpdateVisibility(const D3DXPLANE planes[6]);
    bool IsVisible() const { return m_bVisible; }
    // A sub-area is drawn when it is nearer than the drawing distance and,
    // with culling on, its box passes the view planes.
    bool IsSubAreaDrawn(GrassSubArea* subArea, const D3DXPLANE planes[6]) const;

    // The most copies the device limits allow for a wanted count, and whether
    // 32-bit indices are needed for them.
    static int LimitCopyCount(
            int wanted, int verticesPerCopy, int trianglesPerCopy, const D3DCAPS9& caps, bool* use32BitIndices);

private:
    bool Prepare();
    bool Generate();
    bool CreateBuffers();
    void FreeGenerationData();
    void WriteInstance(const GrassItem& item, int copy);
    void ComputeBox();
    void SampleExtents(float* halfWidth, float* height) const;
    // (u, v) of a world point over the grid, mirrored into [0, 1].
    void GridCoordinates(float x, float y, float* u, float* v) const;
    void ResetGenerationFields();

    GrassController* m_pController;
    Surface* m_pSurface = nullptr;
    CResourceManager* m_pResourceManager;
    IDirect3DDevice9* m_pDevice;
    const D3DCAPS9* m_pCaps;
    std::unique_ptr<GrassAreaDesc> m_pDesc;
    Scene* m_pScene;

    std::vector<uint8_t> m_SampleVertices;
    std::vector<uint8_t> m_SampleIndices;
    std::vector<uint8_t> m_Vertices;
    std::vector<uint8_t> m_Indices;
    std::shared_ptr<CManagedVertexBuffer> m_pVertexBuffer;
    std::shared_ptr<CManagedIndexBuffer> m_pIndexBuffer;
    DWORD m_nFVF = 0;
    int m_nVertexSize = 0;
    int m_nInstanceVertexCount = 0;
    int m_nInstanceTriangleCount = 0;
    int m_nInstanceIndexCount = 0;
    uint32_t m_nInstanceVertexBytes = 0;
    uint32_t m_nInstanceIndexBytes = 0;
    int m_nVertexCount = 0;
    int m_nTriangleCount = 0;
    uint32_t m_nVertexBytes = 0;
    uint32_t m_nIndexBytes = 0;
    D3DFORMAT m_IndexFormat = D3DFMT_UNKNOWN;
    int m_nSampleIndexSize = 0;
    int m_nBufferIndexSize = 0;
    Material* m_pSampleMaterial = nullptr;
    Material* m_pSurfaceMaterial = nullptr;
    std::vector<std::unique_ptr<GrassSubArea>> m_SubAreas;
    D3DXVECTOR3 m_BoxCorners[8];
    bool m_bCreated = false;

    D3DXVECTOR3 m_CameraPosition {0, 0, 0};
    D3DXVECTOR3 m_SurfacePosition {0, 0, 0};
    float m_fDistance = 0.0f;
    float m_fMaxDrawDistance = FLT_MAX;
    bool m_bFrustumCulling = false;
    bool m_bVisible = true;
};
