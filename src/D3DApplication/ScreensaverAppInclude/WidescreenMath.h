// The arithmetic of widescreen emulation: the monitor aspect codes of the
// settings, the letterboxed viewport and the choice whether emulation is on.
#pragma once

#include <windows.h>
#include <d3d9.h>

// Aspect ratios of the "MonitorAspectRatio" codes.
constexpr float kAspect5x4 = 1.25f;
constexpr float kAspect4x3 = 4.0f / 3.0f;
constexpr float kAspect16x9 = 16.0f / 9.0f;
constexpr float kAspect16x10 = 1.6f;
constexpr float kAspect21x9 = 7.0f / 3.0f;
constexpr int kMonitorAspectAutomatic = 4;

// The aspect of a "MonitorAspectRatio" setting: hasCode is false when the
// setting is missing or not an int (then 5:4). Code 4 is desktopAspect; an
// unknown code keeps currentAspect.
float MonitorAspectForCode(bool hasCode, int code, float desktopAspect, float currentAspect);

struct WideViewportResult {
    D3DVIEWPORT9 viewport;  // the letterboxed viewport
    float widescreenAspect; // the emulated aspect (3.0 on screens wider than 3:1)
    bool ultraWide;         // the back buffer is wider than 3:1
};

// Letterboxes the full viewport so that a picture of the emulated aspect shows
// undistorted on a monitor of monitorAspect.
WideViewportResult ComputeWideViewport(const D3DVIEWPORT9& full, float monitorAspect, float widescreenAspect);

// Whether a screensaver run starts with widescreen emulation. curMonitorAspect
// is the desktop aspect of the monitor chosen by "CurMonitor".
bool IsWidescreenEmulationOn(
        bool wallpaperMode, int widescreenSetting, bool hasAspectCode, int aspectCode, float curMonitorAspect);
