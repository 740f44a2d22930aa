// Builds the adapter and monitor tables from Direct3D 9: the usable modes of
// each adapter's HAL device and a readable name for the monitor it drives.
#include "MonitorTables.h"

#include "ModuleSettings.h"

#include <algorithm>
#include <cstring>

namespace {

// The order is the order of preference: FindDepthStencilFormat takes the first one that passes, so
// D16 is used only when the others fail.
const D3DFORMAT kDepthStencilFormats[] = {D3DFMT_D32, D3DFMT_D24X8, D3DFMT_D24S8, D3DFMT_D24X4S4, D3DFMT_D16};

// nSize must be at least 1, since the terminator is always written. A null text gives an empty
// string; with room for 128, a text of 200 characters keeps its first 127.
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
        // AddMode also refuses modes that are too small, already listed or beyond the room, so the
        // result tells whether the list grew, not whether the adapter has modes in this format.
        if (Work.AddMode(Mode)) bTaken = true;
    }
    return bTaken;
}

// Accepts every combination, with the first depth-stencil format the device offers.
class CAcceptEveryDevice final : public IDeviceConfirmation {
public:
    HRESULT ConfirmDevice(const D3DCAPS9&, DWORD, D3DFORMAT) override { return S_OK; }
    bool FindDepthStencilFormat(IDirect3D9* pD3D, UINT nOrdinal, D3DDEVTYPE DeviceType, D3DFORMAT BackBufferFormat,
            D3DFORMAT* pDepthStencil) override
    {
        // The leading :: picks the free function. Without it the name would find this member,
        // which would call itself without end.
        return ::FindDepthStencilFormat(pD3D, nOrdinal, DeviceType, BackBufferFormat, pDepthStencil);
    }
};

// The name is set in steps, each replacing a poorer one: empty, then the display's device name,
// then the monitor's device string or its WMI name. An early return keeps what was reached so far.
void NameMonitor(IDirect3D9* pD3D, UINT nOrdinal, const AdapterRecord& Adapter, MonitorRecord& Monitor)
{
    memset(&Monitor, 0, sizeof(Monitor));
    CopyText(Monitor.szDescription, sizeof(Monitor.szDescription), Adapter.Identifier.Description);
    // Zero would be a valid adapter position, so "no adapter" has to be set explicitly after the
    // memset.
    Monitor.nAdapter = -1;
    Monitor.hMonitor = pD3D->GetAdapterMonitor(nOrdinal);

    MONITORINFOEXA Info = {};
    // The size tells GetMonitorInfoA that this is the extended structure, so it also fills
    // szDevice, which the enumeration below needs.
    Info.cbSize = sizeof(Info);
    if (!Monitor.hMonitor || !GetMonitorInfoA(Monitor.hMonitor, reinterpret_cast<MONITORINFO*>(&Info))) return;
    Monitor.rcMonitor = Info.rcMonitor;
    CopyText(Monitor.szName, sizeof(Monitor.szName), Info.szDevice);

    DISPLAY_DEVICEA Device;
    for (DWORD i = 0;; ++i) {
        memset(&Device, 0, sizeof(Device));
        Device.cb = sizeof(Device);
        // Given a display's name, the call enumerates the monitors attached to it and fails past
        // the last one, which ends the loop.
        if (!EnumDisplayDevicesA(Info.szDevice, i, &Device, 0)) break;
        if (!(Device.StateFlags & DISPLAY_DEVICE_ACTIVE)) continue;
        const std::string strFriendly = GetMonitorFriendlyName(Device);
        CopyText(Monitor.szName, sizeof(Monitor.szName),
                strFriendly.empty() ? Device.DeviceString : strFriendly.c_str());
        // Only the first active monitor of the display gives the name.
        break;
    }
}

