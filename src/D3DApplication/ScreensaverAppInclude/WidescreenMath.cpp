/*
 * Pure arithmetic without shared state: a settings code becomes a monitor aspect, a picture of the
 * emulated aspect is centred in the back buffer with bars on one axis, and a separate test decides
 * whether emulation applies.
 */
#include "D3DApplication/ScreensaverAppInclude/WidescreenMath.h"

#include <algorithm>

float MonitorAspectForCode(bool hasCode, int code, float desktopAspect, float currentAspect)
{
    if (!hasCode) return kAspect5x4;
    switch (code) {
    case 0: return kAspect5x4;
    case 1: return kAspect4x3;
    case 2: return kAspect16x9;
    case 3: return kAspect16x10;
    case kMonitorAspectAutomatic: return desktopAspect;
    case 5: return kAspect21x9;
    default: return currentAspect;
    }
}

WideViewportResult ComputeWideViewport(const D3DVIEWPORT9& full, float monitorAspect, float widescreenAspect)
{
    WideViewportResult result = {full, widescreenAspect, false};
    const float W = static_cast<float>(full.Width);
    const float H = static_cast<float>(full.Height);
    // An empty back buffer comes back unchanged, since both W and H are divisors below.
    if (full.Width == 0 || full.Height == 0) return result;

    const float screen = W / H;
    if (screen > 3.0f) {
        result.widescreenAspect = 3.0f;
        result.ultraWide = true;
    }
    // The monitor's own aspect over the back buffer's: 1 when pixels are square.
    const float k = monitorAspect * H / W;
    // On 1280x1024 with a 5:4 monitor k is 1, so a 16:9 picture gets height 720 and Y 152.
    if (result.widescreenAspect > screen) {
        // Never taller than the screen: a monitor aspect that contradicts the
        // mode would otherwise give a negative top.
        const DWORD h = static_cast<DWORD>(std::min(W / result.widescreenAspect * k, H));
        result.viewport.Height = h;
        result.viewport.Y = static_cast<DWORD>((H - static_cast<float>(h)) * 0.5f);
    } else {
        // With k at 1, 3840x1080 is capped to 3:1: width 3240, X 300.
        const DWORD w = static_cast<DWORD>(std::min(H * result.widescreenAspect / k, W));
        result.viewport.Width = w;
        result.viewport.X = static_cast<DWORD>((W - static_cast<float>(w)) * 0.5f);
    }
    return result;
}

bool IsWidescreenEmulationOn(
        bool wallpaperMode, int widescreenSetting, bool hasAspectCode, int aspectCode, float curMonitorAspect)
{
    if (wallpaperMode || widescreenSetting == 0) return false;
    if (!hasAspectCode || aspectCode == 0 || aspectCode == 1) return true;
    // The limit sits just under 1.6, so a 16:10 desktop already counts as wide, while 4:3 and 5:4
    // get emulation.
    if (aspectCode == kMonitorAspectAutomatic) return curMonitorAspect < 1.59f;
    return false;
}
