/*
 * Renders on an actual device and checks the resulting pixels. SetUp creates the window and the
 * device and hands the device to the shared resource manager; a test then draws, calls ReadBack
 * and looks at single pixels. TearDown undoes this in reverse and fails the test if anything still
 * holds the device.
 */
#pragma once

// A window and a real Direct3D 9 device (Wine, Xvfb, Mesa) handed to the
// render-state cache, with read-back of the back buffer (the front buffer
// reads black under Wine).
#include <gtest/gtest.h>

#include <windows.h>
#include <d3d9.h>
#include <d3dx9.h>

#include <cstdlib>

#include "Graphics/BufferManager.h"
#include "Graphics/ResourceManager.h"

// Channels run from 0 to 255 but are signed, so that Near can subtract them in either order.
struct Rgb {
    int r, g, b;
};

// The limit is inclusive and applies per channel: with the default, 200 against 208 passes and 200
// against 209 fails.
inline ::testing::AssertionResult Near(Rgb actual, Rgb expected, int tolerance = 8)
{
    if (std::abs(actual.r - expected.r) <= tolerance && std::abs(actual.g - expected.g) <= tolerance
            && std::abs(actual.b - expected.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << actual.r << "," << actual.g << "," << actual.b << "), want ("
                                         << expected.r << "," << expected.g << "," << expected.b << ")";
}

// Takes the pointer by reference and nulls it, so a second call does nothing.
template <class T> void SafeRelease(T*& p)
{
    if (p) {
        p->Release();
        p = nullptr;
    }
}

class RealDeviceTest : public ::testing::Test {
protected:
    static const UINT kWidth = 256;
    static const UINT kHeight = 256;

    // A failed assertion leaves the later members null. GoogleTest still runs TearDown, which is
    // why that checks them.
    void SetUp() override
    {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "VelmoraRenderCoreTest";
        RegisterClassA(&wc);
        m_hWnd = CreateWindowA(wc.lpszClassName, "render core", WS_OVERLAPPEDWINDOW, 0, 0, kWidth, kHeight, nullptr,
                nullptr, wc.hInstance, nullptr);
        ASSERT_NE(m_hWnd, nullptr);
        m_pD3D = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(m_pD3D, nullptr);
        m_params.Windowed = TRUE;
        m_params.SwapEffect = D3DSWAPEFFECT_DISCARD;
        m_params.BackBufferWidth = kWidth;
        m_params.BackBufferHeight = kHeight;
        m_params.BackBufferFormat = D3DFMT_X8R8G8B8;
        m_params.hDeviceWindow = m_hWnd;
        // CreateDevice may write to the struct it gets; the copy keeps m_params as requested for
        // Reset.
        D3DPRESENT_PARAMETERS params = m_params;
        ASSERT_EQ(m_pD3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, m_hWnd, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                          &params, &m_pDevice),
                D3D_OK);
        rm = CResourceManager::Instance();
        rm->SetDevice(m_pDevice);
    }

    void TearDown() override
    {
        // Buffers hold references to the device, so the managers go before the count is checked.
        CVertexBufferManager::DeleteInstance();
        CIndexBufferManager::DeleteInstance();
        if (rm) rm->SetDevice(nullptr);
        if (m_pDevice) {
            // Unbinding lets go of resources the device itself still references.
            m_pDevice->SetTexture(0, nullptr);
            m_pDevice->SetStreamSource(0, nullptr, 0, 0);
            m_pDevice->SetIndices(nullptr);
            EXPECT_EQ(m_pDevice->Release(), 0u) << "device objects leaked";
            m_pDevice = nullptr;
        }
        SafeRelease(m_pD3D);
        if (m_hWnd) DestroyWindow(m_hWnd);
    }

    bool Reset()
    {
        D3DPRESENT_PARAMETERS params = m_params;
        return rm->ResetDevice(&params);
    }

    // The back buffer as X8R8G8B8 rows.
    void ReadBack()
    {
        IDirect3DSurface9* back = nullptr;
        IDirect3DSurface9* copy = nullptr;
        ASSERT_EQ(m_pDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
        // GetRenderTargetData needs a system-memory target with the size and format of the back
        // buffer.
        ASSERT_EQ(m_pDevice->CreateOffscreenPlainSurface(
                          kWidth, kHeight, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr),
                D3D_OK);
        ASSERT_EQ(m_pDevice->GetRenderTargetData(back, copy), D3D_OK);
        D3DLOCKED_RECT lr;
        ASSERT_EQ(copy->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
        // Copied row by row because the pitch may exceed the 1024 bytes of a row.
        for (UINT y = 0; y < kHeight; ++y)
            memcpy(m_pixels[y], static_cast<const BYTE*>(lr.pBits) + y * lr.Pitch, kWidth * 4);
        copy->UnlockRect();
        SafeRelease(copy);
        SafeRelease(back);
    }

    // Valid after a successful ReadBack, with both coordinates below 256.
    Rgb Pixel(UINT x, UINT y) const
    {
        const DWORD argb = m_pixels[y][x];
        // Drops the unused top byte: 0x00FF8000 gives (255, 128, 0).
        return {int((argb >> 16) & 0xFF), int((argb >> 8) & 0xFF), int(argb & 0xFF)};
    }

    // A managed A8R8G8B8 texture of one colour.
    IDirect3DTexture9* SolidTexture(D3DCOLOR argb, UINT size = 64)
    {
        // The caller owns the texture; the managed pool lets it survive a device reset.
        IDirect3DTexture9* texture = nullptr;
        EXPECT_EQ(m_pDevice->CreateTexture(size, size, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
                D3D_OK);
        if (!texture) return nullptr;
        FillTexture(texture, argb);
        return texture;
    }

    static void FillTexture(IDirect3DTexture9* texture, D3DCOLOR argb)
    {
        D3DSURFACE_DESC desc;
        texture->GetLevelDesc(0, &desc);
        D3DLOCKED_RECT lr;
        if (FAILED(texture->LockRect(0, &lr, nullptr, 0))) return;
        for (UINT y = 0; y < desc.Height; ++y) {
            // Pitch is in bytes, so the row address is computed before the cast to DWORD.
            DWORD* row = reinterpret_cast<DWORD*>(static_cast<BYTE*>(lr.pBits) + y * lr.Pitch);
            for (UINT x = 0; x < desc.Width; ++x) row[x] = argb;
        }
        texture->UnlockRect(0);
    }

    HWND m_hWnd = nullptr;
    IDirect3D9* m_pD3D = nullptr;
    IDirect3DDevice9* m_pDevice = nullptr;
    D3DPRESENT_PARAMETERS m_params = {};
    CResourceManager* rm = nullptr;
    // Row first, then column; unset until ReadBack fills it.
    DWORD m_pixels[kHeight][kWidth];
};
