/*
 * Sets up a window and a Direct3D 9 device for a test, lets it draw, and keeps the drawn pixels in
 * memory for checking. Create must succeed before anything is drawn; then BeginFrame, the drawing
 * and EndFrame follow, and EndFrame fills m_pixels through ReadBack. Pixel, RegionNear, Mean and
 * SaveFrame work on that copy, so they show the last read-back and not what was drawn since.
 * Release undoes Create.
 */
#include "RealDevice.h"

#include "Graphics/BufferManager.h"
#include "Graphics/ResourceManager.h"
#include "Graphics/TexMap/CubeTextureCache.h"
#include "Utils/ProgramFolder.h"

#include <algorithm>
#include <string>

namespace TestSupport {

namespace {

// A relative name is placed beside the test program (build/tests), wherever the
// program was started from, so that pictures never land in the source tree.
std::string BesideTestProgram(const char* fileName)
{
    // The second character is looked at just when the first is not the terminator, so an empty
    // name is not read past its end. "C:\a.png" and "/tmp/a.png" are kept as they are, while
    // "a.png" gets the folder in front.
    const bool absolute = fileName[0] == '\\' || fileName[0] == '/' || (fileName[0] && fileName[1] == ':');
    const std::string folder = ProgramFolder();
    if (absolute || folder.empty()) return fileName;
    return folder + fileName;
}

} // namespace

::testing::AssertionResult RealDevice::Create(
        UINT width, UINT height, DWORD behaviour, bool depthBuffer, D3DSWAPEFFECT swapEffect)
{
    // A second Create starts afresh. A failure further down leaves what was made so far in the
    // members, for the next Release to take away.
    Release();
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "VelmoraTestDevice";
    // The result is not looked at: from the second device on, the class is already registered in
    // the process and the call fails, yet CreateWindowA finds the class.
    RegisterClassA(&wc);
    m_window = CreateWindowA(wc.lpszClassName, "test device", WS_OVERLAPPEDWINDOW, 0, 0, int(width), int(height),
            nullptr, nullptr, wc.hInstance, nullptr);
    if (!m_window) return ::testing::AssertionFailure() << "no window";
    m_d3d = Direct3DCreate9(D3D_SDK_VERSION);
    if (!m_d3d) return ::testing::AssertionFailure() << "no Direct3D 9";
    m_params = {};
    m_params.Windowed = TRUE;
    m_params.SwapEffect = swapEffect;
    m_params.BackBufferWidth = width;
    m_params.BackBufferHeight = height;
    m_params.BackBufferFormat = D3DFMT_X8R8G8B8;
    m_params.EnableAutoDepthStencil = depthBuffer;
    m_params.AutoDepthStencilFormat = depthBuffer ? D3DFMT_D24S8 : D3DFMT_UNKNOWN;
    m_params.hDeviceWindow = m_window;
    // CreateDevice may write into the parameters it is given, so it gets a copy and m_params keeps
    // what was asked for, which Reset uses again.
    D3DPRESENT_PARAMETERS params = m_params;
    const HRESULT hr = m_d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, m_window, behaviour, &params, &m_device);
    if (FAILED(hr)) return ::testing::AssertionFailure() << "no device (0x" << std::hex << hr << ")";
    CResourceManager::Instance()->SetDevice(m_device);
    return ::testing::AssertionSuccess();
}

void RealDevice::Release()
{
    // The order matters: what may still hold a reference to the device goes first, so the pools
    // and cached cubes are emptied and the bindings cleared before the count is checked.
    if (m_device) {
        CVertexBufferManager::DeleteInstance();
        CIndexBufferManager::DeleteInstance();
        // The cubes a loaded scene's environment maps made stay cached for the process, as in the player until its
        // clean-up: they go with the device.
        ClearCubeTextureCache();
        CResourceManager::Instance()->SetDevice(nullptr);
        for (DWORD stage = 0; stage < 8; ++stage) m_device->SetTexture(stage, nullptr);
        m_device->SetStreamSource(0, nullptr, 0, 0);
        m_device->SetIndices(nullptr);
        m_device->SetVertexShader(nullptr);
        m_device->SetPixelShader(nullptr);
        m_device->SetVertexDeclaration(nullptr);
        EXPECT_EQ(m_device->Release(), 0u) << "device objects leaked";
        m_device = nullptr;
    }
    SafeRelease(m_d3d);
    if (m_window) DestroyWindow(m_window);
    m_window = nullptr;
}

