// The monitor table, the adapter table with its devices and modes, and the
// small look-ups over them.
#include "D3DApplication/d3dapp/D3DApp.h"

#include "Utils/DisplayDeviceSource.h"
#include "D3DApplication/d3dapp/DisplayModeList.h"
#include "D3DApplication/d3dapp/ModeChoice.h"
#include "Utils/Log.h"

#include <cstring>
#include <vector>

namespace {

void CopyText(char* destination, size_t size, const char* source)
{
    std::strncpy(destination, source, size - 1);
    destination[size - 1] = '\0';
}

} // namespace

UINT CD3DApplication::AdapterOrdinal(DWORD adapter) const
{
    return adapter < kMaxAdapters ? m_Adapters[adapter].nOrdinal : adapter;
}

void CD3DApplication::EnumerateMonitors()
{
    m_dwNumMonitors = 0;
    DISPLAY_DEVICEA device;
    for (DWORD index = 0; m_pDisplayDevices->GetDevice(index, device); ++index) {
        if (device.StateFlags & DISPLAY_DEVICE_MIRRORING_DRIVER) continue;

        DISPLAY_DEVICEA monitor;
        if (!m_pDisplayDevices->GetFirstMonitor(device.DeviceName, monitor)) monitor = {};
        D3DMonitorInfo& entry = m_Monitors[m_dwNumMonitors];
        entry = {};
        CopyText(entry.szDeviceString, sizeof(entry.szDeviceString), device.DeviceString);
        CopyText(entry.szMonitorString, sizeof(entry.szMonitorString), monitor.DeviceString);
        entry.nAdapter = FindAdapterByDeviceName(device.DeviceName);

        if (!(device.StateFlags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP)) continue;

        DEVMODEA settings;
        if (!m_pDisplayDevices->GetCurrentSettings(device.DeviceName, settings)) settings = {};
        RECT& rc = entry.rcMonitor;
        if (device.StateFlags & DISPLAY_DEVICE_PRIMARY_DEVICE) {
            rc.left = 0;
            rc.top = 0;
        } else {
            rc.left = settings.dmPosition.x;
            rc.top = settings.dmPosition.y;
        }
        rc.right = rc.left + static_cast<LONG>(settings.dmPelsWidth);
        rc.bottom = rc.top + static_cast<LONG>(settings.dmPelsHeight);
        entry.hMonitor = m_pDisplayDevices->GetMonitorFromRect(rc);
        entry.dwRefreshRate = settings.dmDisplayFrequency;
        LogPrintf(&MainLog, "Monitor %u found. l: %i r: %i t: %i b: %i %u Hz\n", static_cast<unsigned>(m_dwNumMonitors),
                static_cast<int>(rc.left), static_cast<int>(rc.right), static_cast<int>(rc.top),
                static_cast<int>(rc.bottom), static_cast<unsigned>(entry.dwRefreshRate));
        if (++m_dwNumMonitors >= kMaxMonitors) break;
    }
}

