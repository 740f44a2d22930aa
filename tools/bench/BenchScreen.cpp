// The bare Direct3D 9 programs' window, device and message pump.
#include "BenchScreen.h"

#include <cstdlib>

namespace {

// Carries one BenchScreen from OpenBenchScreen through a program's frames to CloseBenchScreen.
// Opening fills it in stages, window, Direct3D object, then device, and stops at the first that
// fails, leaving what was already made in the struct for CloseBenchScreen to free. Destroying the
// window posts the quit message from the window procedure, and PumpBenchMessages reports that as
// false. DrawFloorWork uses the device and mode unchecked, so it needs a screen that opened with
// 0, and it leaves presenting to its caller.
LRESULT CALLBACK BenchWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

} // namespace

int OpenBenchScreen(HINSTANCE instance, const char* title, BenchScreen& screen)
{
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = BenchWindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.lpszClassName = "VelmoraBenchScreen";
    RegisterClassA(&windowClass);
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    screen.window = CreateWindowExA(WS_EX_TOPMOST, windowClass.lpszClassName, title, WS_POPUP | WS_VISIBLE, 0, 0,
            width, height, nullptr, nullptr, instance, nullptr);
    if (!screen.window) return 2;

    screen.d3d = Direct3DCreate9(D3D_SDK_VERSION);
    if (!screen.d3d) return 3;
    // Read before the parameters are filled: the back buffer takes its size, format and refresh
    // rate from this mode, and DrawFloorWork later scales its quad by it.
    screen.d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &screen.mode);
    D3DPRESENT_PARAMETERS params = {};
    params.Windowed = FALSE;
    params.BackBufferWidth = screen.mode.Width;
    params.BackBufferHeight = screen.mode.Height;
    params.BackBufferFormat = screen.mode.Format;
    params.BackBufferCount = 1;
    params.FullScreen_RefreshRateInHz = screen.mode.RefreshRate;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.EnableAutoDepthStencil = TRUE;
    params.AutoDepthStencilFormat = D3DFMT_D24S8;
    params.hDeviceWindow = screen.window;
    // Present does not wait for the vertical blank, so the display's refresh rate does not cap the
    // frame rate.
    params.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    if (FAILED(screen.d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, screen.window,
                D3DCREATE_HARDWARE_VERTEXPROCESSING, &params, &screen.device)))
        return 4;
    return 0;
}

void CloseBenchScreen(BenchScreen& screen)
{
    // Children go before what they depend on: the device, then the object that made it, then the
    // window it presents to. The null checks let this follow a partial open, and the reset makes a
    // second call do nothing.
    if (screen.device) screen.device->Release();
    if (screen.d3d) screen.d3d->Release();
    if (screen.window) DestroyWindow(screen.window);
    screen = BenchScreen();
}

bool PumpBenchMessages()
{
    bool running = true;
    MSG msg;
    // PeekMessageA returns at once when the queue is empty, so a frame loop is not held up here.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) running = false;
        DispatchMessageA(&msg);
    }
    return running;
}

long BenchFrameCount(const char* commandLine)
{
    // Text without a leading number parses as 0 and falls back like a negative count: "200" gives
    // 200, "abc" and "-5" give 500.
    const long frames = commandLine && *commandLine ? std::strtol(commandLine, nullptr, 10) : 500;
    return frames > 0 ? frames : 500;
}

void DrawFloorWork(const BenchScreen& screen)
{
    // The field order must match the FVF set below: a transformed position, then the diffuse
    // colour.
    struct QuadVertex {
        float x, y, z, rhw;
        D3DCOLOR colour;
    };
    const float w = static_cast<float>(screen.mode.Width), h = static_cast<float>(screen.mode.Height);
    // Strip order, clockwise from the top left, so the default culling keeps both triangles. At
    // 1920 by 1080 the corners run from (480, 270) to (1440, 810).
    const QuadVertex quad[4] = {
            {w * 0.25f, h * 0.25f, 0.5f, 1.0f, 0xFF4F7A3A},
            {w * 0.75f, h * 0.25f, 0.5f, 1.0f, 0xFF4F7A3A},
            {w * 0.25f, h * 0.75f, 0.5f, 1.0f, 0xFF2E4A6B},
            {w * 0.75f, h * 0.75f, 0.5f, 1.0f, 0xFF2E4A6B},
    };
    IDirect3DDevice9* device = screen.device;
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF101820, 1.0f, 0);
    if (SUCCEEDED(device->BeginScene())) {
        device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
        device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(QuadVertex));
        device->EndScene();
    }
}
