// The wallpaper's output without composition, one object the framework owns: frames are rendered into a texture,
// converted to the overlay's luma and chroma by a pixel shader when there is one, read back into system memory and
// handed to the desktop renderer. It switches the desktop (picture, colour key, composition) for the run and gives
// it back when the wallpaper stops, when the run ends and after a crash.
#pragma once

#include <windows.h>
#include <d3d9.h>

#include <vector>

class CManagedTexture;
class IDesktopPlatform;
class RenderToDesktop;

class CWallpaperOutput {
public:
    explicit CWallpaperOutput(IDesktopPlatform* pDesktop);
    ~CWallpaperOutput();
    CWallpaperOutput(const CWallpaperOutput&) = delete;
    CWallpaperOutput& operator=(const CWallpaperOutput&) = delete;

    void SetDesktopPlatform(IDesktopPlatform* pDesktop) { m_pDesktop = pDesktop; }

    // Targets, read-back texture, the desktop renderer and the overlay shader for frames of the given size;
    // composition goes off for the run. A failure is logged, leaves composition as it was and returns its code.
    HRESULT Setup(IDirect3DDevice9* pDevice, UINT width, UINT height);
    // Frames go to the desktop renderer rather than the device.
    bool IsRendering() const;
    // The desktop renderer shows frames: set up, and not given back since.
    bool IsReady() const;
    // Makes the desktop texture the render target of the frame.
    void RedirectFrame(IDirect3DDevice9* pDevice);
    // Hands the frame to the desktop renderer; the first failure of the run is logged, later ones only returned.
    HRESULT Present(IDirect3DDevice9* pDevice, UINT width, UINT height);

    // The wallpaper's picture on the desktop (the set-up's last step, before the tray icon).
    void ApplyDesktopWallpaper();
    // The wallpaper stopped: the desktop gets its picture back, and composition when it is off.
    void Stop();
    // The wallpaper started again: what the user chose meanwhile is what the next stop gives back; composition goes
    // off again when it is on (`composition`: what the desktop reported at the start).
    void Start(BOOL composition);

    // Gives the desktop back its picture, style, colour and composition and releases the renderers.
    void Restore();
    // The same, only when this run changed the desktop and has not put it back yet.
    void RestoreIfChanged();
    // Releases the device objects (before the device goes).
    void ReleaseDeviceObjects();
    // Gives a changed desktop back and releases everything.
    void Release();

private:
    friend struct CWallpaperOutputTestAccess;

    bool IsCompositionEnabled() const;
    // Logs the first render error of the run only; returns hr.
    HRESULT ReportError(HRESULT hr, const char* message);
    static void CopyPackedRows(const D3DLOCKED_RECT& locked, UINT width, UINT height, BYTE* pOut);

    IDesktopPlatform* m_pDesktop;
    CManagedTexture* m_pDesktopTexture = nullptr;      // frames are rendered here
    IDirect3DTexture9* m_pDesktopReadback = nullptr;   // system-memory copy handed to the renderer
    CManagedTexture* m_pOverlayTarget = nullptr;       // the frame after the overlay shader
    IDirect3DPixelShader9* m_pOverlayShader = nullptr; // RGB to the overlay's luma and chroma
    // Its code, assembled at the first set-up: a later one (a reset, a composition change) comes after the start.
    std::vector<DWORD> m_OverlayCode;
    bool m_bOverlayAssembled = false;
    RenderToDesktop* m_pDesktopOutput = nullptr;
    bool m_bWallpaperErrorLogged = false;
    bool m_bDesktopKeyApplied = false;
    bool m_bFirstDesktopFrame = true;
    bool m_bCompositionSwitchedOff = false; // this run switched composition off
    std::vector<BYTE> m_DesktopFrame;       // the read-back frame, rows packed
};
