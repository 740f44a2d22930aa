/*
 * Looks up an adapter's memory by using its Plug and Play identifier as the key. A monitor handle
 * is turned into a driver name by DirectDraw, and that name into an identifier by the
 * display-device list; a caller with a display name starts at the second step. WMI or DxDiag is
 * then searched for an entry whose own identifier contains this one. Each memory probe sets the
 * size to 0 before that search and writes it again only for a matching entry.
 */
#include "Utils/DisplayFacts.h"

#include "Utils/DisplayDeviceSource.h"
#include "Utils/SystemLibrary.h"
#include "Utils/SafeRelease.h"

#include <ddraw.h>
#include <dxdiag.h>
#include <oleauto.h>
#include <wbemidl.h>

#include <cstring>
#include <cwchar>

namespace {

const GUID kClsidDxDiagProvider = {0xA65B8071, 0x3BFE, 0x4213, {0x9A, 0x5B, 0x49, 0x1D, 0xA4, 0x46, 0x1C, 0xA7}};
const GUID kIidDxDiagProvider = {0x9C6B4CB0, 0x23F8, 0x49CC, {0xA3, 0xED, 0x45, 0xA5, 0x50, 0x00, 0xA6, 0xD2}};
const GUID kClsidWbemLocator = {0x4590F811, 0x1D3A, 0x11D0, {0x89, 0x1F, 0x00, 0xAA, 0x00, 0x4B, 0x2E, 0x24}};
const GUID kIidWbemLocator = {0xDC12A687, 0x737F, 0x11CF, {0x88, 0x4D, 0x00, 0xAA, 0x00, 0x4B, 0x2E, 0x24}};

// Carries the wanted monitor into the enumeration callback and the match out of it. The name is
// copied here, so it can be used once the enumeration is over.
struct DirectDrawSearch {
    GUID guid;
    HMONITOR monitor;
    char driverName[512];
    bool found;
};

BOOL WINAPI OnDirectDrawDevice(GUID* pGuid, LPSTR, LPSTR driverName, LPVOID context, HMONITOR monitor)
{
    auto* pSearch = static_cast<DirectDrawSearch*>(context);
    if (monitor == pSearch->monitor) {
        // The GUID pointer may be null, which leaves the zeroed guid as it was.
        if (pGuid) pSearch->guid = *pGuid;
        // A null name becomes an empty one. strncpy writes no terminator when the name fills the
        // space, so the last byte is set by hand.
        std::strncpy(pSearch->driverName, driverName ? driverName : "", sizeof(pSearch->driverName) - 1);
        pSearch->driverName[sizeof(pSearch->driverName) - 1] = '\0';
        pSearch->found = true;
    }
    // TRUE keeps the enumeration going, so if several devices report the same monitor the last one
    // stays in the search.
    return TRUE;
}

// COM for the calling thread, undone only when this probe's initialisation succeeded.
class CComScope {
public:
    CComScope() : m_hr(CoInitialize(nullptr)) { }
    ~CComScope()
    {
        // S_FALSE, for a thread that already had COM, counts as success and needs its own
        // CoUninitialize. A failure such as a different threading mode must not be balanced, or it
        // would undo someone else's initialisation.
        if (SUCCEEDED(m_hr)) CoUninitialize();
    }
    CComScope(const CComScope&) = delete;
    CComScope& operator=(const CComScope&) = delete;

private:
    HRESULT m_hr;
};

// A substring test, because the stored identifier may carry more text around the device's own,
// such as an instance suffix. An empty deviceId would match any non-null string, so the callers
// turn it away first.
bool ContainsId(const VARIANT& value, const std::wstring& deviceId)
{
    return value.vt == VT_BSTR && value.bstrVal && std::wcsstr(value.bstrVal, deviceId.c_str()) != nullptr;
}

} // namespace

bool FindDisplayDeviceId(const IDisplayDeviceSource& devices, const char* driverName, std::wstring& deviceId)
{
    DISPLAY_DEVICEA device;
    for (DWORD index = 0; devices.GetDevice(index, device); ++index) {
        if (device.StateFlags & DISPLAY_DEVICE_MIRRORING_DRIVER) continue;
        if (!(device.StateFlags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP)) continue;
        if (lstrcmpiA(device.DeviceName, driverName) != 0) continue;
        wchar_t wide[512] = {};
        // The length of -1 converts the terminator too. If the conversion fails the zeroed buffer
        // gives an empty identifier and the function still returns true, so callers check for
        // empty as well.
        MultiByteToWideChar(CP_ACP, 0, device.DeviceID, -1, wide, 512);
        wide[511] = L'\0';
        deviceId = wide;
        return true;
    }
    // Without a match deviceId keeps what the caller had in it.
    return false;
}

