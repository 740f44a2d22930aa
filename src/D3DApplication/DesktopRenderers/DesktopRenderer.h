// The interface of the renderers that put the wallpaper's frames on a desktop
// without composition.
#pragma once

#include <windows.h>

class DesktopRenderer {
public:
    virtual ~DesktopRenderer() = default;

    // Shows one frame.
    virtual HRESULT RenderFrame(const BYTE* pPixels) = 0;
    // Shows the output keyed to the colour; the base has nothing to key.
    virtual HRESULT SetColorKey(COLORREF) { return S_OK; }
    virtual bool IsInitialized() { return bInitialized; }
    // Shader mode: the frames already hold luma and chroma.
    virtual void SetMode(bool shaderMode) { bShaderMode = shaderMode; }

    bool bInitialized = false;
    bool bShaderMode = false;
};
