// The player's program entry: one application object for the whole run.
#include "App/VelmoraApp.h"

#include "Utils/Log.h"

#include <windows.h>

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR lpCmdLine, int)
{
    int exitCode = 0;
    {
        CVelmoraApp app(lpCmdLine ? lpCmdLine : "");
        if (SUCCEEDED(app.Create(hInstance))) exitCode = app.Run();

        // What the run's own shut-down has not released yet.
        if (app.m_pd3dDevice && app.m_bResetBeforeRelease && app.m_pPresentParams)
            app.m_pd3dDevice->Reset(app.m_pPresentParams);
        if (app.m_hWnd) {
            ShowWindow(app.m_hWnd, SW_HIDE);
            UpdateWindow(app.m_hWnd);
        }
        if (app.m_bCompositionChild) CD3DApplication::SendDesktopLayerMessage();
        if (app.m_pd3dDevice) {
            LogPrintf(&MainLog, "Release m_pd3dDevice\n");
            app.m_pd3dDevice->Release();
            app.m_pd3dDevice = nullptr;
        }
        if (app.m_pD3D) {
            LogPrintf(&MainLog, "Release m_pD3D\n");
            app.m_pD3D->Release();
            app.m_pD3D = nullptr;
        }
        if (app.m_hWnd && IsWindow(app.m_hWnd)) DestroyWindow(app.m_hWnd);
    }
    return exitCode;
}