UINT64 ParseDisplayMemoryText(const wchar_t* text)
{
    if (!text) return 0;
    // Parsing stops at the first character that is no digit: "2048 MB" gives 2048, hence
    // 2147483648 bytes. Text without a leading number gives 0.
    const unsigned long long megabytes = std::wcstoull(text, nullptr, 10);
    return static_cast<UINT64>(megabytes) * 1048576ull;
}

// Goes from monitor to DirectDraw driver name to device identifier. S_OK only says that the device
// was found; the identifier itself may still be empty.
HRESULT GetAdapterDeviceId(HMONITOR monitor, std::wstring& deviceId)
{
    HMODULE hDirectDraw = LoadSystemLibrary("ddraw.dll");
    if (!hDirectDraw) return E_FAIL;
    using EnumerateExFn = HRESULT(WINAPI*)(LPDDENUMCALLBACKEXA, LPVOID, DWORD);
    auto pfnEnumerate = reinterpret_cast<EnumerateExFn>(
            reinterpret_cast<void*>(GetProcAddress(hDirectDraw, "DirectDrawEnumerateExA")));
    DirectDrawSearch search = {};
    search.monitor = monitor;
    // Without this flag the secondary displays of the desktop would not be reported, and their
    // monitors would never match.
    if (pfnEnumerate) pfnEnumerate(OnDirectDrawDevice, &search, DDENUM_ATTACHEDSECONDARYDEVICES);
    const bool found = search.found && FindDisplayDeviceId(GetSystemDisplayDevices(), search.driverName, deviceId);
    // The library is freed only here because the enumeration runs inside it; the search holds
    // copies and needs it no longer.
    FreeLibrary(hDirectDraw);
    return found ? S_OK : E_FAIL;
}

namespace {

// AdapterRAM of the video controller whose Plug and Play identifier holds the device's.
HRESULT QueryAdapterRamWmi(const std::wstring& deviceId, UINT64* size)
{
    // Declared before the interface pointers are used and destroyed at return, so COM ends after
    // the releases at the bottom.
    CComScope com;
    bool stored = false;
    IWbemLocator* pLocator = nullptr;
    IWbemServices* pServices = nullptr;
    IEnumWbemClassObject* pEnum = nullptr;
    IWbemClassObject* objects[10] = {};
    ULONG returned = 0;

    if (SUCCEEDED(CoCreateInstance(kClsidWbemLocator, nullptr, CLSCTX_INPROC_SERVER, kIidWbemLocator,
                reinterpret_cast<void**>(&pLocator)))) {
        // COM expects a BSTR with its length prefix here, not a plain wide literal, so the text is
        // allocated and freed around the call.
        BSTR ns = SysAllocString(L"\\\\.\\root\\cimv2");
        const HRESULT hrConnect
                = pLocator->ConnectServer(ns, nullptr, nullptr, nullptr, 0, nullptr, nullptr, &pServices);
        SysFreeString(ns);
        if (SUCCEEDED(hrConnect) && pServices) {
            HMODULE hOle = LoadSystemLibrary("ole32.dll");
            if (hOle) {
                using SetProxyBlanketFn
                        = HRESULT(WINAPI*)(IUnknown*, DWORD, DWORD, OLECHAR*, DWORD, DWORD, void*, DWORD);
                auto pfnBlanket = reinterpret_cast<SetProxyBlanketFn>(
                        reinterpret_cast<void*>(GetProcAddress(hOle, "CoSetProxyBlanket")));
                // The proxy's security settings must be in place before the first request goes
                // through it. A missing export or a failed call is not fatal: the query is tried
                // anyway.
                if (pfnBlanket) pfnBlanket(pServices, 10, 0, nullptr, 3, 3, nullptr, 0);
                FreeLibrary(hOle);
            }
            BSTR className = SysAllocString(L"Win32_VideoController");
            const HRESULT hrEnum = pServices->CreateInstanceEnum(className, 0, nullptr, &pEnum);
            SysFreeString(className);
            if (SUCCEEDED(hrEnum) && pEnum) {
                pEnum->Reset();
                // One batch of at most 10 controllers, waited for at most 5000 ms. The result code
                // is not needed, since returned tells how many slots were filled, even after a
                // timeout.
                pEnum->Next(5000, 10, objects, &returned);
                // The search ends at the first controller that yields a size; one that matches but
                // has no usable AdapterRAM lets it go on.
                for (ULONG i = 0; i < returned && i < 10 && !stored; ++i) {
                    if (!objects[i]) continue;
                    VARIANT pnpId;
                    VariantInit(&pnpId);
                    if (SUCCEEDED(objects[i]->Get(L"PNPDeviceID", 0, &pnpId, nullptr, nullptr))
                            && ContainsId(pnpId, deviceId)) {
                        VARIANT ram;
                        VariantInit(&ram);
                        if (SUCCEEDED(objects[i]->Get(L"AdapterRAM", 0, &ram, nullptr, nullptr))
                                && (ram.vt == VT_I4 || ram.vt == VT_UI4 || ram.vt == VT_INT || ram.vt == VT_UINT)) {
                            // WMI hands the count back as a signed value: read the 32 bits unsigned.
                            *size = static_cast<UINT32>(ram.ulVal);
                            stored = true;
                        }
                        VariantClear(&ram);
                    }
                    VariantClear(&pnpId);
                }
            }
        }
    }
    // Covers all ten slots, since the loop may stop before it has looked at every returned object;
    // unfilled slots are still null.
    for (IWbemClassObject*& pObject : objects) SafeRelease(pObject);
    SafeRelease(pEnum);
    SafeRelease(pServices);
    SafeRelease(pLocator);
    return stored ? S_OK : E_FAIL;
}

} // namespace

