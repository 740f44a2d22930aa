// When the wallpaper's cover reads a window's region again. The read is what a
// look at a shaped window costs most: Wine rebuilds the region rectangle by
// rectangle (a window of 10,700 took 0.1 s, its bounding box as long; one of
// 31,465 took 1.2 s), and a paused player looks at its cover every tick. A
// region is read again at once when the window moved or changed size or the
// monitors changed. A region changed in place (the window unmoved) tells
// nobody: it is read again once enough time has passed that reading stays a
// small share of the time, and never later than a fixed spacing. A read of
// up to 2.5 ms (any region on Windows), or of a region small enough that no
// platform's read of it costs more, is made at every look, so a change is seen
// within the 2 s a cover's end is; a dearer one at least every 27 s, so a
// change is seen within 30 s (a tick and the read itself after the spacing).
// The read is timed by the wall clock (the thread's CPU time counts in steps of
// 10-16 ms): on a busy core that clock counts the time the thread waited too,
// which the region's size does not.
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <utility>
#include <vector>

// What a window's region leaves of it on the monitors.
struct WindowRegion {
    enum class Kind { kNone, kEmpty, kParts }; // no region (the whole window is drawn), an empty one, or its parts
    Kind kind = Kind::kNone;
    std::vector<RECT> parts; // with kParts: the rectangles on the monitors
    size_t rects = 0;        // the region's rectangles as read, wherever they lie: what the read's cost follows
};

// The share of the time the reads of one window's region may take at most, while the window stays where it is, as
// long as they are still made at least every kRegionReadAtLeastEvery seconds.
constexpr double kRegionReadShare = 0.002;
// The longest a region is answered from its last read, however dear that read: a dearer read costs more than its
// share (1.2 s every 27 s: 4 % of a core) rather than leave a change unseen for minutes.
constexpr double kRegionReadAtLeastEvery = 27.0;
// A region of this many rectangles or fewer is read at every look, whatever the clock says its read took: Wine's
// read, the dearest, took 0.1 ms for 100 rectangles, 1.4 ms for 600 and 3.5 ms for 990 (the least of 7 reads, scattered
// boxes; its cost grows with the square of the count).
constexpr size_t kRegionRectsReadAtEveryLook = 500;
// A window not looked at for this long is forgotten (most such windows are gone).
constexpr double kRegionForgetSeconds = 60.0;

class CWindowRegionCache {
public:
    using Clock = std::function<double()>; // seconds, rising
    using Reader = std::function<WindowRegion()>;

    explicit CWindowRegionCache(Clock clock) : m_Clock(std::move(clock)) { }

    // The window's region: the last read while the window's rectangles and the monitors are as they were then and
    // the read's spacing has not passed, else read() now.
    const WindowRegion& Look(
            HWND window, const RECT& placed, const RECT& visible, const std::vector<RECT>& monitors, const Reader& read);
    // The reads made so far.
    size_t Reads() const { return m_Reads; }

private:
    struct Entry {
        RECT placed = {}, visible = {};
        std::vector<RECT> monitors;
        WindowRegion region;
        double nextRead = 0.0;
        double lastLook = 0.0;
    };
    void Forget(double now);

    Clock m_Clock;
    std::map<HWND, Entry> m_Entries;
    size_t m_Reads = 0;
    double m_LastForget = 0.0;
};
