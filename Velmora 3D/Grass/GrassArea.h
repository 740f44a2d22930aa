// GrassArea: the grass of one surface-and-sample pair. It scatters rotated and
// scaled copies of the sample's single mesh over the surface where the
// density picture allows, groups them into rectangular sub-areas and bakes
// them into one pooled vertex buffer and one pooled index buffer, and draws
// them (GrassAreaDrawing.cpp) one sub-area per call with the wave, tint,
// light-map and fog program.
#pragma once

#include <windows.h>
#include <d3d9.h>
#include <d3dx9math.h>

#include <cfloat>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Woodland/SwayWaves.h"
#include "Graphics/BufferManager.h"
#include "Grass/GrassAreaDesc.h"
#include "Grass/GrassSubArea.h"
#include "DrawingUtils/FogParameters.h"
#include "Utils/Timer.h"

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

    // --- Drawing (GrassAreaDrawing.cpp) --------------------------------------------------
    void Render();
    void DrawPlain();
    void DrawProjectionShadows();
    void DrawFixedFunction();
    void DrawSubAreas();
    void SetShaderConstants();
    void SetProjShadowsShaderConstants();
    void SortSubAreaTriangles(const D3DXVECTOR3& eye, bool farFirst);
    void DrawDebug();

    void SetWaveVector(D3DXVECTOR4 SwayWaves::*field, const D3DXVECTOR4& value) { m_Wave.*field = value; }
    void SetWaveDistort(float x, float y, float z) { m_Wave.SetDistort(x, y, z); }
    void SetCustomAmbient(const D3DXVECTOR4& value) { m_CustomAmbient = value; }
    const D3DXVECTOR4& GetWaveDistortX() const { return m_Wave.distortX; }
    const D3DXVECTOR4& GetWaveDistortY() const { return m_Wave.distortY; }
    const D3DXVECTOR4& GetWaveDistortZ() const { return m_Wave.distortZ; }
    const D3DXVECTOR4& GetWaveDirX() const { return m_Wave.dirX; }
    const D3DXVECTOR4& GetWaveDirY() const { return m_Wave.dirY; }
    const D3DXVECTOR4& GetWaveSpeed() const { return m_Wave.speed; }
    const D3DXVECTOR4& GetLightingWaveScale() const { return m_Wave.lightingWaveScale; }
    const D3DXVECTOR4& GetLightingScaleBias() const { return m_Wave.lightingScaleBias; }
    const D3DXVECTOR4& GetCustomAmbient() const { return m_CustomAmbient; }
    void SetUseProjectionShadows(bool use) { m_bUseProjectionShadows = use; }
    bool GetUseProjectionShadows() const { return m_bUseProjectionShadows; }
    void SetDoublePass(bool doublePass) { m_bDoublePass = doublePass; }
    bool GetDoublePass() const { return m_bDoublePass; }
    void SetSoftGrass(bool soft) { m_bSoftGrass = soft; }
    bool GetSoftGrass() const { return m_bSoftGrass; }
    void SetProjectionTexture(IDirect3DTexture9* texture) { m_pProjectionTexture = texture; }
    void SetProjectionMatrix(const D3DXMATRIX& matrix) { m_ProjectionMatrix = matrix; }
    int GetRenderedSubAreaCount() const { return m_nRenderedSubAreas; }
    float GetCurrentTime() const { return m_fTime; }
    // Set when the drawing settings were handed out; the next draw clears it.
    void SetRefresh(bool refresh) { m_bRefresh = refresh; }
    bool GetRefresh() const { return m_bRefresh; }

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
    // Lighting on and the scene's ambient, inside a state level the caller opened.
    void SetLightingStates();
    void SetLightMapStage(DWORD stage);
    void SetDiffuseAlphaStage(DWORD stage, DWORD colourOp);
    void SetProjectionStage(DWORD stage);
    void SetShadowedLightMapStages();
    void SetCardAlphaStates(bool blending);
    void SetProjectedShadowsRenderStates(bool blending, DWORD source, DWORD destination);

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

    SwayWaves m_Wave;
    D3DXVECTOR4 m_CustomAmbient {0.25f, 0.25f, 0.25f, 1.0f};
    bool m_bUseProjectionShadows = false;
    bool m_bDoublePass = false;
    bool m_bSoftGrass = false;
    bool m_bRefresh = false;
    FogParameters m_Fog;
    FogParameters m_VolumeFog;
    CLocalTimer m_Timer;
    float m_fTime = 0.0f;
    int m_nRenderedSubAreas = 0;
    IDirect3DTexture9* m_pProjectionTexture = nullptr;
    D3DXMATRIX m_ProjectionMatrix;
};
