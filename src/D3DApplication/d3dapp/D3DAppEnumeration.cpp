// The monitor table, the adapter table with its devices and modes, and the small look-ups over them: the class's
// side of DeviceList, MonitorTable and ModeChoice.
#include "D3DApplication/d3dapp/D3DApp.h"

#include "D3DApplication/d3dapp/DeviceList.h"
#include "D3DApplication/d3dapp/ModeChoice.h"
#include "D3DApplication/d3dapp/MonitorTable.h"

// Turns an index into m_Adapters into the ordinal that Direct3D calls expect. An index at or
// beyond kMaxAdapters comes back unchanged, so the table is not read outside its bounds.
UINT CD3DApplication::AdapterOrdinal(DWORD adapter) const
{
    return adapter < kMaxAdapters ? m_Adapters[adapter].nOrdinal : adapter;
}

// Hands over m_Adapters and m_dwNumAdapters as they stand, so BuildDeviceList has to have filled
// them before.
void CD3DApplication::EnumerateMonitors()
{
    m_dwNumMonitors = BuildMonitorTable(*m_pDisplayDevices, m_Adapters, m_dwNumAdapters, m_Monitors);
}

HRESULT CD3DApplication::BuildDeviceList()
{
    DeviceRequirements requirements;
    requirements.minPixelShaderVersion = m_dwMinPixelShaderVersion;
    requirements.hwVpNeedsVertexShaders = m_bHwVpNeedsVertexShaders;
    requirements.useDepthBuffer = m_bUseDepthBuffer;
    requirements.minDepthBits = m_dwMinDepthBits;
    requirements.minStencilBits = m_dwMinStencilBits;
    // BuildAdapterTable gets no pointer to this class, so the lambda is its way back to Hook2.
    requirements.confirmDevice
            = [this](D3DCAPS9* pCaps, DWORD behaviour, D3DFORMAT format) { return Hook2(pCaps, behaviour, format); };
    m_dwNumAdapters = BuildAdapterTable(m_pD3D, requirements, m_Adapters);
    // With an empty table the method leaves before m_bWindowed is touched, and the caller gets the
    // error code.
    if (m_dwNumAdapters == 0) return D3DAPPERR_NOCOMPATIBLEDEVICES;
    m_bWindowed = true;
    return S_OK;
}

bool CD3DApplication::FindDepthStencilFormat(
        UINT ordinal, D3DDEVTYPE deviceType, D3DFORMAT targetFormat, D3DFORMAT* pDepthStencilFormat)
{
    return ChooseDepthStencilFormat(
            m_pD3D, ordinal, deviceType, targetFormat, m_dwMinDepthBits, m_dwMinStencilBits, pDepthStencilFormat);
}

// An adapter outside the table yields 0, which is also the index of the first mode, so the result
// alone does not tell a caller that the adapter was out of range.
DWORD CD3DApplication::FindModeIndex(DWORD adapter, DWORD width, DWORD height, D3DFORMAT format)
{
    return adapter < kMaxAdapters ? FindModeInAdapter(m_Adapters[adapter], width, height, format) : 0;
}

DWORD CD3DApplication::FindLargestModeIndex(DWORD adapter)
{
    return adapter < kMaxAdapters ? FindLargestModeInAdapter(m_Adapters[adapter]) : 0;
}

// The answer holds for ordinal 0 and the HAL device only, and is false while there is no m_pD3D.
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
    return FindAdapterInTable(m_Adapters, m_dwNumAdapters, deviceName);
}

int CD3DApplication::FindMonitorByAdapter(DWORD adapter)
{
    return FindMonitorInTable(m_Monitors, m_dwNumMonitors, adapter);
}

// Compares the adapter's present mode with the desktop mode stored in its table entry. Only the
// size counts: 1920x1080 going from 60 to 144 Hz is no change, 1920x1080 going to 1280x720 is. A
// failed query also counts as no change.
bool CD3DApplication::HasDisplayModeChanged(DWORD adapter)
{
    if (!m_pD3D || adapter >= m_dwNumAdapters) return false;
    D3DDISPLAYMODE current = {};
    if (FAILED(m_pD3D->GetAdapterDisplayMode(AdapterOrdinal(adapter), &current))) return false;
    const D3DDISPLAYMODE& desktop = m_Adapters[adapter].d3ddmDesktop;
    return current.Width != desktop.Width || current.Height != desktop.Height;
}
