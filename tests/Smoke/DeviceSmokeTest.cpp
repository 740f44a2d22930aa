// Proves the graphics path of the test machine: a window, a Direct3D 9 device,
// a clear, one triangle through a D3DX-assembled vertex shader, and a read-back.
#include <gtest/gtest.h>

#include <windows.h>
#include <d3d9.h>
#include <d3dx9.h>

#include <cstdlib>

namespace {

constexpr UINT kWidth = 256;
constexpr UINT kHeight = 256;

template <class T> void SafeRelease(T*& p)
{
    if (p) {
        p->Release();
        p = nullptr;
    }
}

struct Rgb {
    int r, g, b;
};

Rgb ToRgb(DWORD argb)
{
    return {int((argb >> 16) & 0xFF), int((argb >> 8) & 0xFF), int(argb & 0xFF)};
}

::testing::AssertionResult Near(Rgb actual, Rgb expected, int tolerance = 8)
{
    if (std::abs(actual.r - expected.r) <= tolerance && std::abs(actual.g - expected.g) <= tolerance
            && std::abs(actual.b - expected.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << actual.r << "," << actual.g << "," << actual.b << "), want ("
                                         << expected.r << "," << expected.g << "," << expected.b << ")";
}

class DeviceSmokeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "VelmoraSmokeTest";
        RegisterClassA(&wc);
        m_hWnd = CreateWindowA(wc.lpszClassName, "smoke", WS_OVERLAPPEDWINDOW, 0, 0, kWidth, kHeight, nullptr, nullptr,
                wc.hInstance, nullptr);
        ASSERT_NE(m_hWnd, nullptr);

        m_pD3D = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(m_pD3D, nullptr);
        D3DPRESENT_PARAMETERS pp = {};
        pp.Windowed = TRUE;
        pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
        pp.BackBufferWidth = kWidth;
        pp.BackBufferHeight = kHeight;
        pp.BackBufferFormat = D3DFMT_X8R8G8B8;
        pp.hDeviceWindow = m_hWnd;
        HRESULT hr = m_pD3D->CreateDevice(
                D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, m_hWnd, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &m_pDevice);
        ASSERT_EQ(hr, D3D_OK);
    }

    void TearDown() override
    {
        if (m_pDevice) {
            EXPECT_EQ(m_pDevice->Release(), 0u) << "device objects leaked";
            m_pDevice = nullptr;
        }
        SafeRelease(m_pD3D);
        if (m_hWnd) DestroyWindow(m_hWnd);
    }

    // Copies the back buffer to system memory; the front buffer reads back black under Wine.
    void ReadBack(DWORD (&pixels)[kHeight][kWidth])
    {
        IDirect3DSurface9* pBack = nullptr;
        IDirect3DSurface9* pCopy = nullptr;
        ASSERT_EQ(m_pDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &pBack), D3D_OK);
        ASSERT_EQ(m_pDevice->CreateOffscreenPlainSurface(
                          kWidth, kHeight, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &pCopy, nullptr),
                D3D_OK);
        ASSERT_EQ(m_pDevice->GetRenderTargetData(pBack, pCopy), D3D_OK);
        D3DLOCKED_RECT lr;
        ASSERT_EQ(pCopy->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
        for (UINT y = 0; y < kHeight; ++y)
            memcpy(pixels[y], static_cast<const BYTE*>(lr.pBits) + y * lr.Pitch, kWidth * 4);
        pCopy->UnlockRect();
        SafeRelease(pCopy);
        SafeRelease(pBack);
    }

    HWND m_hWnd = nullptr;
    IDirect3D9* m_pD3D = nullptr;
    IDirect3DDevice9* m_pDevice = nullptr;
};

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

    ASSERT_EQ(m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(30, 60, 160), 1.0f, 0), D3D_OK);
    ASSERT_EQ(m_pDevice->BeginScene(), D3D_OK);
    m_pDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    m_pDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_pDevice->SetVertexDeclaration(pDecl);
    m_pDevice->SetVertexShader(pShader);
    EXPECT_EQ(m_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(Vertex)), D3D_OK);
    ASSERT_EQ(m_pDevice->EndScene(), D3D_OK);

    static DWORD pixels[kHeight][kWidth];
    ReadBack(pixels);
    // Well inside each half, away from the diagonal edge and the corners.
    EXPECT_TRUE(Near(ToRgb(pixels[200][56]), {40, 200, 60})) << "inside the triangle";
    EXPECT_TRUE(Near(ToRgb(pixels[180][40]), {40, 200, 60})) << "inside the triangle";
    EXPECT_TRUE(Near(ToRgb(pixels[56][200]), {30, 60, 160})) << "outside the triangle";
    EXPECT_TRUE(Near(ToRgb(pixels[40][180]), {30, 60, 160})) << "outside the triangle";
    EXPECT_EQ(m_pDevice->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);

    m_pDevice->SetVertexShader(nullptr);
    m_pDevice->SetVertexDeclaration(nullptr);
    SafeRelease(pDecl);
    SafeRelease(pShader);
}

} // namespace
