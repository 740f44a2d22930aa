// Builds the adapter and monitor tables from Direct3D 9: the usable modes of
// each adapter's HAL device and a readable name for the monitor it drives.
#include "MonitorTables.h"

#include "ModuleSettings.h"

#include <algorithm>
#include <cstring>

namespace {

const D3DFORMAT kDepthStencilFormats[] = {D3DFMT_D32, D3DFMT_D24X8, D3DFMT_D24S8, D3DFMT_D24X4S4, D3DFMT_D16};

void CopyText(char* szOut, size_t nSize, const char* szText)
{
    // Longer texts are cut to the record's room.
    const size_t nLength = szText ? strnlen(szText, nSize - 1) : 0;
    if (nLength) memcpy(szOut, szText, nLength);
    szOut[nLength] = '\0';
}

// The adapter's modes in one format; true when at least one was taken.
bool CollectModes(IDirect3D9* pD3D, UINT nOrdinal, D3DFORMAT Format, ModeWorkList& Work)
{
    bool bTaken = false;
    const UINT nCount = pD3D->GetAdapterModeCount(nOrdinal, Format);
    for (UINT i = 0; i < nCount; ++i) {
        D3DDISPLAYMODE Mode;
        if (FAILED(pD3D->EnumAdapterModes(nOrdinal, Format, i, &Mode))) continue;
        if (Work.AddMode(Mode)) bTaken = true;
    }
    return bTaken;
}

// The vertex processing the device can run with the format; false when none.
bool ChooseBehavior(const D3DCAPS9& Caps, DWORD& dwBehavior)
{
    // Every combination is accepted: no device feature is required beyond the checks made here.
    dwBehavior = (Caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) ? D3DCREATE_HARDWARE_VERTEXPROCESSING
                                                                 : D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    return true;
}

void NameMonitor(IDirect3D9* pD3D, UINT nOrdinal, const AdapterRecord& Adapter, MonitorRecord& Monitor)
{
    memset(&Monitor, 0, sizeof(Monitor));
    CopyText(Monitor.szDescription, sizeof(Monitor.szDescription), Adapter.Identifier.Description);
    Monitor.nAdapter = -1;
    Monitor.hMonitor = pD3D->GetAdapterMonitor(nOrdinal);

    MONITORINFOEXA Info = {};
    Info.cbSize = sizeof(Info);
    if (!Monitor.hMonitor || !GetMonitorInfoA(Monitor.hMonitor, reinterpret_cast<MONITORINFO*>(&Info))) return;
    Monitor.rcMonitor = Info.rcMonitor;
    CopyText(Monitor.szName, sizeof(Monitor.szName), Info.szDevice);

    DISPLAY_DEVICEA Device;
    for (DWORD i = 0;; ++i) {
        memset(&Device, 0, sizeof(Device));
        Device.cb = sizeof(Device);
        if (!EnumDisplayDevicesA(Info.szDevice, i, &Device, 0)) break;
        if (!(Device.StateFlags & DISPLAY_DEVICE_ACTIVE)) continue;
        const std::string strFriendly = GetMonitorFriendlyName(Device);
        CopyText(Monitor.szName, sizeof(Monitor.szName),
                strFriendly.empty() ? Device.DeviceString : strFriendly.c_str());
        break;
    }
}

// Fills the next adapter record for ordinal i; true when it has a device with modes.
bool BuildAdapter(IDirect3D9* pD3D, UINT nOrdinal, MonitorTables& Tables, CSettingsTree& Settings)
{
    AdapterRecord& Adapter = Tables.Adapters[Tables.dwNumAdapters];
    memset(&Adapter, 0, sizeof(Adapter));
    pD3D->GetAdapterIdentifier(nOrdinal, 0, &Adapter.Identifier);
    pD3D->GetAdapterDisplayMode(nOrdinal, &Adapter.DesktopMode);

    ModeWorkList Work;
    Work.AddFormat(Adapter.DesktopMode.Format);
    if (!CollectModes(pD3D, nOrdinal, D3DFMT_X8R8G8B8, Work)) CollectModes(pD3D, nOrdinal, D3DFMT_R5G6B5, Work);
    Work.Sort();

    DeviceRecord& Device = Adapter.Devices[0];
    Device.DevType = D3DDEVTYPE_HAL;
    pD3D->GetDeviceCaps(nOrdinal, D3DDEVTYPE_HAL, &Device.Caps);
    Device.szDesc = "HAL";
    Device.MultiSampleType = D3DMULTISAMPLE_NONE;

    bool bConfirmed[ModeWorkList::kMaxFormats] = {};
    DWORD dwBehavior[ModeWorkList::kMaxFormats] = {};
    D3DFORMAT DepthStencil[ModeWorkList::kMaxFormats] = {};
    for (DWORD f = 0; f < Work.dwNumFormats; ++f) {
        const D3DFORMAT Format = Work.Formats[f];
        bConfirmed[f] = SUCCEEDED(pD3D->CheckDeviceType(nOrdinal, D3DDEVTYPE_HAL, Format, Format, FALSE))
                && ChooseBehavior(Device.Caps, dwBehavior[f])
                && FindDepthStencilFormat(pD3D, nOrdinal, D3DDEVTYPE_HAL, Format, &DepthStencil[f]);
    }
    for (DWORD m = 0; m < Work.dwNumModes && Device.dwNumModes < DeviceRecord::kMaxModes; ++m) {
        const D3DDISPLAYMODE& Mode = Work.Modes[m];
        for (DWORD f = 0; f < Work.dwNumFormats; ++f) {
            if (Work.Formats[f] != Mode.Format || !bConfirmed[f]) continue;
            Device.Modes[Device.dwNumModes++] = {Mode.Width, Mode.Height, Mode.Format, dwBehavior[f], DepthStencil[f]};
            break;
        }
    }
    if (bConfirmed[0]) Device.bCanDoWindowed = Device.bWindowed = TRUE;
    if (Device.dwNumModes == 0) return false;

    Adapter.dwNumDevices = 1;
    const int nCurMonitor = GetSettingInt(Settings, "CurMonitor");
    Device.dwCurrentMode = FindModeIndex(Tables, static_cast<DWORD>(nCurMonitor),
            static_cast<UINT>(GetSettingInt(Settings, "ModeWidth")),
            static_cast<UINT>(GetSettingInt(Settings, "ModeHeight")), 0,
            static_cast<D3DFORMAT>(GetSettingInt(Settings, "ModeFormat")));
    return true;
}

} // namespace

