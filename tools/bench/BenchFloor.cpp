// The platform floor of the benchmark: a bare Direct3D 9 program that covers
// the screen like the player, then clears, draws one quad and presents, the
// given number of times (default 500), marking each frame's work with the
// player's frame event so the counting layer measures both alike.
//   BenchFloor.exe [frames]
#include <windows.h>

#include <d3d9.h>

#include "D3DApplication/BenchStats.h"

#include <cstdlib>

namespace {

LRESULT CALLBACK FloorWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

struct QuadVertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
};

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int)
{
    long frames = commandLine && *commandLine ? std::strtol(commandLine, nullptr, 10) : 500;
    if (frames <= 0) frames = 500;

    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = FloorWindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.lpszClassName = "VelmoraBenchFloor";
    RegisterClassA(&windowClass);
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    HWND window = CreateWindowExA(WS_EX_TOPMOST, windowClass.lpszClassName, "Velmora bench floor",
            WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr, nullptr, instance, nullptr);
    if (!window) return 2;

    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    if (!d3d) return 3;
    D3DDISPLAYMODE mode = {};
    d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode);
    // Full screen at the desktop's mode, as the player's screensaver run.
    D3DPRESENT_PARAMETERS params = {};
    params.Windowed = FALSE;
    params.BackBufferWidth = mode.Width;
    params.BackBufferHeight = mode.Height;
    params.BackBufferFormat = mode.Format;
    params.BackBufferCount = 1;
    params.FullScreen_RefreshRateInHz = mode.RefreshRate;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.EnableAutoDepthStencil = TRUE;
    params.AutoDepthStencilFormat = D3DFMT_D24S8;
    params.hDeviceWindow = window;
    params.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    IDirect3DDevice9* device = nullptr;
    if (FAILED(d3d->CreateDevice(
                D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &params, &device))) {
        d3d->Release();
        return 4;
    }

    const float w = static_cast<float>(mode.Width), h = static_cast<float>(mode.Height);
    const QuadVertex quad[4] = {
            {w * 0.25f, h * 0.25f, 0.5f, 1.0f, 0xFF4F7A3A},
            {w * 0.75f, h * 0.25f, 0.5f, 1.0f, 0xFF4F7A3A},
            {w * 0.25f, h * 0.75f, 0.5f, 1.0f, 0xFF2E4A6B},
            {w * 0.75f, h * 0.75f, 0.5f, 1.0f, 0xFF2E4A6B},
    };
    int exitCode = 0;
    for (long frame = 0; frame < frames; ++frame) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) frame = frames;
            DispatchMessageA(&msg);
        }
        D3DPERF_BeginEvent(0, VELMORA_BENCH_FRAME_EVENT);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF101820, 1.0f, 0);
        if (SUCCEEDED(device->BeginScene())) {
            device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
            device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(QuadVertex));
            device->EndScene();
        }
        D3DPERF_EndEvent();
        if (FAILED(device->Present(nullptr, nullptr, nullptr, nullptr))) exitCode = 5;
    }

    device->Release();
    d3d->Release();
    DestroyWindow(window);
    return exitCode;
}
