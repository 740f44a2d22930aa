// The line drawn straight on the device: one line in the current transforms,
// in the fixed pipeline's colour, with the position-only vertex format.
#include "Units/Spline.h"

#include <RealDevice.h>

#include <gtest/gtest.h>

TEST(DeviceLine, ALineAcrossTheViewLightsItsRowAndNothingElse)
{
    TestSupport::RealDevice device;
    const ::testing::AssertionResult made = device.Create(256, 256);
    if (!made) SKIP_OR_FAIL_WITHOUT_DEVICE() << made.message();
    IDirect3DDevice9* d = device.Device();
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    for (D3DTRANSFORMSTATETYPE t : {D3DTS_WORLD, D3DTS_VIEW, D3DTS_PROJECTION}) d->SetTransform(t, &identity);
    d->SetRenderState(D3DRS_LIGHTING, FALSE);
    d->SetRenderState(D3DRS_ZENABLE, FALSE);
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    d->SetTexture(0, nullptr);
    d->SetPixelShader(nullptr);

    device.BeginFrame(D3DCOLOR_XRGB(0, 0, 0));
    // Clip space: across the whole width at half height.
    DrawLine(d, D3DXVECTOR3(-1.0f, 0.0f, 0.5f), D3DXVECTOR3(1.0f, 0.0f, 0.5f));
    DrawLine(nullptr, D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(1, 1, 1)); // no device: nothing
    device.EndFrame();

    DWORD fvf = 0;
    d->GetFVF(&fvf);
    EXPECT_EQ(DWORD(D3DFVF_XYZ), fvf);
    IDirect3DVertexShader9* shader = reinterpret_cast<IDirect3DVertexShader9*>(1);
    d->GetVertexShader(&shader);
    EXPECT_EQ(nullptr, shader);
    // The line is one pixel high on row 127 or 128; everything away from it stays black.
    int lit = 0;
    for (UINT x = 8; x < 248; x += 8) {
        const D3DCOLOR a = device.Pixel(x, 127), b = device.Pixel(x, 128);
        if ((a & 0xFFFFFF) == 0xFFFFFF || (b & 0xFFFFFF) == 0xFFFFFF) ++lit;
    }
    EXPECT_EQ(30, lit) << "white, the fixed pipeline's colour without a diffuse component, along the whole row";
    EXPECT_TRUE(device.RegionNear({0, 0, 256, 120}, {0, 0, 0}, 0));
    EXPECT_TRUE(device.RegionNear({0, 136, 256, 256}, {0, 0, 0}, 0));
    d->SetStreamSource(0, nullptr, 0, 0);
}
