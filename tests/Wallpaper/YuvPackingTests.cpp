// The 4:2:2 packing of frames for the overlay: exact bytes for known colours,
// both byte orders, the shader mode's plain packing, odd widths and pitches.
#include "D3DApplication/DesktopRenderers/YuvPacking.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using Bytes = std::array<BYTE, 4>;

// Returns the bytes in memory order blue, green, red. The fourth byte is a non-zero filler, so a
// packer that let it leak into luma or chroma would miss the exact values below.
std::array<BYTE, 4> Bgrx(BYTE r, BYTE g, BYTE b)
{
    return {b, g, r, 0xAA};
}

// Packs a frame of two pixels and one row: 8 bytes go in and one 4-byte pair comes out, so the
// output pitch of 4 leaves no slack.
Bytes PackPair(const std::array<BYTE, 4>& p0, const std::array<BYTE, 4>& p1, bool shaderMode, bool yuy2)
{
    BYTE frame[8];
    std::copy(p0.begin(), p0.end(), frame);
    std::copy(p1.begin(), p1.end(), frame + 4);
    Bytes out = {};
    PackYuvFrame(frame, 2, 1, out.data(), 4, shaderMode, yuy2);
    return out;
}

} // namespace

TEST(YuvPacking, KnownColourPairsGiveExactBytes)
{
    struct Case {
        const char* name;
        std::array<BYTE, 4> p0, p1;
        bool yuy2;
        Bytes expected;
    };
    // Each pixel keeps its own luma while the pair shares one U and one V. Red beside blue has
    // lumas 79 and 41 with U 165 and V 175: UYVY stores 165, 79, 175, 41, and YUY2 swaps the bytes
    // within each half.
    const Case cases[] = {
            {"white UYVY", Bgrx(255, 255, 255), Bgrx(255, 255, 255), false, {129, 233, 129, 233}},
            {"white YUY2", Bgrx(255, 255, 255), Bgrx(255, 255, 255), true, {233, 129, 233, 129}},
            {"black UYVY", Bgrx(0, 0, 0), Bgrx(0, 0, 0), false, {128, 16, 128, 16}},
            {"red beside blue UYVY", Bgrx(255, 0, 0), Bgrx(0, 0, 255), false, {165, 79, 175, 41}},
            {"red beside blue YUY2", Bgrx(255, 0, 0), Bgrx(0, 0, 255), true, {79, 165, 41, 175}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, PackPair(c.p0, c.p1, false, c.yuy2));
    }
}

TEST(YuvPacking, ShaderModeOnlyPacksLumaAndAveragedChroma)
{
    // Red holds luma, green V, blue U.
    const auto p0 = Bgrx(200, 100, 50);
    // The odd blue sum shows the rounding: (50 + 71) / 2 = 60.5 is stored as 60. Green gives (100
    // + 120) / 2 = 110, and the reds 200 and 180 pass through unchanged.
    const auto p1 = Bgrx(180, 120, 71);
    EXPECT_EQ((Bytes {60, 200, 110, 180}), PackPair(p0, p1, true, false));
    EXPECT_EQ((Bytes {200, 60, 180, 110}), PackPair(p0, p1, true, true));
}

TEST(YuvPacking, OddWidthLeavesTheLastColumnAndRowsFollowThePitch)
{
    // Three pixels make one whole pair, so a row writes 4 bytes and the third pixel is dropped.
    // The pitch of 16 leaves 12 bytes per row that must keep their filler.
    const int width = 3, height = 2;
    const LONG pitch = 16;
    std::vector<BYTE> frame(width * height * 4, 255); // white
    std::vector<BYTE> out(pitch * height, 0xEE);
    PackYuvFrame(frame.data(), width, height, out.data(), pitch, false, false);
    for (int row = 0; row < height; ++row) {
        SCOPED_TRACE(row);
        const BYTE* p = out.data() + row * pitch;
        EXPECT_EQ((Bytes {129, 233, 129, 233}), (Bytes {p[0], p[1], p[2], p[3]}));
        for (int i = 4; i < pitch; ++i) EXPECT_EQ(0xEE, p[i]) << "byte " << i << " written past the pairs";
    }
}

TEST(YuvPacking, TheBottomUpConversionFlipsTheRowsAndComputesInFloatingPoint)
{
    // Two rows of two pixels: white on top, red beside blue below.
    std::vector<BYTE> frame;
    for (const auto& p : {Bgrx(255, 255, 255), Bgrx(255, 255, 255), Bgrx(255, 0, 0), Bgrx(0, 0, 255)})
        frame.insert(frame.end(), p.begin(), p.end());
    // Twice the 4 bytes a row needs, so bytes 4 to 7 of each row show a write past the pair.
    const LONG pitch = 8;
    std::vector<BYTE> out(2 * pitch, 0xEE);
    PackBottomUpYuvFrame(frame.data(), 2, 2, out.data(), pitch, false);
    // U = 0.2195 x 510 - 0.074 x 510 - 0.1455 x 510 + 128, Y = 0.859 x 255 + 16, truncated.
    EXPECT_EQ((Bytes {128, 235, 128, 235}), (Bytes {out[pitch], out[pitch + 1], out[pitch + 2], out[pitch + 3]}))
            << "the first row lands in the last";
    // Red then blue: U = 0.2195 x 255 - 0.074 x 255 + 128, Y0 = 0.257 x 255 + 16, V = 0.2195 x 255 - 0.0355 x 255 + 128.
    EXPECT_EQ((Bytes {165, 81, 174, 40}), (Bytes {out[0], out[1], out[2], out[3]}));
    EXPECT_EQ(0xEE, out[4]) << "bytes past the pairs stay";

    // Packs into the same buffer again, so the first four bytes are overwritten and differ only in
    // byte order.
    PackBottomUpYuvFrame(frame.data(), 2, 2, out.data(), pitch, true);
    EXPECT_EQ((Bytes {81, 165, 40, 174}), (Bytes {out[0], out[1], out[2], out[3]})) << "YUY2 order";
}
