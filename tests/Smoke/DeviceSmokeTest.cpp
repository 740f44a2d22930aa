// Proves the graphics path of the test machine: a window, a Direct3D 9 device,
// a clear, one triangle through a D3DX-assembled vertex shader, and a read-back.
#include <gtest/gtest.h>

#include <windows.h>
#include <d3d9.h>
#include <d3dx9.h>

#include <cstring>

#include "RealDevice.h"

namespace {

using TestSupport::Near;

class DeviceSmokeTest : public TestSupport::RealDeviceTest { };

TEST_F(DeviceSmokeTest, ClearAndAssembledShaderTriangleReadBack)
{
    // Positions arrive already in clip space; the colour is passed through.
    const char* source = "vs_1_1\n"
                         "dcl_position v0\n"
                         "dcl_color v1\n"
                         "mov oPos, v0\n"
                         "mov oD0, v1\n";
    ID3DXBuffer* pCode = nullptr;
    ID3DXBuffer* pErrors = nullptr;
    ASSERT_EQ(D3DXAssembleShader(source, (UINT)strlen(source), nullptr, nullptr, 0, &pCode, &pErrors), D3D_OK)
            << (pErrors ? static_cast<const char*>(pErrors->GetBufferPointer()) : "");
    SafeRelease(pErrors);

    IDirect3DVertexShader9* pShader = nullptr;
    ASSERT_EQ(m_pDevice->CreateVertexShader(static_cast<const DWORD*>(pCode->GetBufferPointer()), &pShader), D3D_OK);
    SafeRelease(pCode);

    const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
            {0, 16, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0}, D3DDECL_END()};
    IDirect3DVertexDeclaration9* pDecl = nullptr;
    ASSERT_EQ(m_pDevice->CreateVertexDeclaration(elements, &pDecl), D3D_OK);

    struct Vertex {
        float x, y, z, w;
        D3DCOLOR colour;
    };
    // A triangle covering the lower-left half of the target.
    const D3DCOLOR green = D3DCOLOR_XRGB(40, 200, 60);
    const Vertex triangle[] = {
            {-1.0f, 1.0f, 0.5f, 1.0f, green},
            {1.0f, -1.0f, 0.5f, 1.0f, green},
            {-1.0f, -1.0f, 0.5f, 1.0f, green},
    };

    device.BeginFrame(D3DCOLOR_XRGB(30, 60, 160));
    m_pDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    m_pDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_pDevice->SetVertexDeclaration(pDecl);
    m_pDevice->SetVertexShader(pShader);
    EXPECT_EQ(m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(Vertex)), D3D_OK);
    device.EndFrame();

    // Well inside each half, away from the diagonal edge and the corners.
    EXPECT_TRUE(Near(device.Pixel(56, 200), {40, 200, 60})) << "inside the triangle";
    EXPECT_TRUE(Near(device.Pixel(40, 180), {40, 200, 60})) << "inside the triangle";
    EXPECT_TRUE(Near(device.Pixel(200, 56), {30, 60, 160})) << "outside the triangle";
    EXPECT_TRUE(Near(device.Pixel(180, 40), {30, 60, 160})) << "outside the triangle";
    EXPECT_EQ(m_pDevice->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);

    m_pDevice->SetVertexShader(nullptr);
    m_pDevice->SetVertexDeclaration(nullptr);
    SafeRelease(pDecl);
    SafeRelease(pShader);
}

} // namespace