// Fills the next adapter record for ordinal i; true when it has a device with modes.
bool BuildAdapter(IDirect3D9* pD3D, UINT nOrdinal, MonitorTables& Tables, IDeviceConfirmation& Confirm)
{
    // The record is built in the first free slot, but the caller raises the count only on success.
    // A rejected adapter's slot is therefore reused, which is why it is cleared first. Positions
    // can differ from ordinals: if ordinal 1 of 0, 1, 2 is rejected, ordinal 2 lands at position
    // 1.
    AdapterRecord& Adapter = Tables.Adapters[Tables.dwNumAdapters];
    memset(&Adapter, 0, sizeof(Adapter));
    pD3D->GetAdapterIdentifier(nOrdinal, 0, &Adapter.Identifier);
    pD3D->GetAdapterDisplayMode(nOrdinal, &Adapter.DesktopMode);

    ModeWorkList Work;
    // The desktop format must be added first: it gets index 0, and the windowed check below reads
    // bConfirmed[0].
    Work.AddFormat(Adapter.DesktopMode.Format);
    // The 16-bit format is tried only when the 32-bit one added no mode.
    if (!CollectModes(pD3D, nOrdinal, D3DFMT_X8R8G8B8, Work)) CollectModes(pD3D, nOrdinal, D3DFMT_R5G6B5, Work);
    // Sorting comes before the copy into the device record, which keeps this order, so index 0
    // there is the largest mode kept.
    Work.Sort();

    DeviceRecord& Device = Adapter.Devices[0];
    Device.DevType = D3DDEVTYPE_HAL;
    pD3D->GetDeviceCaps(nOrdinal, D3DDEVTYPE_HAL, &Device.Caps);
    Device.szDesc = "HAL";
    Device.MultiSampleType = D3DMULTISAMPLE_NONE;

    // These three arrays run parallel to Work.Formats: index f means the same format in all of
    // them.
    bool bConfirmed[ModeWorkList::kMaxFormats] = {};
    DWORD dwBehavior[ModeWorkList::kMaxFormats] = {};
    D3DFORMAT DepthStencil[ModeWorkList::kMaxFormats] = {};
    for (DWORD f = 0; f < Work.dwNumFormats; ++f) {
        const D3DFORMAT Format = Work.Formats[f];
        // The checks run left to right and stop at the first failure, so the hook is asked only
        // about formats the HAL device supports, and about depth-stencil formats only once a
        // behavior was accepted.
        bConfirmed[f] = SUCCEEDED(pD3D->CheckDeviceType(nOrdinal, D3DDEVTYPE_HAL, Format, Format, FALSE))
                && ChooseBehavior(Confirm, Device.Caps, Format, dwBehavior[f])
                && Confirm.FindDepthStencilFormat(pD3D, nOrdinal, D3DDEVTYPE_HAL, Format, &DepthStencil[f]);
    }
    for (DWORD m = 0; m < Work.dwNumModes && Device.dwNumModes < DeviceRecord::kMaxModes; ++m) {
        const D3DDISPLAYMODE& Mode = Work.Modes[m];
        // Looks up the results for the mode's format. Formats are listed once, so at most one
        // entry matches, and a mode whose format wasn't confirmed is left out.
        for (DWORD f = 0; f < Work.dwNumFormats; ++f) {
            if (Work.Formats[f] != Mode.Format || !bConfirmed[f]) continue;
            Device.Modes[Device.dwNumModes++] = {Mode.Width, Mode.Height, Mode.Format, dwBehavior[f], DepthStencil[f]};
            break;
        }
    }
    if (bConfirmed[0]) Device.bCanDoWindowed = Device.bWindowed = TRUE;
    // dwNumDevices is still 0 here, and the caller doesn't count the record.
    if (Device.dwNumModes == 0) return false;
    Adapter.dwNumDevices = 1;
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
    // The static_cast selects the const overload; without it this function would call itself.
    // Casting the const away is valid because this object isn't const.
    return const_cast<DeviceRecord*>(static_cast<const MonitorTables*>(this)->Device(m));
}

void ModeWorkList::AddFormat(D3DFORMAT Format)
{
    for (DWORD f = 0; f < dwNumFormats; ++f)
        if (Formats[f] == Format) return;
    // When the table is full, the format is dropped without notice.
    if (dwNumFormats < kMaxFormats) Formats[dwNumFormats++] = Format;
}

bool ModeWorkList::AddMode(const D3DDISPLAYMODE& Mode)
{
    // Both sides must reach the minimum: 800 x 400 is refused although it is wide enough.
    if (Mode.Width < 640 || Mode.Height < 480) return false;
    for (DWORD m = 0; m < dwNumModes; ++m)
        if (Modes[m].Width == Mode.Width && Modes[m].Height == Mode.Height && Modes[m].Format == Mode.Format)
            return false;
    if (dwNumModes >= kMaxModes) return false;
    Modes[dwNumModes] = Mode;
    // An entry stands for all refresh rates of its size and format: 1920 x 1080 at 60 Hz and at 75
    // Hz make one entry, and the second call returns false.
    Modes[dwNumModes].RefreshRate = 0;
    ++dwNumModes;
    AddFormat(Mode.Format);
    return true;
}

