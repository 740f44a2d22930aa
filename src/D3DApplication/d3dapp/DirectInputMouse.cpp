// The debug camera's DirectInput mouse and its running movement totals.
#include "D3DApplication/d3dapp/DirectInputMouse.h"

#include "D3DApplication/d3dapp/DirectInputKeyboard.h"
#include "Utils/StartupGlobals.h"

DirectInputMouse::~DirectInputMouse()
{
    if (pDevice) {
        pDevice->Unacquire();
        pDevice->Release();
    }
}

namespace {

// Built after the DirectInput object, so released before it.
CStartupSingleton<DirectInputMouse> g_DirectInputMouseSlot __attribute__((init_priority(kStartupOrderCore - 2)));

} // namespace

DirectInputMouse* GetDirectInputMouse()
{
    if (DirectInputMouse* pMouse = g_DirectInputMouseSlot.Get()) return pMouse;
    CreateDirectInput(); // the shell's DirectInput object
    DirectInputMouse* pMouse = g_DirectInputMouseSlot.Set(new DirectInputMouse());
    DirectInputObject* pDirectInput = GetDirectInputObject();
    if (!pDirectInput || !pDirectInput->pInterface) return pMouse;
    if (FAILED(pDirectInput->pInterface->CreateDevice(GUID_SysMouse, &pMouse->pDevice, nullptr))) {
        pMouse->pDevice = nullptr;
        return pMouse;
    }
    // Relative axes: each read answers the movement since the last one.
    pMouse->pDevice->SetDataFormat(&c_dfDIMouse);
    pMouse->pDevice->Acquire();
    return pMouse;
}

bool ReadDirectInputMouse(int32_t totals[4])
{
    IDirectInputDevice8A* pDevice = GetDirectInputMouse()->pDevice;
    if (!pDevice) return false;
    DIMOUSESTATE state = {};
    HRESULT hr = pDevice->GetDeviceState(sizeof(state), &state);
    if (hr == DIERR_INPUTLOST || hr == DIERR_NOTACQUIRED) {
        pDevice->Acquire();
        hr = pDevice->GetDeviceState(sizeof(state), &state);
    }
    if (FAILED(hr)) return false;
    totals[0] += state.lX;
    totals[1] += state.lY;
    totals[2] += state.lZ;
    return true;
}
