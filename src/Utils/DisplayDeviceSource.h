// Where the monitor table comes from: the system's display-device list. A test
// gives its own list to describe several monitors on a one-monitor machine.
#pragma once

#include <windows.h>

class IDisplayDeviceSource {
public:
    virtual ~IDisplayDeviceSource() = default;
    // EnumDisplayDevicesA with no device name.
    virtual bool GetDevice(DWORD index, DISPLAY_DEVICEA& device) const = 0;
    // The first monitor of a display device.
    virtual bool GetFirstMonitor(const char* deviceName, DISPLAY_DEVICEA& monitor) const = 0;
    virtual bool GetCurrentSettings(const char* deviceName, DEVMODEA& mode) const = 0;
    virtual HMONITOR GetMonitorFromRect(const RECT& rect) const = 0;
};

const IDisplayDeviceSource& GetSystemDisplayDevices();
