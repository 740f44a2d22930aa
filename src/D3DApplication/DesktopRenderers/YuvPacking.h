// Packing of 32-bit frames (bytes blue, green, red, unused) into the 4:2:2
// layouts of a YUV overlay: one 4-byte group per pair of pixels.
#pragma once

#include <windows.h>

// One pair of pixels in luma and chroma.
struct YuvPair {
    BYTE U, Y0, V, Y1;
};

// BT.601 in integer arithmetic from two BGRX pixels (no clamping is needed).
YuvPair ConvertPairToYuv(const BYTE* p0, const BYTE* p1);
// Pixels that already hold luma in red, V in green and U in blue (the overlay shader's output).
YuvPair PackShadedPair(const BYTE* p0, const BYTE* p1);
// Writes the pair in the byte order of the overlay format: U Y0 V Y1 for UYVY, Y0 U Y1 V for YUY2.
void WriteYuvPair(const YuvPair& pair, bool yuy2, BYTE* pOut);
// Packs a top-down frame of width x height pixels into rows of the destination
// pitch; width / 2 pairs per row (an odd last column is left out).
void PackYuvFrame(const BYTE* pFrame, int width, int height, BYTE* pDest, LONG pitch, bool shaderMode, bool yuy2);

// BT.601 in floating point from two BGRX pixels, each value truncated to a byte.
YuvPair ConvertPairToYuvFloat(const BYTE* p0, const BYTE* p1);
// Packs a bottom-up frame with the floating-point conversion: the frame's first
// row goes into the destination's last row, and upwards from there.
void PackBottomUpYuvFrame(const BYTE* pFrame, int width, int height, BYTE* pDest, LONG pitch, bool yuy2);
