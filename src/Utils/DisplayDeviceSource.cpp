/*
 * Answers display-device queries from the running system through the Win32 enumeration calls,
 * behind one stateless object that all callers share.
 */
#include "Utils/DisplayDeviceSource.h"

namespace {

class CSystemDisplayDevices final : public IDisplayDeviceSource {
public:
    bool GetDevice(DWORD index, DISPLAY_DEVICEA& device) const override
    {
        // Windows reads the size field to learn which layout it may fill, so it is set after the
        // clearing and before the call.
        device = {};
        device.cb = sizeof(device);
        return EnumDisplayDevicesA(nullptr, index, &device, 0) != FALSE;
    }

    bool GetFirstMonitor(const char* deviceName, DISPLAY_DEVICEA& monitor) const override
    {
        monitor = {};
        monitor.cb = sizeof(monitor);
        return EnumDisplayDevicesA(deviceName, 0, &monitor, 0) != FALSE;
    }

    bool GetCurrentSettings(const char* deviceName, DEVMODEA& mode) const override
    {
        mode = {};
        mode.dmSize = sizeof(mode);
        return EnumDisplaySettingsA(deviceName, ENUM_CURRENT_SETTINGS, &mode) != FALSE;
    }

    HMONITOR GetMonitorFromRect(const RECT& rect) const override
    {
        // A rectangle that touches no monitor gives null, not the nearest monitor.
        return MonitorFromRect(&rect, MONITOR_DEFAULTTONULL);
    }
};

} // namespace

const IDisplayDeviceSource& GetSystemDisplayDevices()
{
    static const CSystemDisplayDevices devices;
    return devices;
}
