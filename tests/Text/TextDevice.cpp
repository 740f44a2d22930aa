#include "TextDevice.h"

#include "Graphics/BufferManager.h"
#include "Graphics/ResourceManager.h"

namespace {

HWND g_window = nullptr;
IDirect3D9* g_d3d = nullptr;
IDirect3DDevice9* g_device = nullptr;
IDirect3DSurface9* g_copy = nullptr;
D3DLOCKED_RECT g_locked = {};

class DeviceEnvironment : public ::testing::Environment {
public:
    void TearDown() override { TextDevice::Shutdown(); }
};

const ::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new DeviceEnvironment);

void UnlockCopy()
{
    if (g_copy && g_locked.pBits) g_copy->UnlockRect();
    g_locked = {};
}

} // namespace

IDirect3DDevice9* TextDevice::Get()
{
    if (g_device) return g_device;
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "VelmoraTextTests";
    RegisterClassA(&wc);
    g_window = CreateWindowA(wc.lpszClassName, "text", WS_OVERLAPPEDWINDOW, 0, 0, Width, Height, nullptr, nullptr,
            wc.hInstance, nullptr);
    g_d3d = Direct3DCreate9(D3D_SDK_VERSION);
    if (!g_window || !g_d3d) return nullptr;
    D3DPRESENT_PARAMETERS pp = {};
    pp.Windowed = TRUE;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.BackBufferWidth = Width;
    pp.BackBufferHeight = Height;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.hDeviceWindow = g_window;
    if (FAILED(g_d3d->CreateDevice(
                D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, g_window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &g_device)))
        return nullptr;
    CResourceManager::Instance()->SetDevice(g_device);
    g_device->CreateOffscreenPlainSurface(Width, Height, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &g_copy, nullptr);
    return g_device;
}

void TextDevice::Shutdown()
{
    UnlockCopy();
    if (g_copy) g_copy->Release();
    g_copy = nullptr;
    CVertexBufferManager::DeleteInstance();
    CIndexBufferManager::DeleteInstance();
    CResourceManager::Instance()->SetDevice(nullptr);
    if (g_device) {
        EXPECT_EQ(g_device->Release(), 0u) << "device objects leaked";
    }
    g_device = nullptr;
    if (g_d3d) g_d3d->Release();
    g_d3d = nullptr;
    if (g_window) DestroyWindow(g_window);
    g_window = nullptr;
}

void TextDevice::BeginFrame(D3DCOLOR clear)
{
    UnlockCopy();
    IDirect3DDevice9* device = Get();
    device->Clear(0, nullptr, D3DCLEAR_TARGET, clear, 1.0f, 0);
    device->BeginScene();
}

void TextDevice::EndFrame()
{
    g_device->EndScene();
    IDirect3DSurface9* back = nullptr;
    g_device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    g_device->GetRenderTargetData(back, g_copy);
    back->Release();
    g_copy->LockRect(&g_locked, nullptr, D3DLOCK_READONLY);
}

D3DCOLOR TextDevice::Pixel(int x, int y)
{
    if (!g_locked.pBits || x < 0 || y < 0 || x >= int(Width) || y >= int(Height)) return 0xDEADBEEF;
    return static_cast<const D3DCOLOR*>(g_locked.pBits)[y * (g_locked.Pitch / 4) + x] & 0xFFFFFF;
}

void TextDevice::SaveFrame(const char* fileName)
{
    const bool wasLocked = g_locked.pBits != nullptr;
    UnlockCopy();
    D3DXSaveSurfaceToFileA(fileName, D3DXIFF_PNG, g_copy, nullptr, nullptr);
    if (wasLocked) g_copy->LockRect(&g_locked, nullptr, D3DLOCK_READONLY);
}
