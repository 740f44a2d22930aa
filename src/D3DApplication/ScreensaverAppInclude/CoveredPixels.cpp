// The union of rectangles on the monitors as one bit a pixel, counted as it grows.
#include "D3DApplication/ScreensaverAppInclude/CoveredPixels.h"

#include <algorithm>

namespace {

// Widened before multiplying, since a product of two 32-bit sides can overflow 32 bits.
long long RectArea(const RECT& rect)
{
    return static_cast<long long>(rect.right - rect.left) * (rect.bottom - rect.top);
}

// The bits from `from` up to (not including) `to` of one 64-bit word, 0 <= from < to <= 64.
uint64_t Bits(unsigned from, unsigned to)
{
    // Shifting a 64-bit value by 64 is undefined, hence the special case. Bits(4, 8) is 0xFF
    // without 0x0F, so 0xF0.
    const uint64_t below = to == 64 ? ~uint64_t(0) : (uint64_t(1) << to) - 1;
    return below & ~((uint64_t(1) << from) - 1);
}

} // namespace

CCoveredPixels::CCoveredPixels(const std::vector<RECT>& monitors)
{
    for (const RECT& monitor : monitors) {
        Map map;
        map.monitor = monitor;
        m_Maps.push_back(map);
    }
}

// Clipping to each monitor gives AddOn a part that is never empty and never outside its map; an
// empty rectangle adds no pixels but still counts as added.
long long CCoveredPixels::Add(const RECT& rect)
{
    ++m_RectanglesAdded;
    long long added = 0;
    for (Map& map : m_Maps) {
        RECT part;
        if (IntersectRect(&part, &rect, &map.monitor)) added += AddOn(map, part);
    }
    return added;
}

long long CCoveredPixels::AddOn(Map& map, const RECT& part)
{
    const long long width = map.monitor.right - map.monitor.left;
    if (map.words.empty()) {
        // Rounded up to whole words: a 1366-pixel row takes 22 words, and its 42 spare bits stay
        // clear because parts are clipped.
        map.stride = static_cast<size_t>((width + 63) / 64);
        map.words.assign(map.stride * static_cast<size_t>(map.monitor.bottom - map.monitor.top), 0);
    }
    if (map.covered == RectArea(map.monitor)) return 0; // nothing left to cover
    // Relative to the monitor's left edge, so a monitor at negative coordinates still indexes from
    // 0.
    const auto left = static_cast<unsigned long long>(part.left - map.monitor.left);
    const auto right = static_cast<unsigned long long>(part.right - map.monitor.left);
    // The right edge is exclusive: 128 ends in word 1, not word 2.
    const size_t firstWord = left / 64, lastWord = (right - 1) / 64;
    long long added = 0;
    for (LONG y = part.top; y < part.bottom; ++y) {
        uint64_t* row = &map.words[static_cast<size_t>(y - map.monitor.top) * map.stride];
        for (size_t word = firstWord; word <= lastWord; ++word) {
            // Only the end words are partial: columns 60 to 130 take 4, 64 and 2 bits.
            const unsigned from = word == firstWord ? static_cast<unsigned>(left % 64) : 0;
            const unsigned to = word == lastWord ? static_cast<unsigned>(right - 64 * word) : 64;
            // Bits already set are masked out, so overlaps are counted once and covered stays
            // equal to the set bits.
            const uint64_t fresh = Bits(from, to) & ~row[word];
            row[word] |= fresh;
            added += __builtin_popcountll(fresh);
        }
    }
    map.covered += added;
    return added;
}

double CCoveredPixels::Share(size_t monitor) const
{
    const long long area = RectArea(m_Maps[monitor].monitor);
    // A monitor without area has a share of 0 instead of a division by zero.
    return area > 0 ? static_cast<double>(m_Maps[monitor].covered) / static_cast<double>(area) : 0.0;
}

long long CCoveredPixels::Total() const
{
    long long total = 0;
    for (const Map& map : m_Maps) total += map.covered;
    return total;
}