bool RealDevice::Reset()
{
    D3DPRESENT_PARAMETERS params = m_params;
    return CResourceManager::Instance()->ResetDevice(&params);
}

void RealDevice::BeginFrame(D3DCOLOR clear)
{
    // Clearing a depth buffer that is not there fails the whole clear.
    const DWORD targets = D3DCLEAR_TARGET | (m_params.EnableAutoDepthStencil ? D3DCLEAR_ZBUFFER : 0);
    m_device->Clear(0, nullptr, targets, clear, 1.0f, 0);
    m_device->BeginScene();
}

void RealDevice::EndFrame()
{
    m_device->EndScene();
    ReadBack();
}

void RealDevice::ReadBack(IDirect3DSurface9* surface)
{
    IDirect3DSurface9* source = surface;
    // GetBackBuffer adds a reference, which the ways out below give back when surface is null; a
    // surface handed in stays the caller's.
    if (!source && FAILED(m_device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &source))) {
        ADD_FAILURE() << "no back buffer";
        return;
    }
    D3DSURFACE_DESC desc;
    source->GetDesc(&desc);
    // GetRenderTargetData needs a system-memory surface of the source's own size and format, so
    // the copy is made from its description.
    IDirect3DSurface9* copy = nullptr;
    if (FAILED(m_device->CreateOffscreenPlainSurface(
                desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy, nullptr))
            || FAILED(m_device->GetRenderTargetData(source, copy))) {
        ADD_FAILURE() << "read-back failed";
        SafeRelease(copy);
        if (!surface) source->Release();
        return;
    }
    m_readWidth = desc.Width;
    m_readHeight = desc.Height;
    m_pixels.assign(size_t(desc.Width) * desc.Height, 0);
    D3DLOCKED_RECT lr;
    if (SUCCEEDED(copy->LockRect(&lr, nullptr, D3DLOCK_READONLY))) {
        for (UINT y = 0; y < desc.Height; ++y) {
            // Rows lie Pitch bytes apart, which can be more than the width times 4. The mask
            // clears the top byte, so that 0xFF102030 is kept as 0x00102030.
            const DWORD* row = reinterpret_cast<const DWORD*>(static_cast<const BYTE*>(lr.pBits) + y * lr.Pitch);
            for (UINT x = 0; x < desc.Width; ++x) m_pixels[size_t(y) * desc.Width + x] = row[x] & 0xFFFFFF;
        }
        copy->UnlockRect();
    }
    SafeRelease(copy);
    if (!surface) source->Release();
}

D3DCOLOR RealDevice::Pixel(UINT x, UINT y) const
{
    // A kept pixel has a top byte of 0, so this value can't be one. A negative coordinate, cast to
    // UINT by RegionNear or Mean, is huge and ends here too; they see it as (173, 190, 239).
    if (x >= m_readWidth || y >= m_readHeight) return 0xDEADBEEF;
    return m_pixels[size_t(y) * m_readWidth + x];
}

::testing::AssertionResult RealDevice::RegionNear(const RECT& area, Rgb expected, int tolerance) const
{
    int bad = 0;
    Rgb first = {};
    POINT where = {};
    for (LONG y = area.top; y < area.bottom; ++y)
        for (LONG x = area.left; x < area.right; ++x) {
            const Rgb got = ToRgb(Pixel(UINT(x), UINT(y)));
            if (!Near(got, expected, tolerance)) {
                if (!bad++) first = got, where = {x, y};
            }
        }
    if (!bad) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << bad << " pixels off; first at (" << where.x << "," << where.y << "): got ("
                                         << first.r << "," << first.g << "," << first.b << "), want (" << expected.r
                                         << "," << expected.g << "," << expected.b << ")";
}

