// The cover's windows' regions as last read, read again when the window or
// the monitors changed or the read's spacing passed.
#include "D3DApplication/ScreensaverAppInclude/WindowRegionCache.h"

#include "D3DApplication/ScreensaverAppInclude/WindowCoverage.h"

#include <algorithm>
#include <iterator>

const WindowRegion& CWindowRegionCache::Look(
        HWND window, const RECT& placed, const RECT& visible, const std::vector<RECT>& monitors, const Reader& read)
{
    const double now = m_Clock();
    Forget(now);
    auto found = m_Entries.find(window);
    if (found != m_Entries.end()) {
        Entry& entry = found->second;
        entry.lastLook = now;
        if (now < entry.nextRead && EqualRect(&entry.placed, &placed) && EqualRect(&entry.visible, &visible)
                && SameRects(entry.monitors, monitors))
            return entry.region;
    }
    Entry& entry = m_Entries[window];
    entry.placed = placed;
    entry.visible = visible;
    entry.monitors = monitors;
    entry.region = read();
    ++m_Reads;
    // Spaced so that reading takes kRegionReadShare of the time from one read's start to the next, up to the spacing
    // that bounds how late a change in place is seen; a small region at every look.
    const double end = m_Clock(), cost = std::max(0.0, end - now);
    entry.nextRead = entry.region.rects <= kRegionRectsReadAtEveryLook
            ? now
            : now + std::min(cost / kRegionReadShare, kRegionReadAtLeastEvery);
    entry.lastLook = end;
    return entry.region;
}

void CWindowRegionCache::Forget(double now)
{
    if (now - m_LastForget < kRegionForgetSeconds / 4) return;
    m_LastForget = now;
    for (auto entry = m_Entries.begin(); entry != m_Entries.end();)
        entry = now - entry->second.lastLook > kRegionForgetSeconds ? m_Entries.erase(entry) : std::next(entry);
}
