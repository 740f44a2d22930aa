#pragma once

// Streaks for bright scenes, with fixed-function texture stages only:
// CStreakBlur captures the frame into a texture, optionally keeps its bright
// parts (CBrillianceSelector), smears it into horizontal and then vertical
// streaks at 512 x 512 and puts the frame and the streaks back on screen.
// Per frame: BeginCapture, the scene, Render (inside BeginScene/EndScene).

#include <windows.h>
#include <d3d9.h>

class CManagedTexture;

// Keeps the source colour only where its brightness passes a threshold: an
// eight-stage blend against a one-texel threshold texture.
class CBrillianceSelector {
public:
    CBrillianceSelector(IDirect3DDevice9* device, IDirect3DTexture9* source, IDirect3DTexture9* destination);
    ~CBrillianceSelector();
    CBrillianceSelector(const CBrillianceSelector&) = delete;
    CBrillianceSelector& operator=(const CBrillianceSelector&) = delete;

    void SetTextures(IDirect3DTexture9* source, IDirect3DTexture9* destination);
    // The offset colour is added to the source; a channel passes where it
    // exceeds the threshold (values of 0.5 or less pass everything lit).
    void SetThreshold(const float offset[4], const float threshold[4]);
    HRESULT Render();
    // Whether the device runs the stage set-up; asked once per process.
    bool IsSupported();
    bool IsValid() const { return m_bValid; }
    // The 1 x 1 texture SetThreshold fills; null when it could not be made.
    IDirect3DTexture9* GetThresholdTexture();

    void SetupStages(IDirect3DTexture9* source, IDirect3DTexture9* threshold);
    void DrawQuad(const RECT& rect);

private:
    bool m_bValid = true;
    IDirect3DDevice9* m_pDevice;
    IDirect3DTexture9* m_pSource;
    IDirect3DTexture9* m_pDestination;
    IDirect3DSurface9* m_pSavedDepth = nullptr;
    IDirect3DSurface9* m_pSavedTarget = nullptr;
    float m_offset[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    CManagedTexture* m_pThreshold = nullptr;
};

class CStreakBlur {
public:
    // captureSize 0 captures at the back buffer's size.
    CStreakBlur(IDirect3DDevice9* device, bool additiveComposition, bool useBrillianceSelector, UINT captureSize);
    ~CStreakBlur();
    CStreakBlur(const CStreakBlur&) = delete;
    CStreakBlur& operator=(const CStreakBlur&) = delete;

    HRESULT BeginCapture();
    // Builds the streaks in the colour (r, g, b, a) and draws the frame and
    // the streaks to the targets BeginCapture found.
    HRESULT Render(float r, float g, float b, float a);
    void SetBrillianceThreshold(const float offset[4], const float threshold[4]);
    IDirect3DTexture9* GetCaptureTexture();
    IDirect3DTexture9* GetStreakTexture();
    bool IsValid() const { return m_bValid; }
    bool HasSelector() const { return m_pSelector != nullptr; }
    D3DFORMAT GetStreakFormat() const { return m_streakFormat; }

private:
    HRESULT Invalidate(unsigned line, HRESULT hr);
    HRESULT SetWorkTarget(CManagedTexture* texture, unsigned line);
    // Five pairs of shifted copies with rising alpha, then the unshifted one.
    void DrawStreaks(IDirect3DTexture9* source, bool vertical, D3DCOLOR colour);

    bool m_bAdditive;
    bool m_bUseSelector;
    D3DSURFACE_DESC m_backBufferDesc = {};
    CManagedTexture* m_pCapture = nullptr;
    CManagedTexture* m_pDownsample = nullptr;
    CManagedTexture* m_pBright = nullptr;
    CBrillianceSelector* m_pSelector = nullptr;
    CManagedTexture* m_pHorizontal = nullptr;
    CManagedTexture* m_pStreak = nullptr;
    IDirect3DSurface9* m_pSavedTarget = nullptr;
    IDirect3DSurface9* m_pSavedDepth = nullptr;
    IDirect3DDevice9* m_pDevice;
    D3DVIEWPORT9 m_savedViewport = {};
    D3DVIEWPORT9 m_workViewport = {0, 0, 512, 512, 0.0f, 1.0f};
    int m_firstStreakAlpha = 5;
    int m_lastStreakAlpha = 50;
    int m_streakSteps = 5;
    int m_streakCompositeAlpha = 100;
    int m_streakPixelStep = 2;
    D3DFORMAT m_streakFormat = D3DFMT_UNKNOWN;
    bool m_bValid = true;
};
