#pragma once

// A window and a real Direct3D 9 device (Wine, Xvfb, Mesa) handed to the
// render-state cache, with read-back of the back buffer (the front buffer
// reads black under Wine) and checks of flat regions.

#include <gtest/gtest.h>

#include <windows.h>
#include <d3d9.h>
#include <d3dx9.h>

#include <vector>

#include "LogCapture.h"
#include "PixelCompare.h"
#include "RequiredDevices.h"
#include "SafeRelease.h"

namespace TestSupport {

class RealDevice {
public:
    RealDevice() = default;
    RealDevice(const RealDevice&) = delete;
    RealDevice& operator=(const RealDevice&) = delete;
    ~RealDevice() { Release(); }

    // Makes the window and a HAL device of the size (with a D24S8 depth buffer
    // unless told otherwise) and hands it to the render-state cache. False
    // (with a reason) when no device can be made. A copying swap keeps the
    // back buffer's frame after a present, for tests that read what stands.
    ::testing::AssertionResult Create(UINT width = 256, UINT height = 256,
            DWORD behaviour = D3DCREATE_HARDWARE_VERTEXPROCESSING, bool depthBuffer = true,
            D3DSWAPEFFECT swapEffect = D3DSWAPEFFECT_DISCARD);
    // Deletes the buffer pools, takes the device from the cache and releases
    // it; the reference count must come back to 0 (a failure otherwise).
    void Release();

    IDirect3DDevice9* Device() const { return m_device; }
    IDirect3D9* Direct3D() const { return m_d3d; }
    HWND Window() const { return m_window; }
    UINT Width() const { return m_params.BackBufferWidth; }
    UINT Height() const { return m_params.BackBufferHeight; }
    const D3DPRESENT_PARAMETERS& Params() const { return m_params; }

    // Resets the device through the render-state cache (device objects go
    // through their lost and reset steps).
    bool Reset();

    // Clears the back buffer (and the depth buffer, when there is one) and
    // opens a scene; EndFrame closes it and reads the back buffer back.
    void BeginFrame(D3DCOLOR clear);
    void EndFrame();
    // Copies the current back buffer (or a render target) to memory.
    void ReadBack(IDirect3DSurface9* surface = nullptr);

    // A pixel of the last read-back, X8R8G8B8.
    D3DCOLOR Pixel(UINT x, UINT y) const;
    // Every pixel of the rectangle (right and bottom excluded) is within the
    // tolerance of the colour.
    ::testing::AssertionResult RegionNear(const RECT& area, Rgb expected, int tolerance = 8) const;
    // The mean colour of the rectangle.
    Rgb Mean(const RECT& area) const;
    // Saves the last read-back as a PNG (a test artifact); a relative name lands
    // beside the test program.
    void SaveFrame(const char* fileName) const;

    // A managed A8R8G8B8 texture of one colour.
    IDirect3DTexture9* SolidTexture(D3DCOLOR argb, UINT size = 64) const;
    // Draws a screen-space quad (pre-transformed, diffuse colour) over the area.
    void DrawQuad(const RECT& area, D3DCOLOR colour) const;

private:
    HWND m_window = nullptr;
    IDirect3D9* m_d3d = nullptr;
    IDirect3DDevice9* m_device = nullptr;
    D3DPRESENT_PARAMETERS m_params = {};
    UINT m_readWidth = 0, m_readHeight = 0;
    std::vector<D3DCOLOR> m_pixels;
};

// Fills the first level of a 32-bit texture with one colour.
void FillTexture(IDirect3DTexture9* texture, D3DCOLOR argb);

// A fixture with one device per test; without a device its tests skip when run
// by hand and fail under the harness.
class RealDeviceTest : public ::testing::Test {
protected:
    static const UINT kWidth = 256;
    static const UINT kHeight = 256;

    void SetUp() override
    {
        const ::testing::AssertionResult made = device.Create(kWidth, kHeight);
        if (!made) SKIP_OR_FAIL_WITHOUT_DEVICE() << made.message();
        m_pDevice = device.Device();
    }
    void TearDown() override
    {
        device.Release();
        m_pDevice = nullptr;
    }

    RealDevice device;
    IDirect3DDevice9* m_pDevice = nullptr;
};

} // namespace TestSupport
