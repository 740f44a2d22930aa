/*
 * Compares colours channel by channel with alpha ignored: the packed overload of Near unpacks
 * through ToRgb into the plain one, whose failure carries both colours into the test's message.
 */
#pragma once

// Colour comparison with a per-channel tolerance, for device read-backs.

#include <gtest/gtest.h>

#include <windows.h>
#include <d3d9.h>

#include <cstdlib>

namespace TestSupport {

struct Rgb {
    int r, g, b;
};

inline Rgb ToRgb(D3DCOLOR c)
{
    return {int((c >> 16) & 0xFF), int((c >> 8) & 0xFF), int(c & 0xFF)};
}

inline ::testing::AssertionResult Near(Rgb actual, Rgb expected, int tolerance = 8)
{
    // The tolerance is inclusive and held by each channel alone: with 8, a red of 108 passes
    // against 100 and 109 fails, however well green and blue match.
    if (std::abs(actual.r - expected.r) <= tolerance && std::abs(actual.g - expected.g) <= tolerance
            && std::abs(actual.b - expected.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << actual.r << "," << actual.g << "," << actual.b << "), want ("
                                         << expected.r << "," << expected.g << "," << expected.b << ")";
}

inline ::testing::AssertionResult Near(D3DCOLOR actual, Rgb expected, int tolerance = 8)
{
    return Near(ToRgb(actual), expected, tolerance);
}

} // namespace TestSupport