void ModeWorkList::Sort()
{
    // std::sort needs a strict ordering, so equal entries must compare false both ways. The result
    // runs, for example, 1920 x 1200, 1920 x 1080, 1280 x 1024.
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
        // The first check asks whether the format can be a depth-stencil surface at all, the
        // second whether it works together with this back buffer. The back-buffer format also
        // serves as the display format in both. When no candidate passes, *pDepthStencil is left
        // untouched.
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

bool ChooseBehavior(IDeviceConfirmation& Confirm, const D3DCAPS9& Caps, D3DFORMAT Format, DWORD& dwBehavior)
{
    // The hook is asked about hardware processing only when the caps offer it. If it refuses,
    // software is still tried, so it may be asked twice for one format. dwBehavior is written only
    // on success.
    if ((Caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT)
            && SUCCEEDED(Confirm.ConfirmDevice(Caps, D3DCREATE_HARDWARE_VERTEXPROCESSING, Format))) {
        dwBehavior = D3DCREATE_HARDWARE_VERTEXPROCESSING;
        return true;
    }
    if (SUCCEEDED(Confirm.ConfirmDevice(Caps, D3DCREATE_SOFTWARE_VERTEXPROCESSING, Format))) {
        dwBehavior = D3DCREATE_SOFTWARE_VERTEXPROCESSING;
        return true;
    }
    return false;
}

UINT FindModeIndex(const MonitorTables& Tables, DWORD m, UINT nWidth, UINT nHeight, UINT, D3DFORMAT Format)
{
    // A result of 0 can mean either a match at the first mode or no match, so callers can't tell
    // them apart; it serves as the default choice.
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
    CAcceptEveryDevice AcceptAll;
    return BuildMonitorTables(pD3D, Tables, Settings, Adapter0Caps, AcceptAll);
}

HRESULT BuildMonitorTables(IDirect3D9* pD3D, MonitorTables& Tables, CSettingsTree& Settings, D3DCAPS9& Adapter0Caps,
        IDeviceConfirmation& Confirm)
{
    // The counts are reset before the null check, so a failed call leaves empty tables instead of
    // those of an earlier build.
    Tables.dwNumAdapters = 0;
    Tables.dwNumMonitors = 0;
    if (!pD3D) return E_FAIL;
    memset(&Adapter0Caps, 0, sizeof(Adapter0Caps));
    pD3D->GetDeviceCaps(0, D3DDEVTYPE_HAL, &Adapter0Caps);

    const UINT nCount = pD3D->GetAdapterCount();
    // The bound on monitors also protects the adapter table: both counts rise together, and
    // kMaxMonitors (9) is below kMaxAdapters (10).
    for (UINT i = 0; i < nCount && Tables.dwNumMonitors < MonitorTables::kMaxMonitors; ++i) {
        if (!BuildAdapter(pD3D, i, Tables, Confirm)) continue;
        AdapterRecord& Adapter = Tables.Adapters[Tables.dwNumAdapters];
        // Counted before the saved mode is looked up: when "CurMonitor" names this adapter, its own
        // list is the one searched (looked up before, the index was always 0, the largest mode).
        ++Tables.dwNumAdapters;
        Adapter.Devices[0].dwCurrentMode = FindModeIndex(Tables,
                static_cast<DWORD>(GetSetting(Settings, Setting::CurMonitor)),
                static_cast<UINT>(GetSetting(Settings, Setting::ModeWidth)),
                static_cast<UINT>(GetSetting(Settings, Setting::ModeHeight)), 0,
                static_cast<D3DFORMAT>(GetSetting(Settings, Setting::ModeFormat)));
        // The monitor gets the same position as its adapter, so here one index serves both tables.
        NameMonitor(pD3D, i, Adapter, Tables.Monitors[Tables.dwNumMonitors]);
        ++Tables.dwNumMonitors;
    }
    if (Tables.dwNumAdapters == 0) return E_FAIL;
    // The cast makes negative values huge, so a saved -1 is reset to 0 just like a number that is
    // too large.
    if (static_cast<unsigned>(GetSetting(Settings, Setting::CurMonitor)) >= Tables.dwNumMonitors)
        PutSetting(Settings, Setting::CurMonitor, 0);
    return S_OK;
}

std::wstring GetDeviceIdKey(const std::wstring& strText)
{
    const size_t nFirst = strText.find(L'\\');
    if (nFirst == std::wstring::npos) return std::wstring();
    const size_t nSecond = strText.find(L'\\', nFirst + 1);
    // Without a second backslash the rest of the text is the key: "A\B" gives "B".
    return strText.substr(nFirst + 1, nSecond == std::wstring::npos ? std::wstring::npos : nSecond - nFirst - 1);
}

int FindAdapterByDeviceName(const MonitorTables& Tables, const char* szDeviceName)
{
    if (!szDeviceName) return -1;
    // The result is a position in the table, not a Direct3D ordinal, since rejected adapters leave
    // no gap. The comparison is case-sensitive.
    for (DWORD a = 0; a < Tables.dwNumAdapters; ++a)
        if (strcmp(Tables.Adapters[a].Identifier.DeviceName, szDeviceName) == 0) return static_cast<int>(a);
    return -1;
}

// The adapters must have been built before, because nAdapter is looked up among them. Afterwards a
// monitor's position need not equal its adapter's, and nAdapter is the link between the two.
void FillMonitorsFromDisplayDevices(MonitorTables& Tables)
{
    Tables.dwNumMonitors = 0;
    DISPLAY_DEVICEA Display;
    for (DWORD i = 0; Tables.dwNumMonitors < MonitorTables::kMaxMonitors; ++i) {
        memset(&Display, 0, sizeof(Display));
        Display.cb = sizeof(Display);
        if (!EnumDisplayDevicesA(nullptr, i, &Display, 0)) break;
        if (Display.StateFlags & DISPLAY_DEVICE_MIRRORING_DRIVER) continue;
        // The slot is filled before it is known whether the display counts. The count rises only
        // at the end of the pass, so a skipped display's slot goes to the next one.
        MonitorRecord& Monitor = Tables.Monitors[Tables.dwNumMonitors];
        memset(&Monitor, 0, sizeof(Monitor));
        CopyText(Monitor.szDescription, sizeof(Monitor.szDescription), Display.DeviceString);
        DISPLAY_DEVICEA First;
        memset(&First, 0, sizeof(First));
        First.cb = sizeof(First);
        // Only the display's first monitor is asked; when there is none, the name stays empty.
        if (EnumDisplayDevicesA(Display.DeviceName, 0, &First, 0))
            CopyText(Monitor.szName, sizeof(Monitor.szName), First.DeviceString);
        Monitor.nAdapter = FindAdapterByDeviceName(Tables, Display.DeviceName);
        // A display device that is not part of the desktop leaves its record empty and is not counted.
        if (!(Display.StateFlags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP)) {
            memset(&Monitor, 0, sizeof(Monitor));
            continue;
        }
        DEVMODEA Mode;
        memset(&Mode, 0, sizeof(Mode));
        Mode.dmSize = sizeof(Mode);
        // If the current mode can't be read, the record is still counted, with an empty rectangle
        // and a null handle.
        if (EnumDisplaySettingsA(Display.DeviceName, ENUM_CURRENT_SETTINGS, &Mode)) {
            const bool bPrimary = (Display.StateFlags & DISPLAY_DEVICE_PRIMARY_DEVICE) != 0;
            // The primary display has its top left corner at the origin of the desktop, and the
            // others are placed relative to it. A 1920 x 1080 display to its left has position
            // -1920, 0 and gets the rectangle -1920, 0, 0, 1080.
            const LONG nLeft = bPrimary ? 0 : Mode.dmPosition.x;
            const LONG nTop = bPrimary ? 0 : Mode.dmPosition.y;
            Monitor.rcMonitor = {nLeft, nTop, nLeft + static_cast<LONG>(Mode.dmPelsWidth),
                    nTop + static_cast<LONG>(Mode.dmPelsHeight)};
            // With this flag a rectangle that touches no monitor gives null instead of the nearest
            // or primary one.
            Monitor.hMonitor = MonitorFromRect(&Monitor.rcMonitor, MONITOR_DEFAULTTONULL);
        }
        ++Tables.dwNumMonitors;
    }
}
