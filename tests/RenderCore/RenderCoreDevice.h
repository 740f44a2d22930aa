#pragma once

// The render core's device tests: one real device per test, without a depth
// buffer (the render states then start as a plain device's do), handed to the
// render-state cache.
#include <gtest/gtest.h>

#include "Graphics/ResourceManager.h"
#include "RealDevice.h"

using TestSupport::FillTexture;
using TestSupport::Near;
using TestSupport::Rgb;

class RenderCoreDeviceTest : public ::testing::Test {
protected:
    static const UINT kWidth = 256;
    static const UINT kHeight = 256;

    void SetUp() override
    {
        const ::testing::AssertionResult made
                = device.Create(kWidth, kHeight, D3DCREATE_HARDWARE_VERTEXPROCESSING, false);
        if (!made) SKIP_OR_FAIL_WITHOUT_DEVICE() << made.message();
        m_pDevice = device.Device();
        rm = CResourceManager::Instance();
    }
    void TearDown() override
    {
        device.Release();
        m_pDevice = nullptr;
    }

    bool Reset() { return device.Reset(); }
    void ReadBack() { device.ReadBack(); }
    Rgb Pixel(UINT x, UINT y) const { return TestSupport::ToRgb(device.Pixel(x, y)); }
    IDirect3DTexture9* SolidTexture(D3DCOLOR argb, UINT size = 64) const { return device.SolidTexture(argb, size); }

    TestSupport::RealDevice device;
    IDirect3DDevice9* m_pDevice = nullptr;
    CResourceManager* rm = nullptr;
};