HRESULT GetAdapterRamWmi(HMONITOR monitor, UINT64* size)
{
    std::wstring deviceId;
    // An empty identifier is refused here because ContainsId would take the first controller for a
    // match.
    const bool haveId = SUCCEEDED(GetAdapterDeviceId(monitor, deviceId)) && !deviceId.empty();
    *size = 0;
    if (!haveId) return E_FAIL;
    return QueryAdapterRamWmi(deviceId, size);
}

HRESULT GetAdapterRamWmi(const char* displayName, UINT64* size)
{
    std::wstring deviceId;
    // A null name is caught before the lookup and ends as E_FAIL with a size of 0.
    const bool haveId = displayName && FindDisplayDeviceId(GetSystemDisplayDevices(), displayName, deviceId)
            && !deviceId.empty();
    *size = 0;
    if (!haveId) return E_FAIL;
    return QueryAdapterRamWmi(deviceId, size);
}

HRESULT GetAdapterRamDxDiag(HMONITOR monitor, UINT64* size)
{
    std::wstring deviceId;
    const bool haveId = SUCCEEDED(GetAdapterDeviceId(monitor, deviceId)) && !deviceId.empty();
    *size = 0;
    if (!haveId) return E_FAIL;

    CComScope com;
    bool stored = false;
    IDxDiagProvider* pProvider = nullptr;
    IDxDiagContainer* pRoot = nullptr;
    IDxDiagContainer* pDevices = nullptr;
    if (SUCCEEDED(CoCreateInstance(kClsidDxDiagProvider, nullptr, CLSCTX_INPROC_SERVER, kIidDxDiagProvider,
                reinterpret_cast<void**>(&pProvider)))) {
        DXDIAG_INIT_PARAMS params = {};
        params.dwSize = sizeof(params);
        params.dwDxDiagHeaderVersion = DXDIAG_DX9_SDK_VERSION;
        // Keeps DxDiag from checking driver signatures, which can be slow and may go online.
        params.bAllowWHQLChecks = FALSE;
        // Each step needs the interface or state made by the one before, so the chain stops at the
        // first failure and the pointers not yet filled stay null for the releases below.
        if (SUCCEEDED(pProvider->Initialize(&params)) && SUCCEEDED(pProvider->GetRootContainer(&pRoot))
                && SUCCEEDED(pRoot->GetChildContainer(L"DxDiag_DisplayDevices", &pDevices))) {
            DWORD count = 0;
            pDevices->GetNumberOfChildContainers(&count);
            // Unlike the WMI search this one doesn't stop at a match, so the last matching device
            // decides the size.
            for (DWORD i = 0; i < count; ++i) {
                WCHAR name[256] = {};
                if (FAILED(pDevices->EnumChildContainerNames(i, name, 256))) continue;
                IDxDiagContainer* pDevice = nullptr;
                if (FAILED(pDevices->GetChildContainer(name, &pDevice)) || !pDevice) continue;
                VARIANT keyId;
                VariantInit(&keyId);
                if (SUCCEEDED(pDevice->GetProp(L"szKeyDeviceID", &keyId)) && ContainsId(keyId, deviceId)) {
                    VARIANT memory;
                    VariantInit(&memory);
                    if (SUCCEEDED(pDevice->GetProp(L"szDisplayMemoryEnglish", &memory)) && memory.vt == VT_BSTR
                            && memory.bstrVal) {
                        WCHAR text[256] = {};
                        // At most 255 characters are copied into a zeroed buffer of 256, so the
                        // text is terminated at any length.
                        std::wcsncpy(text, memory.bstrVal, 255);
                        *size = ParseDisplayMemoryText(text);
                        // Set even when the text held no number, so S_OK can come with a size of
                        // 0.
                        stored = true;
                    }
                    VariantClear(&memory);
                }
                VariantClear(&keyId);
                // Taken anew in each round, so it is released here and not with the shared
                // pointers below.
                pDevice->Release();
            }
        }
    }
    SafeRelease(pDevices);
    SafeRelease(pRoot);
    SafeRelease(pProvider);
    return stored ? S_OK : E_FAIL;
}
