#pragma once

// A soft halo around bright scene objects, added after the scene is drawn:
// the glow objects are drawn into an off-screen target whose depth already
// holds the occluders, so the halo is cut where they stand in front; the image
// is blurred and added over the frame. The target can be aimed at the screen
// rectangle the glow objects cover, to spend its resolution where it matters.

#include <windows.h>
#include <d3d9.h>
#include <d3dx9.h>

#include <functional>
#include <string>
#include <vector>

#include "Graphics/RenderToTexture/RenderToTexture.h"
#include "Scene/Glow/GlowValues.h"

class CRandomBlur;
class GlowGeometry;
class Material;

class Glow {
public:
    Glow();
    ~Glow();
    Glow(const Glow&) = delete;
    Glow& operator=(const Glow&) = delete;

    // The target (with depth) and a blur of blurSize x blurSize over it.
    HRESULT Create(IDirect3DDevice9* device, UINT width, UINT height, int blurSize);
    bool IsCreated() const { return m_bCreated; }
    // Gives back the target, the blur and the device reference, forgets the
    // objects and starts over with default occluder materials; a later Create
    // starts again. For the end of a run.
    void Release();

    void AddGlowObject(GlowGeometry* object);
    // Objects without meshes are not added.
    void AddOccluder(GlowGeometry* object);
    void RemoveOccluder(GlowGeometry* object);
    const std::vector<GlowGeometry*>& GetOccluders() const { return m_occluders; }
    void AddOccluderPassCallback(const std::function<void()>& callback);
    void AddGlowPassCallback(const std::function<void()>& callback);
    // Takes over the plain occluder material, deleting the one it replaces;
    // null goes back to a new black one. An occluder material needs an
    // opaque diffuse alpha: the pass alpha-tests what it draws.
    void SetOccluderMaterial(Material* material);
    Material* GetOccluderMaterial() const { return m_pOccluderMaterial; }
    Material* GetAlphaOccluderMaterial() const { return m_pAlphaOccluderMaterial; }

    IDirect3DTexture9* GetBlurredTexture() const { return m_pBlurredTexture; }
    // Translation times scaling that the last Render applied to the projection.
    const D3DXMATRIX& GetTextureSpaceMatrix() const { return m_textureSpaceMatrix; }
    // The normalised screen rectangle (left, top, right, bottom) the last Render that drew worked on; zeros before.
    const float* GetDrawnRectangle() const { return m_drawnRectangle; }

    void SetTotalBlur(float amount);
    void SetNumAdds(float adds);
    void SetUseAdvancedSettings(bool use);
    void SetAdvancedBlur(float displacement, int iterations, int taps);
    void SetViewportExtents(float left, float top, float right, float bottom);
    void SetUseTextureSpaceOptimization(bool use);
    void SetDrawSource(bool draw) { m_bDrawSource = draw; }

    // Binds the settings to the tuning values under the prefix ("Glow": GlowValues.h), once for a prefix.
    void RegisterTuningValues(TuningControl* tuning, const std::string& prefix);

    // The per-frame pass, inside the frame's BeginScene/EndScene.
    void Render();
    // The occluder pass: depth only.
    void DrawObjects();

    int GetTotalBlur() const { return m_nTotalBlur; }
    int GetNumAdds() const { return m_nAdds; }
    CRandomBlur* GetBlur() const { return m_pBlur; }

private:
    // The normalised screen rectangle the target maps; false when the glow
    // objects are all out of view.
    bool ComputeTargetRectangle(const D3DVIEWPORT9& viewport, float& l, float& t, float& r, float& b) const;
    void DrawGlowObjects(IDirect3DDevice9* device);

    std::vector<GlowGeometry*> m_glowObjects;
    std::vector<GlowGeometry*> m_occluders;
    CRenderToTexture m_target;
    CRandomBlur* m_pBlur = nullptr;
    bool m_bCreated = false;
    // Owned: occluder meshes without alpha maps share the plain one; those
    // with one borrow it into the alpha-tested one while they draw.
    Material* m_pOccluderMaterial;
    Material* m_pAlphaOccluderMaterial;
    int m_nTotalBlur = 0;
    int m_nAdds = 0;
    bool m_bUseAdvancedSettings = false;
    float m_fAdvancedDisplacement = 0.0f;
    int m_nAdvancedIterations = 0;
    int m_nAdvancedTaps = 0;
    bool m_bDrawSource = false;
    IDirect3DTexture9* m_pBlurredTexture = nullptr;
    float m_drawnRectangle[4] = {};
    std::vector<std::function<void()>> m_occluderPassCallbacks;
    std::vector<std::function<void()>> m_glowPassCallbacks;
    float m_extentMargins[4] = {};
    bool m_bUseTextureSpaceOptimization = true;
    D3DXMATRIX m_textureSpaceMatrix;
    TuningControl::CSetsByKey<GlowValues> m_TuningValues;
};