HRESULT CD3DApplication::BuildDeviceList()
{
    m_dwNumAdapters = 0;
    const UINT adapterCount = m_pD3D->GetAdapterCount();
    std::vector<DisplayModeEntry> modes;
    std::vector<D3DFORMAT> formats;

    for (UINT ordinal = 0; ordinal < adapterCount && m_dwNumAdapters < kMaxAdapters; ++ordinal) {
        D3DAdapterInfo& adapter = m_Adapters[m_dwNumAdapters];
        std::memset(&adapter, 0, sizeof(adapter));
        adapter.nOrdinal = ordinal;
        m_pD3D->GetAdapterIdentifier(ordinal, 0, &adapter.d3dAdapterIdentifier);
        m_pD3D->GetAdapterDisplayMode(ordinal, &adapter.d3ddmDesktop);
        adapter.dwNumDevices = 0;
        adapter.dwCurrentDevice = 0;

        CollectDisplayModes(m_pD3D, ordinal, adapter.d3ddmDesktop.Format, modes, formats);
        SortDisplayModes(modes);

        D3DDeviceInfo& device = adapter.devices[0];
        device.DeviceType = D3DDEVTYPE_HAL;
        device.strDesc = "HAL";
        m_pD3D->GetDeviceCaps(ordinal, D3DDEVTYPE_HAL, &device.d3dCaps);
        const DWORD pixelShaderVersion = D3DSHADER_VERSION_MAJOR(device.d3dCaps.PixelShaderVersion) * 10
                + D3DSHADER_VERSION_MINOR(device.d3dCaps.PixelShaderVersion);
        if (pixelShaderVersion < m_dwMinPixelShaderVersion) continue;

        // Which formats the device can run, with the behaviour and depth format that go with each.
        std::vector<bool> usable(formats.size(), false);
        std::vector<DWORD> behaviours(formats.size(), 0);
        std::vector<D3DFORMAT> depthFormats(formats.size(), D3DFMT_UNKNOWN);
        for (size_t f = 0; f < formats.size(); ++f) {
            if (FAILED(m_pD3D->CheckDeviceType(ordinal, device.DeviceType, formats[f], formats[f], FALSE))) continue;
            DWORD behaviour = 0;
            bool confirmed = false;
            const bool hardwareTnL = (device.d3dCaps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) != 0;
            if (hardwareTnL
                    && (!m_bHwVpNeedsVertexShaders
                            || D3DSHADER_VERSION_MAJOR(device.d3dCaps.VertexShaderVersion) > 0)) {
                behaviour = D3DCREATE_HARDWARE_VERTEXPROCESSING;
                confirmed = SUCCEEDED(Hook2(&device.d3dCaps, behaviour, formats[f]));
            }
            if (!confirmed) {
                behaviour = D3DCREATE_SOFTWARE_VERTEXPROCESSING;
                confirmed = SUCCEEDED(Hook2(&device.d3dCaps, behaviour, formats[f]));
            }
            if (!confirmed) continue;
            if (m_bUseDepthBuffer && !FindDepthStencilFormat(ordinal, device.DeviceType, formats[f], &depthFormats[f]))
                continue;
            usable[f] = true;
            behaviours[f] = behaviour;
        }

        for (const DisplayModeEntry& mode : modes) {
            for (size_t f = 0; f < formats.size(); ++f) {
                if (!usable[f] || formats[f] != mode.Format) continue;
                if (device.dwNumModes >= kMaxModesPerDevice) break;
                D3DModeInfo& entry = device.modes[device.dwNumModes++];
                entry.Width = mode.Width;
                entry.Height = mode.Height;
                entry.Format = mode.Format;
                entry.dwBehavior = behaviours[f];
                entry.DepthStencilFormat = depthFormats[f];
            }
        }

        if (usable[0]) {
            device.bCanDoWindowed = true;
            device.bWindowed = true;
        }
        if (device.dwNumModes > 0) adapter.dwNumDevices = 1;
        if (adapter.dwNumDevices > 0) ++m_dwNumAdapters;
    }

    if (m_dwNumAdapters == 0) return D3DAPPERR_NOCOMPATIBLEDEVICES;

    D3DDISPLAYMODE current = {};
    m_pD3D->GetAdapterDisplayMode(m_Adapters[0].nOrdinal, &current);
    m_Adapters[0].dwCurrentDevice = 0;
    D3DDeviceInfo& device = m_Adapters[0].devices[0];
    device.dwCurrentMode = FindModeIndex(0, current.Width, current.Height, current.Format);
    if (device.dwCurrentMode >= device.dwNumModes) device.dwCurrentMode = 0;
    m_bWindowed = true;
    return S_OK;
}

bool CD3DApplication::FindDepthStencilFormat(
        UINT ordinal, D3DDEVTYPE deviceType, D3DFORMAT targetFormat, D3DFORMAT* pDepthStencilFormat)
{
    return ChooseDepthStencilFormat(
            m_pD3D, ordinal, deviceType, targetFormat, m_dwMinDepthBits, m_dwMinStencilBits, pDepthStencilFormat);
}

DWORD CD3DApplication::FindModeIndex(DWORD adapter, DWORD width, DWORD height, D3DFORMAT format)
{
    return adapter < kMaxAdapters ? FindModeInAdapter(m_Adapters[adapter], width, height, format) : 0;
}

DWORD CD3DApplication::FindLargestModeIndex(DWORD adapter)
{
    return adapter < kMaxAdapters ? FindLargestModeInAdapter(m_Adapters[adapter]) : 0;
}

bool CD3DApplication::CanUseDepthFormat(D3DFORMAT adapterFormat, D3DFORMAT format)
{
    return m_pD3D
            && SUCCEEDED(m_pD3D->CheckDeviceFormat(
                    0, D3DDEVTYPE_HAL, adapterFormat, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, format));
}

bool CD3DApplication::CanUseTextureFormat(D3DFORMAT adapterFormat, DWORD usage, D3DFORMAT format)
{
    return m_pD3D
            && SUCCEEDED(m_pD3D->CheckDeviceFormat(0, D3DDEVTYPE_HAL, adapterFormat, usage, D3DRTYPE_TEXTURE, format));
}

int CD3DApplication::FindAdapterByDeviceName(const char* deviceName)
{
    for (DWORD a = 0; a < m_dwNumAdapters; ++a) {
        if (std::strcmp(m_Adapters[a].d3dAdapterIdentifier.DeviceName, deviceName) == 0) return static_cast<int>(a);
    }
    return -1;
}

int CD3DApplication::FindMonitorByAdapter(DWORD adapter)
{
    for (DWORD m = 0; m < m_dwNumMonitors; ++m) {
        if (m_Monitors[m].nAdapter == static_cast<int>(adapter)) return static_cast<int>(m);
    }
    return -1;
}

bool CD3DApplication::HasDisplayModeChanged(DWORD adapter)
{
    if (!m_pD3D || adapter >= m_dwNumAdapters) return false;
    D3DDISPLAYMODE current = {};
    if (FAILED(m_pD3D->GetAdapterDisplayMode(AdapterOrdinal(adapter), &current))) return false;
    const D3DDISPLAYMODE& desktop = m_Adapters[adapter].d3ddmDesktop;
    return current.Width != desktop.Width || current.Height != desktop.Height;
}
