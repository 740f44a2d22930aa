#pragma once
// The adapters, monitors and display modes the settings dialog offers: fixed
// tables filled once from Direct3D 9, bounded at every insertion.
#include <windows.h>
#include <d3d9.h>

#include <string>

class CSettingsTree;

struct ModeRecord {
    UINT Width;
    UINT Height;
    D3DFORMAT Format;
    DWORD dwBehavior;
    D3DFORMAT DepthStencilFormat;
};

struct DeviceRecord {
    static constexpr DWORD kMaxModes = 150;
    D3DDEVTYPE DevType;
    D3DCAPS9 Caps;
    const char* szDesc;
    BOOL bCanDoWindowed;
    BOOL bWindowed;
    DWORD dwNumModes;
    ModeRecord Modes[kMaxModes];
    DWORD dwCurrentMode;
    D3DMULTISAMPLE_TYPE MultiSampleType;
};

struct AdapterRecord {
    static constexpr DWORD kMaxDevices = 5;
    D3DADAPTER_IDENTIFIER9 Identifier;
    D3DDISPLAYMODE DesktopMode;
    DWORD dwNumDevices;
    DeviceRecord Devices[kMaxDevices];
    DWORD dwCurrentDevice;
};

struct MonitorRecord {
    char szDescription[128];
    char szName[128];
    HMONITOR hMonitor;
    RECT rcMonitor;
    int nAdapter;
};

struct MonitorTables {
    static constexpr DWORD kMaxAdapters = 10;
    static constexpr DWORD kMaxMonitors = 9;
    AdapterRecord Adapters[kMaxAdapters];
    DWORD dwNumAdapters = 0;
    MonitorRecord Monitors[kMaxMonitors];
    DWORD dwNumMonitors = 0;

    // The modes of monitor m's first device; null when it has none.
    const DeviceRecord* Device(DWORD m) const;
    DeviceRecord* Device(DWORD m);
};

// The distinct full-screen modes of at least 640 x 480 in one format, largest first.
struct ModeWorkList {
    static constexpr DWORD kMaxModes = 100;
    static constexpr DWORD kMaxFormats = 20;
    D3DDISPLAYMODE Modes[kMaxModes];
    DWORD dwNumModes = 0;
    D3DFORMAT Formats[kMaxFormats];
    DWORD dwNumFormats = 0;

    // Adds the format when it is new and there is room.
    void AddFormat(D3DFORMAT Format);
    // Adds a mode that passes the size filter and isn't listed yet (refresh
    // rates ignored); false when it was not taken.
    bool AddMode(const D3DDISPLAYMODE& Mode);
    // Width, then height, largest first; equal sizes by format, smallest first.
    void Sort();
};

// The first depth-stencil format the device accepts with the back-buffer format.
bool FindDepthStencilFormat(
        IDirect3D9* pD3D, UINT nOrdinal, D3DDEVTYPE DeviceType, D3DFORMAT BackBufferFormat, D3DFORMAT* pDepthStencil);

// What the table build asks about each back-buffer format: whether a device, behaviour and format
// combination is accepted, and the depth-stencil format that goes with it (the settings dialog).
class IDeviceConfirmation {
public:
    virtual HRESULT ConfirmDevice(const D3DCAPS9& Caps, DWORD dwBehavior, D3DFORMAT Format) = 0;
    virtual bool FindDepthStencilFormat(IDirect3D9* pD3D, UINT nOrdinal, D3DDEVTYPE DeviceType,
            D3DFORMAT BackBufferFormat, D3DFORMAT* pDepthStencil) = 0;

protected:
    ~IDeviceConfirmation() = default;
};

// The vertex processing for a format: hardware when the device has hardware transform and lighting
// and the hook accepts it, else software when the hook accepts that; false when neither is accepted.
bool ChooseBehavior(IDeviceConfirmation& Confirm, const D3DCAPS9& Caps, D3DFORMAT Format, DWORD& dwBehavior);

// Fills the tables from the Direct3D object (adapter 0's HAL caps go to
// Adapter0Caps) and puts "CurMonitor" back to 0 when it names no monitor.
// S_OK when at least one adapter was kept.
HRESULT BuildMonitorTables(IDirect3D9* pD3D, MonitorTables& Tables, CSettingsTree& Settings, D3DCAPS9& Adapter0Caps,
        IDeviceConfirmation& Confirm);
// The same accepting every combination.
HRESULT BuildMonitorTables(IDirect3D9* pD3D, MonitorTables& Tables, CSettingsTree& Settings, D3DCAPS9& Adapter0Caps);

// Fills the monitor table from the display devices instead of the Direct3D adapters: one record per
// display device attached to the desktop (mirroring drivers left out), at most kMaxMonitors.
void FillMonitorsFromDisplayDevices(MonitorTables& Tables);
// The position of the first kept adapter whose device name is exactly the text; -1 when none.
int FindAdapterByDeviceName(const MonitorTables& Tables, const char* szDeviceName);

// Position of the first mode of monitor m with that size and format (the
// refresh rate is not compared); 0 when there is none.
UINT FindModeIndex(const MonitorTables& Tables, DWORD m, UINT nWidth, UINT nHeight, UINT nRefresh, D3DFORMAT Format);

// The part between the first and the second backslash of a device id
// ("MONITOR\ABC1234\{...}\0001" gives "ABC1234"); empty when there is none.
std::wstring GetDeviceIdKey(const std::wstring& strText);

// The monitor's name as it reports it through WMI; empty when unknown.
std::string GetMonitorFriendlyName(const DISPLAY_DEVICEA& Device);
