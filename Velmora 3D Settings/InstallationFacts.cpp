// The stored language code and the video memory size, read before the
// settings tree is loaded.
#include "InstallationFacts.h"

#include "Utils/DisplayFacts.h"
#include "Utils/SettingsContract.h"
#include "Utils/SystemLibrary.h"
#include "Utils/SystemUtils.h"

#include <d3d9.h>
#include <ddraw.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>

namespace {

DWORD GetVideoMemoryFromDirectDraw()
{
    // Loaded from the system folder: a DDRAW.DLL beside the module must not be run.
    HMODULE hDirectDraw = LoadSystemLibrary("ddraw.dll");
    if (!hDirectDraw) return 0;
    using CreateFn = HRESULT(WINAPI*)(GUID*, LPVOID*, REFIID, IUnknown*);
    auto pfnCreate
            = reinterpret_cast<CreateFn>(reinterpret_cast<void*>(GetProcAddress(hDirectDraw, "DirectDrawCreateEx")));
    if (!pfnCreate) return 0;
    IDirectDraw7* pDirectDraw = nullptr;
    if (FAILED(pfnCreate(nullptr, reinterpret_cast<LPVOID*>(&pDirectDraw), IID_IDirectDraw7, nullptr)) || !pDirectDraw)
        return 0;
    DDSCAPS2 Caps = {};
    Caps.dwCaps = DDSCAPS_VIDEOMEMORY;
    DWORD dwTotal = 0;
    if (FAILED(pDirectDraw->GetAvailableVidMem(&Caps, &dwTotal, nullptr))) dwTotal = 0;
    pDirectDraw->Release();
    return dwTotal;
}

} // namespace

std::string LanguageCodeFromText(const std::string& strStored)
{
    if (strStored == "3: de") return "de";
    if (strStored == "3: fr") return "fr";
    if (strStored == "3: ru") return "ru";
    return "en";
}

std::string GetLanguageCode(const char* szSettingsKey)
{
    std::string strStored;
    ReadRegistryString(HKEY_LOCAL_MACHINE, szSettingsKey, Setting::Language.name, strStored, true);
    return LanguageCodeFromText(strStored);
}

int MonitorNumberFromText(const std::string& strStored)
{
    if (strStored.size() < 2) return -1;
    const char* szNumber = strStored.c_str() + 2;
    char* szEnd = nullptr;
    errno = 0;
    const long nValue = strtol(szNumber, &szEnd, 10);
    if (szEnd == szNumber || errno == ERANGE || nValue < 0 || nValue > 0x7FFFFFFF) return -1;
    return static_cast<int>(nValue);
}

namespace {

DWORD AskVideoMemorySize(const std::string& strStored, bool bStored)
{
    IDirect3D9* pD3D = Direct3DCreate9(D3D_SDK_VERSION);
    if (pD3D) {
        int nMonitor = 0;
        if (bStored) {
            nMonitor = MonitorNumberFromText(strStored);
            if (nMonitor < 0 || static_cast<UINT>(nMonitor) >= pD3D->GetAdapterCount()) nMonitor = 0;
        }
        const HMONITOR hMonitor = pD3D->GetAdapterMonitor(static_cast<UINT>(nMonitor));
        pD3D->Release();
        UINT64 nSize = 0;
        if (SUCCEEDED(GetAdapterRamWmi(hMonitor, &nSize)) && nSize != 0)
            return nSize > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<DWORD>(nSize);
    }
    return GetVideoMemoryFromDirectDraw();
}

} // namespace

DWORD GetVideoMemorySize(const char* szSettingsKey)
{
    std::string strStored;
    const bool bStored
            = SUCCEEDED(ReadRegistryString(HKEY_LOCAL_MACHINE, szSettingsKey, Setting::CurMonitor.name, strStored, true));
    // Asked of the system once a process for each stored monitor: Direct3D, WMI and DirectDraw take most of a second
    // under Wine, and the adapters do not change while a settings dialog is open (a process of the module shows one;
    // the tests' process shows many).
    static std::mutex s_Lock;
    static std::map<std::string, DWORD> s_Known;
    const std::string strKey = bStored ? "stored " + strStored : std::string("none");
    {
        std::lock_guard<std::mutex> lock(s_Lock);
        const auto found = s_Known.find(strKey);
        if (found != s_Known.end()) return found->second;
    }
    const DWORD nSize = AskVideoMemorySize(strStored, bStored);
    std::lock_guard<std::mutex> lock(s_Lock);
    s_Known[strKey] = nSize;
    return nSize;
}
