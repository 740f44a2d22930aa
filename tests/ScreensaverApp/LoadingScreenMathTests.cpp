// When the loading screen draws a frame, with which percentage, and its colour rules.
#include "D3DApplication/ScreensaverAppInclude/LoadingScreenMath.h"

#include "Graphics/TextColor.h"

#include <gtest/gtest.h>

namespace {

// Steps one callback at a time through a load and counts the frames drawn,
// as the loading screen would with callbacks `interval` seconds apart.
struct LoadingRun {
    int frames = 0;
    // 255 is no percentage, so the first frame counts as a change even at 0%.
    BYTE last = 255;
    double since = 1.0;
    unsigned step = 0;

    // The time since the last frame adds up over calls that draw nothing and restarts only with a
    // drawn frame.
    LoadingFrameDecision Advance(unsigned steps, unsigned expected, double interval)
    {
        step += steps;
        since += interval;
        const LoadingFrameDecision d = DecideLoadingFrame(step, expected, last, since);
        if (d.draw) {
            ++frames;
            last = d.percent;
            since = 0.0;
        }
        return d;
    }
};

} // namespace

TEST(LoadingProgress, EndsAtFullPercentageAndThenGivesTheLogoBack)
{
    LoadingRun run;
    // 199 of 200 steps are 99.5%, which is cut to 99 and not rounded up to 100.
    for (int i = 0; i < 199; ++i) run.Advance(1, 200, 0.1);
    EXPECT_EQ(99, run.last);

    // Far more steps than expected: the percentage stops at 100.
    const LoadingFrameDecision final = run.Advance(100000, 200, 0.0);
    EXPECT_TRUE(final.draw) << "the full frame is always drawn";
    EXPECT_EQ(100, final.percent);

    const LoadingFrameDecision later = run.Advance(1, 200, 1.0);
    EXPECT_FALSE(later.draw);
    EXPECT_TRUE(later.releaseLogo);
}

TEST(LoadingProgress, DrawsAtMostOneFrameForEachChangeAndTwentiethOfASecond)
{
    LoadingRun quick;
    quick.Advance(1, 100, 1.0);  // first call: a second after "the last frame"
    quick.Advance(1, 100, 0.01); // 2%, but too soon
    EXPECT_EQ(1, quick.frames);

    LoadingRun sameValue;
    // 1 and 2 of 1000 steps are both cut to 0%, so the second call draws nothing although enough
    // time has passed.
    sameValue.Advance(1, 1000, 1.0); // 0%
    sameValue.Advance(1, 1000, 0.1); // still 0%
    EXPECT_EQ(1, sameValue.frames);
}

TEST(LoadingProgress, ANoStepCountShowsFullAtOnceWithoutDividingByIt)
{
    const LoadingFrameDecision first = DecideLoadingFrame(1, 0, 255, 1.0);
    EXPECT_TRUE(first.draw);
    EXPECT_EQ(100, first.percent);
    const LoadingFrameDecision none = DecideLoadingFrame(0, 0, 255, 1.0);
    EXPECT_TRUE(none.draw);
    EXPECT_EQ(100, none.percent);
}

TEST(TextScale, FollowsTheBackBufferWidth)
{
    // Each scale holds up to and including its width: 640, 800, 1024 and 1280. Above 1280 the
    // scale is 1.
    const TextScales scales = {1.5f, 1.35f, 1.2f, 1.1f};
    const struct {
        UINT width;
        float scale;
    } cases[] = {{640, 1.5f}, {641, 1.35f}, {800, 1.35f}, {801, 1.2f}, {1024, 1.2f}, {1280, 1.1f}, {1281, 1.0f},
            {1920, 1.0f}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(c.scale, TextScaleForWidth(c.width, scales)) << c.width;
}

TEST(Colours, RoundToBytesAndBack)
{
    // 0.549 * 255 = 139.995 gives 140 (0x8C); cutting off would give 0x8B.
    EXPECT_EQ(0xFF8C8C8Cu, PackColor(0.549f, 0.549f, 0.549f, 1.0f));
    // Values out of range are clamped to 255 and 0, and alpha 0.5 becomes 127.5, rounded up to
    // 0x80.
    EXPECT_EQ(0x80FF0000u, PackColor(2.0f, -1.0f, 0.0f, 0.5f));
    float rgba[4];
    // The packed value has alpha in its top byte, the array has it last.
    UnpackColour(0x40FF8000u, rgba);
    EXPECT_FLOAT_EQ(1.0f, rgba[0]);
    EXPECT_FLOAT_EQ(128.0f / 255.0f, rgba[1]);
    EXPECT_FLOAT_EQ(0.0f, rgba[2]);
    EXPECT_FLOAT_EQ(64.0f / 255.0f, rgba[3]);
}