const DeviceRecord* MonitorTables::Device(DWORD m) const
{
    if (m >= dwNumAdapters || Adapters[m].dwNumDevices == 0) return nullptr;
    return &Adapters[m].Devices[0];
}

DeviceRecord* MonitorTables::Device(DWORD m)
{
    return const_cast<DeviceRecord*>(static_cast<const MonitorTables*>(this)->Device(m));
}

void ModeWorkList::AddFormat(D3DFORMAT Format)
{
    for (DWORD f = 0; f < dwNumFormats; ++f)
        if (Formats[f] == Format) return;
    if (dwNumFormats < kMaxFormats) Formats[dwNumFormats++] = Format;
}

bool ModeWorkList::AddMode(const D3DDISPLAYMODE& Mode)
{
    if (Mode.Width < 640 || Mode.Height < 480) return false;
    for (DWORD m = 0; m < dwNumModes; ++m)
        if (Modes[m].Width == Mode.Width && Modes[m].Height == Mode.Height && Modes[m].Format == Mode.Format)
            return false;
    if (dwNumModes >= kMaxModes) return false;
    Modes[dwNumModes] = Mode;
    Modes[dwNumModes].RefreshRate = 0;
    ++dwNumModes;
    AddFormat(Mode.Format);
    return true;
}

void ModeWorkList::Sort()
{
    std::sort(Modes, Modes + dwNumModes, [](const D3DDISPLAYMODE& a, const D3DDISPLAYMODE& b) {
        if (a.Width != b.Width) return a.Width > b.Width;
        if (a.Height != b.Height) return a.Height > b.Height;
        return a.Format < b.Format;
    });
}

bool FindDepthStencilFormat(
        IDirect3D9* pD3D, UINT nOrdinal, D3DDEVTYPE DeviceType, D3DFORMAT BackBufferFormat, D3DFORMAT* pDepthStencil)
{
    for (D3DFORMAT Candidate : kDepthStencilFormats) {
        if (FAILED(pD3D->CheckDeviceFormat(
                    nOrdinal, DeviceType, BackBufferFormat, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, Candidate)))
            continue;
        if (FAILED(pD3D->CheckDepthStencilMatch(nOrdinal, DeviceType, BackBufferFormat, BackBufferFormat, Candidate)))
            continue;
        *pDepthStencil = Candidate;
        return true;
    }
    return false;
}

UINT FindModeIndex(const MonitorTables& Tables, DWORD m, UINT nWidth, UINT nHeight, UINT, D3DFORMAT Format)
{
    if (m >= Tables.dwNumAdapters) return 0;
    const AdapterRecord& Adapter = Tables.Adapters[m];
    for (DWORD d = 0; d < Adapter.dwNumDevices && d < AdapterRecord::kMaxDevices; ++d) {
        const DeviceRecord& Device = Adapter.Devices[d];
        for (DWORD i = 0; i < Device.dwNumModes; ++i)
            if (Device.Modes[i].Width == nWidth && Device.Modes[i].Height == nHeight
                    && Device.Modes[i].Format == Format)
                return i;
    }
    return 0;
}

HRESULT BuildMonitorTables(IDirect3D9* pD3D, MonitorTables& Tables, CSettingsTree& Settings, D3DCAPS9& Adapter0Caps)
{
    Tables.dwNumAdapters = 0;
    Tables.dwNumMonitors = 0;
    if (!pD3D) return E_FAIL;
    memset(&Adapter0Caps, 0, sizeof(Adapter0Caps));
    pD3D->GetDeviceCaps(0, D3DDEVTYPE_HAL, &Adapter0Caps);

    const UINT nCount = pD3D->GetAdapterCount();
    for (UINT i = 0; i < nCount && Tables.dwNumMonitors < MonitorTables::kMaxMonitors; ++i) {
        if (!BuildAdapter(pD3D, i, Tables, Settings)) continue;
        NameMonitor(pD3D, i, Tables.Adapters[Tables.dwNumAdapters], Tables.Monitors[Tables.dwNumMonitors]);
        ++Tables.dwNumAdapters;
        ++Tables.dwNumMonitors;
    }
    if (Tables.dwNumAdapters == 0) return E_FAIL;
    if (static_cast<unsigned>(GetSettingInt(Settings, "CurMonitor")) >= Tables.dwNumMonitors)
        SetSettingInt(Settings, "CurMonitor", 0);
    return S_OK;
}

std::wstring GetDeviceIdKey(const std::wstring& strText)
{
    const size_t nFirst = strText.find(L'\\');
    if (nFirst == std::wstring::npos) return std::wstring();
    const size_t nSecond = strText.find(L'\\', nFirst + 1);
    return strText.substr(nFirst + 1, nSecond == std::wstring::npos ? std::wstring::npos : nSecond - nFirst - 1);
}
