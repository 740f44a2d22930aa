/*
 * Turns 32-bit pixels into 4-byte YUV groups, each holding two lumas and one shared chroma pair.
 * Both frame packers walk each row two pixels at a time, build a YuvPair and hand it to
 * WriteYuvPair, which alone knows the byte order. The top-down packer converts in integers or
 * takes shaded values as they are; the bottom-up one converts in floating point, so the two can
 * give different bytes for the same pixels.
 */
#include "D3DApplication/DesktopRenderers/YuvPacking.h"

namespace {

// Each product is shifted on its own before the sums; with 8-bit inputs Y
// stays within 16..233 and the chroma within 18..239.
int Luma(int r, int g, int b)
{
    // White gives 129 + 63 + 25 + 16 = 233.
    return ((65 * g) >> 7) + (r >> 2) + ((13 * b) >> 7) + 16;
}

int ChromaU(int r, int g, int b)
{
    // The weights cancel (56 = 19 + 37), so a grey lands on 128 or, through the separate shifts,
    // on 129: white gives 111 - 37 - 73 + 128.
    return ((56 * b) >> 7) - ((19 * r) >> 7) - ((37 * g) >> 7) + 128;
}

int ChromaV(int r, int g, int b)
{
    return ((56 * r) >> 7) - ((47 * g) >> 7) - ((9 * b) >> 7) + 128;
}

} // namespace

YuvPair ConvertPairToYuv(const BYTE* p0, const BYTE* p1)
{
    const int b0 = p0[0], g0 = p0[1], r0 = p0[2];
    const int b1 = p1[0], g1 = p1[1], r1 = p1[2];
    YuvPair pair;
    pair.Y0 = static_cast<BYTE>(Luma(r0, g0, b0));
    pair.Y1 = static_cast<BYTE>(Luma(r1, g1, b1));
    // The shift drops the half: red beside black gives U (91 + 128) >> 1 = 109.
    pair.U = static_cast<BYTE>((ChromaU(r0, g0, b0) + ChromaU(r1, g1, b1)) >> 1);
    pair.V = static_cast<BYTE>((ChromaV(r0, g0, b0) + ChromaV(r1, g1, b1)) >> 1);
    return pair;
}

YuvPair PackShadedPair(const BYTE* p0, const BYTE* p1)
{
    YuvPair pair;
    pair.U = static_cast<BYTE>((p0[0] + p1[0]) >> 1);
    pair.Y0 = p0[2];
    pair.V = static_cast<BYTE>((p0[1] + p1[1]) >> 1);
    pair.Y1 = p1[2];
    return pair;
}

void WriteYuvPair(const YuvPair& pair, bool yuy2, BYTE* pOut)
{
    if (yuy2) {
        pOut[0] = pair.Y0;
        pOut[1] = pair.U;
        pOut[2] = pair.Y1;
        pOut[3] = pair.V;
    } else {
        pOut[0] = pair.U;
        pOut[1] = pair.Y0;
        pOut[2] = pair.V;
        pOut[3] = pair.Y1;
    }
}

void PackYuvFrame(const BYTE* pFrame, int width, int height, BYTE* pDest, LONG pitch, bool shaderMode, bool yuy2)
{
    const int pairs = width / 2;
    for (int row = 0; row < height; ++row) {
        // Source rows have no padding: at width 5 a row reads 16 bytes, yet the next one starts at
        // byte 20.
        const BYTE* pIn = pFrame + static_cast<size_t>(row) * width * 4;
        BYTE* pOut = pDest + static_cast<ptrdiff_t>(row) * pitch;
        for (int pair = 0; pair < pairs; ++pair, pIn += 8, pOut += 4) {
            const YuvPair yuv = shaderMode ? PackShadedPair(pIn, pIn + 4) : ConvertPairToYuv(pIn, pIn + 4);
            WriteYuvPair(yuv, yuy2, pOut);
        }
    }
}

YuvPair ConvertPairToYuvFloat(const BYTE* p0, const BYTE* p1)
{
    // In double precision: single precision leaves the grey chroma a hair under 128, which truncates to 127.
    const double b0 = p0[0], g0 = p0[1], r0 = p0[2];
    const double b1 = p1[0], g1 = p1[1], r1 = p1[2];
    // Within 16..240 for 8-bit inputs: truncation alone brings each to a byte.
    YuvPair pair;
    // Half weights over both pixels' sums give the average directly, truncated only once.
    pair.U = static_cast<BYTE>(0.2195 * (b0 + b1) - 0.074 * (r0 + r1) - 0.1455 * (g0 + g1) + 128.0);
    pair.Y0 = static_cast<BYTE>(0.257 * r0 + 0.504 * g0 + 0.098 * b0 + 16.0);
    pair.V = static_cast<BYTE>(0.2195 * (r0 + r1) - 0.184 * (g0 + g1) - 0.0355 * (b0 + b1) + 128.0);
    pair.Y1 = static_cast<BYTE>(0.257 * r1 + 0.504 * g1 + 0.098 * b1 + 16.0);
    return pair;
}

void PackBottomUpYuvFrame(const BYTE* pFrame, int width, int height, BYTE* pDest, LONG pitch, bool yuy2)
{
    const int pairs = width / 2;
    for (int row = 0; row < height; ++row) {
        const BYTE* pIn = pFrame + static_cast<size_t>(row) * width * 4;
        // With height 3, row 0 goes to destination row 2.
        BYTE* pOut = pDest + static_cast<ptrdiff_t>(height - 1 - row) * pitch;
        for (int pair = 0; pair < pairs; ++pair, pIn += 8, pOut += 4)
            WriteYuvPair(ConvertPairToYuvFloat(pIn, pIn + 4), yuy2, pOut);
    }
}
