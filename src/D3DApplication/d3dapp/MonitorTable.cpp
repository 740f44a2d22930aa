// The monitor table over the display-device seam.
#include "D3DApplication/d3dapp/MonitorTable.h"

#include "D3DApplication/d3dapp/DeviceList.h"
#include "Utils/DisplayDeviceSource.h"
#include "Utils/Log.h"

#include <cstring>

namespace {

// Text longer than size - 1 characters is cut. strncpy writes no terminator when the source fills
// the space, so the last byte is set by hand; size must be at least 1.
void CopyText(char* destination, size_t size, const char* source)
{
    std::strncpy(destination, source, size - 1);
    destination[size - 1] = '\0';
}

} // namespace

// Only the entries below the returned count are valid: the one after them may hold the texts of a
// device that is off the desktop.
DWORD BuildMonitorTable(const IDisplayDeviceSource& devices, const D3DAdapterInfo* adapters, DWORD numAdapters,
        D3DMonitorInfo (&monitors)[kMaxMonitors])
{
    DWORD count = 0;
    DISPLAY_DEVICEA device;
    for (DWORD index = 0; devices.GetDevice(index, device); ++index) {
        if (device.StateFlags & DISPLAY_DEVICE_MIRRORING_DRIVER) continue;

        DISPLAY_DEVICEA monitor;
        // A device without a monitor keeps its place in the table, with an empty monitor text.
        if (!devices.GetFirstMonitor(device.DeviceName, monitor)) monitor = {};
        // A device off the desktop fills the next entry too, but is not counted: the next one overwrites it.
        D3DMonitorInfo& entry = monitors[count];
        entry = {};
        CopyText(entry.szDeviceString, sizeof(entry.szDeviceString), device.DeviceString);
        CopyText(entry.szMonitorString, sizeof(entry.szMonitorString), monitor.DeviceString);
        entry.nAdapter = FindAdapterInTable(adapters, numAdapters, device.DeviceName);

        if (!(device.StateFlags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP)) continue;

        DEVMODEA settings;
        // Without settings the size and refresh rate become 0, and the rectangle is empty.
        if (!devices.GetCurrentSettings(device.DeviceName, settings)) settings = {};
        RECT& rc = entry.rcMonitor;
        // The primary display's top left corner is the origin of the desktop's coordinates; the
        // others lie relative to it and may have negative positions.
        if (device.StateFlags & DISPLAY_DEVICE_PRIMARY_DEVICE) {
            rc.left = 0;
            rc.top = 0;
        } else {
            rc.left = settings.dmPosition.x;
            rc.top = settings.dmPosition.y;
        }
        // Right and bottom lie just outside the monitor: a 1280 x 1024 one at (1920, 0) gets right
        // 3200 and bottom 1024.
        rc.right = rc.left + static_cast<LONG>(settings.dmPelsWidth);
        rc.bottom = rc.top + static_cast<LONG>(settings.dmPelsHeight);
        // The lookup goes by the rectangle, so all four sides must be set before it.
        entry.hMonitor = devices.GetMonitorFromRect(rc);
        entry.dwRefreshRate = settings.dmDisplayFrequency;
        LogPrintf(&MainLog, "Monitor %u found. l: %i r: %i t: %i b: %i %u Hz\n", static_cast<unsigned>(count),
                static_cast<int>(rc.left), static_cast<int>(rc.right), static_cast<int>(rc.top),
                static_cast<int>(rc.bottom), static_cast<unsigned>(entry.dwRefreshRate));
        // Leaving here keeps the next pass from taking a reference past the end of the array.
        if (++count >= kMaxMonitors) break;
    }
    return count;
}

int FindMonitorInTable(const D3DMonitorInfo* monitors, DWORD numMonitors, DWORD adapter)
{
    for (DWORD m = 0; m < numMonitors; ++m) {
        if (monitors[m].nAdapter == static_cast<int>(adapter)) return static_cast<int>(m);
    }
    return -1;
}
