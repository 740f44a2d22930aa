#pragma once

#include <windows.h>
#include <d3d9.h>
#include <d3dx9.h>

// Direct3D 9 helpers shared by the shell and the render services. Every render,
// texture-stage and sampler state they change goes through the render-state
// cache, so the cache always knows the device's state.
namespace DXUtil {

// Draws a screen rectangle (pixel edges) with the texture, or with none, under
// the given blending. Stage 0 takes the texture's colour, and its alpha times
// the alpha byte; with DESTCOLOR/SRCCOLOR (modulate 2x) blending the colour is
// texture x vertex colour, faded towards mid grey (no change) where alpha is
// low. Every state it sets goes back afterwards.
void DrawTexturedRect(IDirect3DDevice9* device, const RECT& rect, IDirect3DBaseTexture9* texture, BYTE alpha,
        D3DBLEND srcBlend, D3DBLEND destBlend, bool blendEnable, D3DCOLOR color);
// Source alpha over inverse source alpha, or added (destination ONE).
void DrawTexturedRectAlpha(IDirect3DDevice9* device, const RECT& rect, IDirect3DBaseTexture9* texture, BYTE alpha,
        bool additive, bool blendEnable, D3DCOLOR color);
// Draws the texture over (0, 0)-(width, height) from pooled buffers, alpha
// blended; the states it sets stay set.
void DrwaRect(IDirect3DDevice9* device, int width, int height, IDirect3DBaseTexture9* texture);

// Gamma ramp functions: a saved ramp entry (0-65535) and the parameter in,
// the new entry out.
typedef double (*GammaFunction)(double entry, double parameter);
double GammaLinear(double entry, double parameter); // entry x parameter
double GammaPower(double entry, double parameter);  // (entry / 65535)^(1 / parameter) x 65535
// Sets swap chain 0's ramp to the function of the ramp the device had before
// the first call, so repeated calls do not accumulate.
void ApplyGammaFunction(IDirect3DDevice9* device, GammaFunction function, double parameter);
// Gives the device back the ramp it had before the first ApplyGammaFunction;
// nothing when that never ran.
void RestoreGammaRamp(IDirect3DDevice9* device);

// True when a.x + b.y + c.z + d >= 0 for every plane.
bool IsPointInFrustum(const D3DXPLANE planes[6], const D3DXVECTOR3& point);
// True when any corner of the cube (centre +- half size) is inside every plane.
bool IsCubeInFrustum(const D3DXPLANE planes[6], const D3DXVECTOR3& centre, float halfSize);
// Pixel position of a world-space point through the cached view and
// projection and the device's viewport size; z is the clip-space z (> 0 in
// front of the camera), not divided by w.
void ProjectToScreen(D3DXVECTOR3* out, const D3DXVECTOR3& point);

// The application stopwatch over the performance counter.
enum TimerCommand { TIMER_START = 1, TIMER_STOP = 2, TIMER_GETAPPTIME = 5 };
// Start and stop return 0, the application time is in seconds; any other
// command gives -1.
float Timer(int command);

// Makes the device's hardware cursor from an icon or cursor. S_OK, the failing
// device HRESULT, or E_FAIL when the icon cannot be read.
HRESULT SetDeviceCursor(IDirect3DDevice9* device, HICON icon);

} // namespace DXUtil

// Fixed-function vertex fog, set through the render-state cache.
struct FogParameters {
    D3DCOLOR color = 0;
    D3DFOGMODE mode = D3DFOG_NONE;
    bool rangeFog = false;
    float density = 0.0f;
    float start = 0.0f;
    float end = 0.0f;

    void Apply() const;
    // Per-pixel (table) fog instead of vertex fog.
    void ApplyPixelFog() const;
};
