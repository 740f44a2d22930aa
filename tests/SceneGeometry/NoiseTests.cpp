// Perlin noise values, the noise helpers and random draws, and the three-axis
// noise generator on the testing clock.
#include "Scene/NoiseCoord.h"
#include "Scene/PerlinNoise.h"
#include "Utils/NumericUtils.h"
#include "Utils/VectorMath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace {

// Checks noise from the bottom up: the raw Perlin function, the helpers built on it, and a
// generator that gives one value for each axis. Expected values of the helpers and the generator
// come from calling PerlinNoise with the inputs worked out by hand, so those tests check how
// position, time, offset and strength are combined. The bit-exact digest is what pins the noise
// values themselves. Generator tests set the clock first and then evaluate, since evaluation reads
// the current time.
TEST(PerlinNoise, ZeroOnLatticeAndBoundedBetween)
{
    EXPECT_EQ(0.0f, PerlinNoise(1, 2, 3));
    EXPECT_EQ(0.0f, PerlinNoise(-7, 300, 0));
    float fMin = 1.0f, fMax = -1.0f;
    bool bVaries = false;
    for (int i = 0; i < 2000; ++i) {
        // The steps are not whole numbers, so the samples fall at many different places within the
        // lattice cells.
        const float v = PerlinNoise(i * 0.137f, i * 0.071f - 20.0f, i * 0.293f);
        fMin = std::min(fMin, v);
        fMax = std::max(fMax, v);
        if (std::fabs(v) > 0.2f) bVaries = true;
    }
    EXPECT_GE(fMin, -1.05f);
    EXPECT_LE(fMax, 1.05f);
    EXPECT_TRUE(bVaries);
}

// The gradients are looked up from a table rather than chosen by branches: the
// values must stay those the branches gave, to the bit (a digest of 200,000
// values and a few of them, taken before the table replaced the branches).
TEST(PerlinNoise, KeepsTheValuesOfTheBranchingGradientsToTheBit)
{
    const struct {
        int i;
        uint32_t bits;
    } kSamples[] = {{16661, 0xbe4f94e8u}, {33322, 0x3e9128c5u}, {49983, 0xbd02e23eu}, {66644, 0x3e9e9504u},
            {83305, 0xbf4e399au}, {99966, 0xbe9ac1bfu}, {116627, 0xbe3a94d9u}, {133288, 0xbecbd4eeu}};
    // Each value's bits are mixed in by an xor and a multiplication, so the digest depends on
    // every value and on their order. Changing the start value, the sample formula or the number
    // of rounds makes the expected digest useless.
    uint64_t digest = 1469598103934665603ULL;
    size_t sample = 0;
    for (int i = 0; i < 200000; ++i) {
        const float value = PerlinNoise(i * 0.0137f - 300.0f, i * 0.0071f - 20.0f, i * 0.00293f + 0.5f);
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof(bits));
        digest = (digest ^ bits) * 1099511628211ULL;
        // The samples are met in step with the loop, so they must be listed by rising i. The
        // bounds test comes first because the position passes the end after the last match.
        if (sample < std::size(kSamples) && kSamples[sample].i == i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(bits, kSamples[sample++].bits) << value;
        }
    }
    EXPECT_EQ(digest, 0x559ce77226a62c3fULL);
}

TEST(PerlinNoise, ContinuousAndPeriodicOver256)
{
    const float a = PerlinNoise(0.5f, 1.25f, 2.75f);
    EXPECT_NEAR(a, PerlinNoise(0.5001f, 1.25f, 2.75f), 1e-3f);
    // Moving x by 256 gives the same noise, so 256.5 and 0.5 agree.
    EXPECT_FLOAT_EQ(a, PerlinNoise(256.5f, 1.25f, 2.75f));
    // The gradient of hash 0 is x + y, of 15 -y - z, of 12 y + x.
    EXPECT_FLOAT_EQ(3.0f, NoiseGrad(0, 1, 2, 5));
    EXPECT_FLOAT_EQ(-7.0f, NoiseGrad(15, 1, 2, 5));
    EXPECT_FLOAT_EQ(12.0f, NoiseGrad(12, 3, 9, 9));
    EXPECT_FLOAT_EQ(0.5f, NoiseFade(0.5f));
    EXPECT_FLOAT_EQ(1.0f, NoiseFade(1.0f));
}

