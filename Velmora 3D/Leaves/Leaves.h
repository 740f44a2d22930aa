// Leaves: one foliage object of the scene drawn with a swaying vertex program. Four travelling sine waves move every
// vertex by an amount that grows away from the leaf's stalk, their strength follows the crowns' wind, a scale that
// drifts with noise between two bounds (the ".Wind." values), and the vertex colour may pulse with the same waves.
// Its controller hands it the shared programs and the fog.
#pragma once

#include "Woodland/SwayWaves.h"
#include "Scene/RenderQueueObject.h"
#include "Utils/Timer.h"

#include <d3d9.h>
#include <d3dx9math.h>

#include <string>

class CResourceManager;
class GeomObject;
class LeafController;
class Scene;

class Leaves : public RenderQueueObject, public RenderQueueObjectPart {
public:
    // The render-queue group of transparent parts.
    static constexpr int32_t kRenderGroup = 200000;

    explicit Leaves(LeafController* controller);
    Leaves(const Leaves&) = delete;
    Leaves& operator=(const Leaves&) = delete;

    // False (logged) for an object without meshes. With a vertex program the meshes stop binding their own
    // fixed-function input, so that the program stays bound while they draw.
    bool Init(
            Scene* scene, GeomObject* object, IDirect3DVertexShader9* shader, IDirect3DVertexDeclaration9* declaration);

    // --- The render-queue part ----------------------------------------------------------------
    unsigned GetPartCount() const override { return 1; }
    RenderQueueObjectPart* GetPart(unsigned) override { return this; }
    // Refreshes the sort key (minus the distance from the active camera) and returns the group.
    int32_t GetSortKey() override;
    // The sort key: farther leaves have smaller keys.
    float GetDistance() const override { return m_fSortKey; }
    void Render() override;
    void UpdateSortKey();

