/*
 * Plain arithmetic for the loading screen that keeps nothing between calls: the caller passes in
 * the last percentage and the time since the last frame.
 */
#include "D3DApplication/ScreensaverAppInclude/LoadingScreenMath.h"

#include <d3d9.h>

LoadingFrameDecision DecideLoadingFrame(unsigned step, unsigned steps, BYTE lastPercent, double secondsSinceLastFrame)
{
    LoadingFrameDecision decision = {false, false, 100};
    if (step > steps) {
        // 255 is above 100 as well, so it is ruled out first: a step past the count before any
        // frame still draws 100%.
        if (lastPercent != 255 && lastPercent >= 100) {
            decision.releaseLogo = true;
            return decision;
        }
        decision.percent = 100;
    } else if (steps != 0) {
        // The count is checked first: a scene that announces no steps must not divide by it.
        decision.percent = static_cast<BYTE>(static_cast<float>(step) / static_cast<float>(steps) * 100.0f);
    }
    // Step 3 of 8 gives 37 (37.5 cut), drawn only after more than 0.05 s and if 37 is new; 100
    // skips both conditions.
    decision.draw = (secondsSinceLastFrame > 0.05 && decision.percent != lastPercent) || decision.percent == 100;
    return decision;
}

float TextScaleForWidth(UINT backBufferWidth, const TextScales& scales)
{
    if (backBufferWidth <= 640) return scales.upTo640;
    if (backBufferWidth <= 800) return scales.upTo800;
    if (backBufferWidth <= 1024) return scales.upTo1024;
    if (backBufferWidth <= 1280) return scales.upTo1280;
    return 1.0f;
}

void UnpackColour(D3DCOLOR colour, float (&rgba)[4])
{
    rgba[0] = static_cast<float>((colour >> 16) & 0xFF) / 255.0f;
    rgba[1] = static_cast<float>((colour >> 8) & 0xFF) / 255.0f;
    rgba[2] = static_cast<float>(colour & 0xFF) / 255.0f;
    rgba[3] = static_cast<float>((colour >> 24) & 0xFF) / 255.0f;
}