TEST(NoiseHelpers, LerpAngleAndDisplacement)
{
    // The first argument is the weight of the second one: 1 gives 2 and 0 gives 5, the reverse of
    // the common order in which 0 picks the first value.
    EXPECT_FLOAT_EQ(2.0f, Lerp(1.0f, 2.0f, 5.0f));
    EXPECT_FLOAT_EQ(5.0f, Lerp(0.0f, 2.0f, 5.0f));
    // The vectors have different lengths, so the angle must not depend on them.
    EXPECT_NEAR(3.1415927f / 2, AngleBetween(D3DXVECTOR3(1, 0, 0), D3DXVECTOR3(0, 3, 0)), 1e-6f);
    EXPECT_NEAR(3.1415927f, AngleBetween(D3DXVECTOR3(1, 0, 0), D3DXVECTOR3(-2, 0, 0)), 1e-6f);

    const NoiseDisplacement params = {2.0f, 0.5f, 1.0f, 2.0f, 3.0f};
    const D3DXVECTOR3 p(1.3f, 2.6f, 0.7f);
    D3DXVECTOR3 out;
    // The first parameter scales time, 0.8 * 2 = 1.6, and the second the position, giving (0.65,
    // 1.3, 0.35). The last three are the strengths per axis, and each axis takes its noise from
    // the other two coordinates.
    DisplaceByNoise(&out, p, 0.8f, params);
    EXPECT_FLOAT_EQ(p.x + PerlinNoise(1.3f, 0.35f, 1.6f), out.x);
    EXPECT_FLOAT_EQ(p.y + 2.0f * PerlinNoise(0.65f, 0.35f, 1.6f), out.y);
    EXPECT_FLOAT_EQ(p.z + 3.0f * PerlinNoise(0.65f, 1.3f, 1.6f), out.z);
}

TEST(NoiseHelpers, SignAndRandomDraws)
{
    // Zero counts as positive, and so does negative zero, which compares equal to it.
    const struct {
        float x, sign;
    } signs[] = {{-2.5f, -1.0f}, {-1e-30f, -1.0f}, {-0.0f, 1.0f}, {0.0f, 1.0f}, {3.0f, 1.0f}};
    for (const auto& c : signs) EXPECT_EQ(c.sign, Sign(c.x)) << c.x;

    std::srand(7);
    double sum = 0.0, squares = 0.0;
    float lowest = 1.0f, highest = 0.0f;
    const int n = 20000;
    for (int i = 0; i < n; ++i) {
        const float draw = RandomInRange(0.25f, 0.75f);
        lowest = std::min(lowest, draw);
        highest = std::max(highest, draw);
        const float v = RandomNormal();
        ASSERT_TRUE(std::isfinite(v));
        sum += v;
        squares += double(v) * v;
    }
    EXPECT_GE(lowest, 0.25f);
    EXPECT_LE(highest, 0.75f);
    // The lowest 0.01 is a fiftieth of the range, so about 400 of the 20000 draws should fall
    // there.
    EXPECT_LT(lowest, 0.26f) << "the whole range is reached";
    EXPECT_GT(highest, 0.74f);
    const double mean = sum / n, variance = squares / n - mean * mean;
    // The mean of 20000 normal draws strays by about 1 / sqrt(20000) = 0.007, and the variance by
    // about 0.01, so both limits leave ample room.
    EXPECT_NEAR(0.0, mean, 0.05);
    EXPECT_NEAR(1.0, variance, 0.1);
}

class NoiseCoordTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The clock is set to 0 before a test makes its generator, because a generator counts time
        // from the moment it was made.
        SetTimerTestingMode();
        GetGlobalTimer()->SetTime(0.0f);
    }
    static void Clock(float seconds) { GetGlobalTimer()->SetTime(seconds); }
};

TEST_F(NoiseCoordTest, FreshGeneratorYieldsZero)
{
    CNoiseCoord noise;
    Clock(3.3f);
    EXPECT_EQ(D3DXVECTOR3(0, 0, 0), noise.Evaluate());
}

TEST_F(NoiseCoordTest, StrengthEnablesAxesButNeverDisablesThem)
{
    CNoiseCoord noise;
    noise.SetStrength(0.0f, 0.5f, 0.0f);
    noise.SetStartOffset(0.0f, 0.3f, 0.0f);
    Clock(1.1f);
    const D3DXVECTOR3 v = noise.Evaluate();
    EXPECT_EQ(0.0f, v.x);
    EXPECT_EQ(0.0f, v.z);
    // The y axis puts its clock in the second place, 1.1 + 0.3 = 1.4, with the position left at 0.
    EXPECT_FLOAT_EQ(0.5f * PerlinNoise(0.0f, 1.1f + 0.3f, 0.0f), v.y);
    EXPECT_NE(0.0f, v.y);

    noise.SetStrength(0.0f, 0.0f, 0.0f);
    Clock(1.7f);
    EXPECT_EQ(D3DXVECTOR3(0, 0, 0), noise.Evaluate());
}

TEST_F(NoiseCoordTest, RangeMapsEveryAxisToZeroOne)
{
    CNoiseCoord noise;
    noise.SetRange(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 0, 0));
    Clock(0.4f);
    // No axis has a strength here, so the noise is 0, and (0 + 1) * 0.5 gives the middle of the
    // range from 0 to 1.
    EXPECT_EQ(D3DXVECTOR3(0.5f, 0.5f, 0.5f), noise.Evaluate());

    CNoiseCoord ranged;
    ranged.SetRange(D3DXVECTOR3(10, 0, 0), D3DXVECTOR3(2, 0, 0));
    Clock(0.9f);
    // Made at 0.4 s: its clocks have run 0.5 s.
    const float v = PerlinNoise(0.0f, 0.0f, 0.5f);
    // The upper end is passed first and the lower second: 2 + 8 * 0.5 = 6 for a noise of 0, with 2
    // and 10 for -1 and 1.
    EXPECT_FLOAT_EQ(2.0f + 8.0f * (v + 1.0f) * 0.5f, ranged.Evaluate().x);
}

