/*
 * Creates the DirectInput object and the system keyboard device on first request and keeps both in
 * process-wide records that release them at exit. An instance handle set beforehand is used for
 * the creation; later calls return the stored keyboard.
 */
#include "D3DApplication/d3dapp/DirectInputKeyboard.h"

#include "Utils/Log.h"
#include "Utils/StartupGlobals.h"

namespace {

HINSTANCE g_hInstance = nullptr;

// Built before the core services' process-wide objects, so released after the log; the object before its
// keyboard, so released after it.
struct CDirectInputRecords {
    CStartupSingleton<DirectInputObject> Object;
    CStartupSingleton<DirectInputKeyboard> Keyboard;
};
CDirectInputRecords g_DirectInputRecords __attribute__((init_priority(kStartupOrderCore - 3)));

} // namespace

DirectInputObject::~DirectInputObject()
{
    if (pInterface) pInterface->Release();
}

// The device gives up its input access before its reference is released.
DirectInputKeyboard::~DirectInputKeyboard()
{
    if (pDevice) {
        pDevice->Unacquire();
        pDevice->Release();
    }
}

DirectInputObject* GetDirectInputObject()
{
    return g_DirectInputRecords.Object.Get();
}

void SetDirectInputInstance(HINSTANCE hInstance)
{
    g_hInstance = hInstance;
}

// Both records are stored before anything can fail, so a failure still returns a keyboard record,
// and later calls return that same one without another attempt. Callers must check pDevice.
DirectInputKeyboard* CreateDirectInput()
{
    if (DirectInputKeyboard* pKeyboard = g_DirectInputRecords.Keyboard.Get()) return pKeyboard;

    DirectInputObject* pDirectInput = g_DirectInputRecords.Object.Set(new DirectInputObject());
    DirectInputKeyboard* pKeyboard = g_DirectInputRecords.Keyboard.Set(new DirectInputKeyboard());
    // Without a handle set earlier, the module of the running executable stands in.
    HINSTANCE hInstance = g_hInstance ? g_hInstance : GetModuleHandleA(nullptr);
    if (FAILED(DirectInput8Create(hInstance, DIRECTINPUT_VERSION, IID_IDirectInput8A,
                reinterpret_cast<void**>(&pDirectInput->pInterface), nullptr))) {
        pDirectInput->pInterface = nullptr;
        LogPrintf(&MainLog, "Failed to create DirectInput8\n");
        return pKeyboard;
    }
    // The data format has to be set before the device can be acquired.
    if (SUCCEEDED(pDirectInput->pInterface->CreateDevice(GUID_SysKeyboard, &pKeyboard->pDevice, nullptr)))
        pKeyboard->pDevice->SetDataFormat(&c_dfDIKeyboard);
    else
        pKeyboard->pDevice = nullptr;
    return pKeyboard;
}
