/*
 * Sets up a screensaver application on a real Direct3D 9 device inside the test process.
 * CAppWindow makes a hidden window, creates the device on it and writes both into the
 * application's fields. The AppWithDevice fixture builds the application first, then the window,
 * and Initialise adds the device objects on top. Tear-down goes through device objects,
 * application, device and window in that order, since the other holders must let go of the device
 * before its count is checked.
 */
#include "ScreensaverTestApp.h"
#include "ScreensaverAppTestAccess.h"

#include "D3DApplication/ScreensaverAppInclude/MessageQueue.h"
#include "Graphics/ResourceManager.h"
#include "D3DApplicationTestAccess.h"

#include <gtest/gtest.h>

namespace {

const char kWindowClass[] = "ScreensaverAppTestWindow";

LRESULT CALLBACK TestWindowProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Messages arrive here also while CreateWindowExA is still running, before the application's
    // window field is set.
    if (CD3DApplication* app = CD3DApplication::Instance()) return CD3DApplicationTestAccess::MsgProc(*app, hWnd, msg, wParam, lParam);
    return DefWindowProcA(hWnd, msg, wParam, lParam);
}

} // namespace

CAppWindow::CAppWindow(CScreensaverApp& app, UINT width, UINT height) : m_App(app)
{
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = TestWindowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = kWindowClass;
    // The class stays registered for the process; for a later window this call fails and the
    // existing class serves.
    RegisterClassA(&windowClass);
    m_hWnd = CreateWindowExA(0, kWindowClass, "Screensaver app test", WS_POPUP, 0, 0, static_cast<int>(width),
            static_cast<int>(height), nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    CD3DApplicationTestAccess::Window(app) = m_hWnd;

    CD3DApplicationTestAccess::D3D(app) = Direct3DCreate9(D3D_SDK_VERSION);
    if (!CD3DApplicationTestAccess::D3D(app)) return;
    D3DPRESENT_PARAMETERS& pp = CD3DApplicationTestAccess::PresentParameters(app);
    pp = {};
    pp.BackBufferWidth = width;
    pp.BackBufferHeight = height;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.BackBufferCount = 1;
    pp.SwapEffect = D3DSWAPEFFECT_COPY;
    pp.hDeviceWindow = m_hWnd;
    pp.Windowed = TRUE;
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D24S8;
    pp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    // The application keeps a pointer to these parameters, so pp has to refer to its own field and
    // not to a local copy.
    CD3DApplicationTestAccess::PresentParamsInUse(app) = &pp;
    if (FAILED(CD3DApplicationTestAccess::D3D(app)->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, m_hWnd, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                &pp, &CD3DApplicationTestAccess::Device(app))))
        CD3DApplicationTestAccess::Device(app) = nullptr;
    if (!CD3DApplicationTestAccess::Device(app)) return;
    CD3DApplicationTestAccess::Device(app)->GetDeviceCaps(&CD3DApplicationTestAccess::DeviceCaps(app));
    // Scales are relative to 1024 x 768: the default 640 x 480 gives 0.625 for both.
    CD3DApplicationTestAccess::ScaleX(app) = static_cast<float>(width) / 1024.0f;
    CD3DApplicationTestAccess::ScaleY(app) = static_cast<float>(height) / 768.0f;
    CD3DApplicationTestAccess::Windowed(app) = true;
    CD3DApplicationTestAccess::NumAdapters(app) = 1;
    CD3DApplicationTestAccess::Adapters(app)[0].d3ddmDesktop.Width = width;
    CD3DApplicationTestAccess::Adapters(app)[0].d3ddmDesktop.Height = height;
    CResourceManager::Instance()->SetDevice(CD3DApplicationTestAccess::Device(app));
}

CAppWindow::~CAppWindow()
{
    TakePostedClose();
    if (m_hWnd) DestroyWindow(m_hWnd);
}

bool CAppWindow::TakePostedClose()
{
    MSG msg;
    bool found = false;
    while (PeekMessageA(&msg, m_hWnd, WM_CLOSE, WM_CLOSE, PM_REMOVE)) found = true;
    return found;
}

void AppWithDevice::SetUp()
{
    DeleteSettingsKey(kAppName);
    CMessageQueue::Instance()->Messages.clear();
    app = std::make_unique<CScreensaverTestApp>();
    window = std::make_unique<CAppWindow>(*app);
    // A fatal failure here skips the test body but still runs TearDown, which therefore checks for
    // a null device.
    ASSERT_NE(nullptr, CD3DApplicationTestAccess::Device(*app));
}

void AppWithDevice::Initialise()
{
    CScreensaverAppTestAccess::TuningControl(*app).LoadFromResource();
    app->ReadSettings();
    ASSERT_EQ(S_OK, app->InitDeviceObjects());
}

void AppWithDevice::TearDown()
{
    if (app) {
        app->DeleteDeviceObjects();
        IDirect3DDevice9* device = CD3DApplicationTestAccess::Device(*app);
        IDirect3D9* d3d = CD3DApplicationTestAccess::D3D(*app);
        // The fields are cleared before the application goes; the local pointers keep the
        // references for the releases below.
        CD3DApplicationTestAccess::Device(*app) = nullptr;
        CD3DApplicationTestAccess::D3D(*app) = nullptr;
        CResourceManager::Instance()->SetDevice(nullptr);
        app.reset();
        if (device) {
            EXPECT_EQ(0u, device->Release()) << "something still holds the device";
        }
        if (d3d) d3d->Release();
    }
    // The application is gone by now, so CAppWindow's destructor must not touch m_App.
    window.reset();
    CMessageQueue::Instance()->Messages.clear();
    DeleteSettingsKey(kAppName);
}