Rgb RealDevice::Mean(const RECT& area) const
{
    long long r = 0, g = 0, b = 0, n = 0;
    for (LONG y = area.top; y < area.bottom; ++y)
        for (LONG x = area.left; x < area.right; ++x) {
            const Rgb c = ToRgb(Pixel(UINT(x), UINT(y)));
            r += c.r, g += c.g, b += c.b, ++n;
        }
    // An empty area has no pixels to divide by and gives black; RegionNear passes for one.
    if (!n) return {0, 0, 0};
    return {int(r / n), int(g / n), int(b / n)};
}

void RealDevice::SaveFrame(const char* fileName) const
{
    if (!m_device || m_pixels.empty()) return;
    IDirect3DSurface9* copy = nullptr;
    if (FAILED(m_device->CreateOffscreenPlainSurface(
                m_readWidth, m_readHeight, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr)))
        return;
    D3DLOCKED_RECT lr;
    if (SUCCEEDED(copy->LockRect(&lr, nullptr, 0))) {
        for (UINT y = 0; y < m_readHeight; ++y)
            memcpy(static_cast<BYTE*>(lr.pBits) + y * lr.Pitch, &m_pixels[size_t(y) * m_readWidth], m_readWidth * 4);
        copy->UnlockRect();
    }
    D3DXSaveSurfaceToFileA(BesideTestProgram(fileName).c_str(), D3DXIFF_PNG, copy, nullptr, nullptr);
    SafeRelease(copy);
}

// The caller owns the texture and must release it before the device goes, or Release reports a
// leak. The managed pool keeps its content over a Reset. Null comes back when it can't be made.
IDirect3DTexture9* RealDevice::SolidTexture(D3DCOLOR argb, UINT size) const
{
    IDirect3DTexture9* texture = nullptr;
    if (FAILED(m_device->CreateTexture(size, size, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr)))
        return nullptr;
    FillTexture(texture, argb);
    return texture;
}

void FillTexture(IDirect3DTexture9* texture, D3DCOLOR argb)
{
    D3DSURFACE_DESC desc;
    if (FAILED(texture->GetLevelDesc(0, &desc))) return;
    D3DLOCKED_RECT lr;
    if (FAILED(texture->LockRect(0, &lr, nullptr, 0))) return;
    for (UINT y = 0; y < desc.Height; ++y) {
        DWORD* row = reinterpret_cast<DWORD*>(static_cast<BYTE*>(lr.pBits) + y * lr.Pitch);
        std::fill(row, row + desc.Width, argb);
    }
    texture->UnlockRect(0);
}

void RealDevice::DrawQuad(const RECT& area, D3DCOLOR colour) const
{
    struct Vertex {
        float x, y, z, rhw;
        D3DCOLOR colour;
    };
    // Direct3D 9 puts pixel centres at whole coordinates, so the edges move back half a pixel to
    // cover exactly the area: left 10 and right 20 become 9.5 and 19.5, which take in the centres
    // 10 to 19.
    const float l = float(area.left) - 0.5f, t = float(area.top) - 0.5f;
    const float r = float(area.right) - 0.5f, b = float(area.bottom) - 0.5f;
    const Vertex quad[4] = {{l, t, 0.5f, 1.0f, colour}, {r, t, 0.5f, 1.0f, colour}, {l, b, 0.5f, 1.0f, colour},
            {r, b, 0.5f, 1.0f, colour}};
    // The format must follow Vertex's layout: four floats, then the colour, 20 bytes in all.
    // Render states and textures are not touched here, so those the test has set apply to the
    // quad.
    m_device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex));
}

} // namespace TestSupport
