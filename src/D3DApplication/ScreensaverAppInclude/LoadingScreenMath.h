// The decisions of the loading screen that need no device: the percentage a
// progress step shows, whether a frame is due, the text size by screen width
// and the colour conversions.
#pragma once

#include <windows.h>
#include <d3d9.h>

struct LoadingFrameDecision {
    bool draw;        // draw a frame with `percent`
    bool releaseLogo; // loading is over: give the logo texture back, draw nothing
    BYTE percent;
};

// step: the progress after this call's advance; steps: the expected count;
// lastPercent: the last percentage drawn (255 before the first frame);
// secondsSinceLastFrame: time since the last drawn frame. A count of 0 shows
// 100% at once.
LoadingFrameDecision DecideLoadingFrame(unsigned step, unsigned steps, BYTE lastPercent, double secondsSinceLastFrame);

struct TextScales {
    float upTo640, upTo800, upTo1024, upTo1280;
};
// The help-text factor for a back buffer of that width (1.0 above 1280).
float TextScaleForWidth(UINT backBufferWidth, const TextScales& scales);

void UnpackColour(D3DCOLOR colour, float (&rgba)[4]);