TEST_F(NoiseCoordTest, FrequencyPositionAndStartOffsetsFixedAtFirstEvaluation)
{
    CNoiseCoord noise;
    noise.SetStrength(1.0f);
    noise.SetFrequency(2.0f, 1.0f, 0.5f);
    noise.SetStartOffset(0.25f);
    noise.SetPosition(D3DXVECTOR3(1, 2, 3));
    noise.SetPositionScale(0.5f);
    D3DXVECTOR3 frequency;
    noise.GetFrequency(&frequency);
    EXPECT_EQ(D3DXVECTOR3(2.0f, 1.0f, 0.5f), frequency);

    Clock(1.0f);
    D3DXVECTOR3 v = noise.Evaluate();
    // The scaled position is (0.5, 1, 1.5), and x reads its y, z and clock. At 1 s that clock
    // stands at 2 * 1 + 0.25 = 2.25; y and z run at their own frequencies to 1.25 and 0.75.
    EXPECT_FLOAT_EQ(PerlinNoise(1.0f, 1.5f, 2.25f), v.x);
    EXPECT_FLOAT_EQ(PerlinNoise(0.5f, 1.25f, 1.5f), v.y);
    EXPECT_FLOAT_EQ(PerlinNoise(0.75f, 0.5f, 1.0f), v.z);

    // Too late: the offsets were fixed by the first evaluation.
    noise.SetStartOffset(5.0f);
    Clock(2.0f);
    v = noise.Evaluate();
    // The clock still carries the old offset: 2 * 2 + 0.25 = 4.25, where the new one would give 9.
    EXPECT_FLOAT_EQ(PerlinNoise(1.0f, 1.5f, 4.25f), v.x);
}

// A generator applied twice at one time and place (the scene's two walks a frame) samples its noise once: whatever
// moved since, the time or any coordinate of the place, each axis gives the noise of where and when it is now.
TEST_F(NoiseCoordTest, EachAxisSamplesAnewWhateverMovedItsTimeOrPlace)
{
    CNoiseCoord noise;
    noise.SetStrength(1.0f);
    // One input changes at a time. An axis does not read its own coordinate, so when x moves only
    // y and z need new noise; a value wrongly kept from the row before fails the exact comparison.
    const struct {
        const char* moved;
        float seconds;
        D3DXVECTOR3 position;
    } cases[] = {
            {"nothing", 1.0f, {1.5f, 2.25f, 3.75f}},
            {"nothing, again", 1.0f, {1.5f, 2.25f, 3.75f}},
            {"the time", 1.25f, {1.5f, 2.25f, 3.75f}},
            {"x", 1.25f, {1.75f, 2.25f, 3.75f}},
            {"y", 1.25f, {1.75f, 2.5f, 3.75f}},
            {"z", 1.25f, {1.75f, 2.5f, 4.5f}},
            {"back", 1.0f, {1.5f, 2.25f, 3.75f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.moved);
        Clock(c.seconds);
        noise.SetPosition(c.position);
        noise.SetPositionScale(1.0f);
        const D3DXVECTOR3 v = noise.Evaluate();
        const D3DXVECTOR3& p = c.position;
        EXPECT_EQ(PerlinNoise(p.y, p.z, c.seconds), v.x);
        EXPECT_EQ(PerlinNoise(p.x, c.seconds, p.z), v.y);
        EXPECT_EQ(PerlinNoise(c.seconds, p.x, p.y), v.z);
    }
}

TEST_F(NoiseCoordTest, FadeMovesTheScaleOverItsDuration)
{
    CNoiseCoord noise;
    noise.FadeTo(0.5f, 2.0f);
    Clock(1.0f);
    // The fade moves on during Evaluate, so each new time needs a call before GetScale is read.
    // Halfway from 1 to 0.5 the scale is 0.75, and after the end it stays at the target.
    noise.Evaluate();
    EXPECT_FLOAT_EQ(0.75f, noise.GetScale());
    Clock(2.0f);
    noise.Evaluate();
    EXPECT_FLOAT_EQ(0.5f, noise.GetScale());
    Clock(5.0f);
    noise.Evaluate();
    EXPECT_FLOAT_EQ(0.5f, noise.GetScale());

    // A duration of 0 takes effect at once, without an evaluation.
    noise.FadeTo(0.2f, 0.0f);
    EXPECT_FLOAT_EQ(0.2f, noise.GetScale());
    // The scale multiplies the whole output, disabled axes' 0.5 too.
    noise.SetRange(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 0, 0));
    EXPECT_EQ(D3DXVECTOR3(0.1f, 0.1f, 0.1f), noise.Evaluate());
}

} // namespace
