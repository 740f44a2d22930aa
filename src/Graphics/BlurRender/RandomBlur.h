#pragma once

// Blurs a texture by adding copies of it drawn with small random offsets, over
// a number of ping-pong iterations between two off-screen textures, with
// fixed-function texture stages only. Taps are batched into as many texture
// stages as the device offers. Render draws, so it runs inside the caller's
// BeginScene/EndScene.

#include <windows.h>
#include <d3d9.h>

#include <vector>

class CManagedTexture;

class CRandomBlur {
public:
    // Both sizes non-zero: the work textures take their absolute values;
    // otherwise the size of the source's level 0. Refills the process-wide
    // sample table and resets the total-blur curve.
    CRandomBlur(IDirect3DDevice9* device, IDirect3DTexture9* source, int height, int width);
    CRandomBlur(IDirect3DDevice9* device, IDirect3DTexture9* source, int size);
    ~CRandomBlur();
    CRandomBlur(const CRandomBlur&) = delete;
    CRandomBlur& operator=(const CRandomBlur&) = delete;

    // The blurred image; the source itself when the settings blur nothing;
    // null once the blur is not valid.
    IDirect3DTexture9* Render();

    // Iterations, taps and displacement along the total-blur curve.
    void SetTotalBlur(int amount);
    // Negative counts become 0.
    void SetAdvanced(int iterations, int taps, float displacement);
    void SetSourceTexture(IDirect3DTexture9* texture) { m_pSource = texture; }
    void SetModulateFactor(float factor) { m_fModulateFactor = factor; }
    bool IsValid() const { return m_bValid; }

    int GetIterations() const { return m_nIterations; }
    int GetTaps() const { return m_nTaps; }
    float GetDisplacement() const { return m_fDisplacement; }
    int GetMaxTextures() const { return m_nMaxTextures; }

    // The process-wide curve SetTotalBlur follows (threshold amount, and the
    // iterations, taps and displacement per amount at and above it).
    static void SetTotalBlurCurve(int iterations, int taps, float displacementPerAmount, int threshold);
    // D3DFVF_TEXn for 0 to 8 texture-coordinate sets; other counts are logged
    // and give 0.
    static DWORD GetTextureFVF(int count);

    // For tests: forces the number of stages a pass may use (at least 1).
    void LimitMaxTextures(int count);

    HRESULT RenderIteration(IDirect3DTexture9* source, IDirect3DTexture9* destination, int iteration);
    HRESULT DrawSingleTap(const float offset[2], IDirect3DTexture9* source, float weight);
    HRESULT DrawMultiTap(int firstTap, int count, int iteration, IDirect3DTexture9* source, float weight);
    HRESULT RestoreTargets();

private:
    void Construct(IDirect3DDevice9* device, IDirect3DTexture9* source, int height, int width);
    // Offset of tap j of an iteration in texture coordinates, centred on the
    // mean of the iteration's samples.
    void TapOffset(int iteration, int tap, float offset[2]) const;
    void SetQuad(float* vertex, int set, float du, float dv) const;
    HRESULT Invalidate(unsigned line, HRESULT hr);

    int m_quad[4] = {};
    bool m_bValid = true;
    int m_nIterations = 1;
    int m_nTaps = 1;
    float m_fDisplacement = 0.0f;
    IDirect3DDevice9* m_pDevice = nullptr;
    IDirect3DTexture9* m_pSource = nullptr;
    CManagedTexture* m_pTargets[2] = {};
    IDirect3DSurface9* m_pSavedDepth = nullptr;
    IDirect3DSurface9* m_pSavedTarget = nullptr;
    D3DVIEWPORT9 m_savedViewport = {};
    D3DVIEWPORT9 m_viewport = {};
    float m_fModulateFactor = 1.0f;
    int m_nMaxTextures = 1;
    std::vector<float> m_vertices;
    int m_nVertexStride = 0;
    int m_nFloatsPerVertex = 0;
    float m_mean[2] = {};
};