    // --- Wave parameters ---------------------------------------------------------------------------
    // Each distortion vector gets its value in all four components.
    void SetWaveDistort(float x, float y, float z) { m_Wave.SetDistort(x, y, z); }
    void SetWaveVector(D3DXVECTOR4 SwayWaves::*field, const D3DXVECTOR4& value) { m_Wave.*field = value; }
    void SetWaveDistortX(const D3DXVECTOR4& value) { m_Wave.distortX = value; }
    void SetWaveDistortY(const D3DXVECTOR4& value) { m_Wave.distortY = value; }
    void SetWaveDistortZ(const D3DXVECTOR4& value) { m_Wave.distortZ = value; }
    void SetWaveDirX(const D3DXVECTOR4& value) { m_Wave.dirX = value; }
    void SetWaveDirY(const D3DXVECTOR4& value) { m_Wave.dirY = value; }
    void SetWaveSpeed(const D3DXVECTOR4& value) { m_Wave.speed = value; }
    void SetLightingWaveScale(const D3DXVECTOR4& value) { m_Wave.lightingWaveScale = value; }
    void SetLightingScaleBias(const D3DXVECTOR4& value) { m_Wave.lightingScaleBias = value; }
    void SetCustomAmbient(const D3DXVECTOR4& value) { m_CustomColor = value; }
    void SetWaveFrequency(float value) { m_fWaveFrequency = value; }
    void SetWindMaxScale(float value) { m_fWindMaxScale = value; }
    void SetWindMinScale(float value) { m_fWindMinScale = value; }
    void SetWindChangeFrequency(float value) { m_fWindChangeFrequency = value; }
    // A change of lighting takes effect at the next draw that reaches the object.
    void SetLighting(bool lighting);
    void SetMaterialEffect(bool materialEffect) { m_bMaterialEffect = materialEffect; }
    void SetProjectedShadows(bool projected) { m_bProjectedShadows = projected; }
    void SetProjectionMatrix(const D3DXMATRIX& matrix) { m_ProjectionMatrix = matrix; }
    // The programs and declarations belong to the controller.
    void SetVertexShader(IDirect3DVertexShader9* shader) { m_pVertexShader = shader; }
    void SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) { m_pDeclaration = declaration; }
    void SetProjShadowsVertexShader(IDirect3DVertexShader9* shader) { m_pProjShadowsShader = shader; }
    void SetProjShadowsVertexDeclaration(IDirect3DVertexDeclaration9* declaration)
    {
        m_pProjShadowsDeclaration = declaration;
    }
    void Activate() { m_bActive = true; }
    void SetActivationPending() { m_bActivationPending = true; }

    bool GetLighting() const { return m_bLighting; }
    bool GetMaterialEffect() const { return m_bMaterialEffect; }
    GeomObject* GetObject() const { return m_pObject; }
    const std::string& GetName() const { return m_strName; }
    const D3DXVECTOR4& GetWaveDistortX() const { return m_Wave.distortX; }
    const D3DXVECTOR4& GetWaveDistortY() const { return m_Wave.distortY; }
    const D3DXVECTOR4& GetWaveDistortZ() const { return m_Wave.distortZ; }
    const SwayWaves& GetWave() const { return m_Wave; }
    const D3DXVECTOR4& GetCustomAmbient() const { return m_CustomColor; }
    float GetWaveFrequency() const { return m_fWaveFrequency; }
    float GetWindChangeFrequency() const { return m_fWindChangeFrequency; }
    float GetWindMaxScale() const { return m_fWindMaxScale; }
    float GetWindMinScale() const { return m_fWindMinScale; }
    IDirect3DVertexShader9* GetVertexShader() const { return m_pVertexShader; }
    IDirect3DVertexShader9* GetProjShadowsVertexShader() const { return m_pProjShadowsShader; }
    bool IsActive() const { return m_bActive; }
    bool IsReady() const { return m_bReady; }
    // The wind-scaled distortion the last draw used.
    const D3DXVECTOR4& GetScaledDistortX() const { return m_ScaledDistortX; }
    const D3DXVECTOR4& GetScaledDistortY() const { return m_ScaledDistortY; }
    const D3DXVECTOR4& GetScaledDistortZ() const { return m_ScaledDistortZ; }
    CLocalTimer& GetWaveClock() { return m_WaveClock; }

    // The wind scale of this draw: the noise at the wave clock's time between the two scales.
    void UpdateWind();

private:
    // The constants every variant shares (c0 to c25).
    void SetCommonConstants(IDirect3DDevice9* device, bool withLighting);
    void SetShaderConstants();
    void SetProjShadowsConstants();
    void SetMaterialEffectVariables();

    float m_fSortKey;
    LeafController* m_pController;
    CResourceManager* m_pCache;
    IDirect3DDevice9* m_pDevice;
    bool m_bReady = false;
    IDirect3DVertexDeclaration9* m_pDeclaration = nullptr;
    IDirect3DVertexShader9* m_pVertexShader = nullptr;
    CLocalTimer m_WaveClock;
    Scene* m_pScene = nullptr;
    GeomObject* m_pObject = nullptr;
    SwayWaves m_Wave;
    std::string m_strName;
    bool m_bActivationPending = true;
    bool m_bActive = false;
    float m_fWaveFrequency = 1.0f;
    float m_fWindMaxScale = 1.0f;
    float m_fWindMinScale = 1.0f;
    float m_fWindChangeFrequency = 0.0f;
    D3DXVECTOR4 m_ScaledDistortX {0, 0, 0, 0};
    D3DXVECTOR4 m_ScaledDistortY {0, 0, 0, 0};
    D3DXVECTOR4 m_ScaledDistortZ {0, 0, 0, 0};
    D3DXMATRIX m_ProjectionMatrix;
    IDirect3DVertexDeclaration9* m_pProjShadowsDeclaration = nullptr;
    IDirect3DVertexShader9* m_pProjShadowsShader = nullptr;
    bool m_bProjectedShadows = false;
    D3DXVECTOR4 m_CustomColor {1, 1, 1, 1};
    bool m_bLighting = true;
    bool m_bMaterialEffect = false;
};
