// Which pixels of the wallpaper's monitors a set of rectangles covers, one bit
// a pixel: the union of many windows' rectangles, exact to the pixel, grown one
// rectangle at a time. Adding a rectangle costs its rows and the 64-pixel words
// they span, whatever was added before, so a walk over many overlapping shaped
// windows knows their union after each one without reckoning it all again.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

class CCoveredPixels {
public:
    // Nothing covered on the monitors (in the coordinates the rectangles come in; mirrored ones may overlap: each
    // counts its own pixels). A monitor's bits are made at the first rectangle that touches it.
    explicit CCoveredPixels(const std::vector<RECT>& monitors);

    // Covers the rectangle's pixels on every monitor it touches; returns the pixels it covered that were not yet, over
    // all monitors.
    long long Add(const RECT& rect);
    void Add(const std::vector<RECT>& rects)
    {
        for (const RECT& rect : rects) Add(rect);
    }

    size_t MonitorCount() const { return m_Maps.size(); }
    // The covered pixels of one monitor, and their share (0 to 1) of it.
    long long Covered(size_t monitor) const { return m_Maps[monitor].covered; }
    double Share(size_t monitor) const;
    // The covered pixels of every monitor together.
    long long Total() const;
    // The rectangles added so far: the work this union took.
    size_t RectanglesAdded() const { return m_RectanglesAdded; }

private:
    struct Map {
        RECT monitor = {};
        size_t stride = 0;           // 64-pixel words a row
        std::vector<uint64_t> words; // rows from the top, empty until a rectangle touches the monitor
        long long covered = 0;
    };
    static long long AddOn(Map& map, const RECT& part);

    std::vector<Map> m_Maps;
    size_t m_RectanglesAdded = 0;
};
