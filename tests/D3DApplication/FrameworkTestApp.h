// An application derived from the framework for the tests: it opens the
// framework's protected steps and records what the framework calls.
#pragma once

#include "D3DApplication/d3dapp/D3DApp.h"
#include "FakeFrameworkPlatform.h"
#include "LogCapture.h"
#include "Utils/Log.h"
#include "D3DApplicationTestAccess.h"

#include <functional>
#include <string>
#include <vector>

class FrameworkTestApp : public CD3DApplication {
public:
    FrameworkTestApp(FakeFrameworkPlatform& platform, const std::string& commandLine = std::string())
        : CD3DApplication(commandLine)
    {
        SetPlatform(&platform);
        SetPowerPlatform(&platform);
    }

    using CD3DApplication::CreateMainWindow;
    using CD3DApplication::ReleaseAdditionalSwapChains;

    std::vector<WPARAM> userMessages; // WM_USER as the window received it
    std::vector<bool> pauses;
    int resumeFromSuspendCalls = 0;
    int initDeviceObjectsCalls = 0;
    int restoreCalls = 0;
    int frameMoves = 0;
    int renders = 0;
    int finalCleanups = 0;
    int invalidateCalls = 0;
    int deleteCalls = 0;
    HRESULT initResult = S_OK;
    std::function<void()> onInit; // runs in InitDeviceObjects, the step where an application loads its scene
    std::function<void()> onDelete; // runs in DeleteDeviceObjects, the clean-up's step where a run's sounds stop
    std::function<HRESULT()> onRender;
    std::function<HRESULT(D3DCAPS9*, DWORD, D3DFORMAT)> onHook2;
    std::string translatePrefix; // prepended by Translate, to see which texts pass through it

    LRESULT MsgProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        if (msg == WM_USER) userMessages.push_back(wParam);
        return CD3DApplication::MsgProc(hWnd, msg, wParam, lParam);
    }
    void Pause(bool monitorOn) override { pauses.push_back(monitorOn); }
    void OnResumeFromSuspend() override { ++resumeFromSuspendCalls; }
    HRESULT InitDeviceObjects() override
    {
        ++initDeviceObjectsCalls;
        if (onInit) onInit();
        return initResult;
    }
    HRESULT InvalidateDeviceObjects() override
    {
        ++invalidateCalls;
        return S_OK;
    }
    HRESULT DeleteDeviceObjects() override
    {
        ++deleteCalls;
        if (onDelete) onDelete();
        return S_OK;
    }
    HRESULT RestoreDeviceObjects() override
    {
        ++restoreCalls;
        return S_OK;
    }
    HRESULT FrameMove() override
    {
        ++frameMoves;
        return S_OK;
    }
    HRESULT Render() override
    {
        ++renders;
        return onRender ? onRender() : S_OK;
    }
    HRESULT FinalCleanup() override
    {
        ++finalCleanups;
        return S_OK;
    }
    HRESULT Hook2(D3DCAPS9* pCaps, DWORD behaviour, D3DFORMAT format) override
    {
        return onHook2 ? onHook2(pCaps, behaviour, format) : S_OK;
    }
    std::string Translate(const std::string& text) override { return translatePrefix + text; }
};

// An invisible window whose messages reach the application's MsgProc, as the framework's own windows do.
inline HWND CreateAppWindow()
{
    static const char kClass[] = "FrameworkTestWindow";
    static bool registered = false;
    if (!registered) {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = [](HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
            CD3DApplication* pApp = CD3DApplication::Instance();
            return pApp ? CD3DApplicationTestAccess::MsgProc(*pApp, hWnd, msg, wParam, lParam) : DefWindowProcA(hWnd, msg, wParam, lParam);
        };
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = kClass;
        registered = RegisterClassA(&windowClass) != 0;
    }
    return CreateWindowA(
            kClass, "framework test", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
}
