/*
 * Checks the objects that must be ready before main, the slot that owns a lazily made object, and
 * the fast square root. The slot tests count destructor calls through a reference to a local
 * counter, which shows when the slot deletes its object. The square root is compared bit for bit
 * with std::sqrt over the normal floats.
 */
#include "Utils/StartupGlobals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {
TEST(StartupGlobals, TextsAreReadyBeforeMain)
{
    EXPECT_EQ("QuorlinAnimatedWallpaper", g_StartupGlobals.RunValueName);
    EXPECT_EQ("Error: Expected command or object tag", g_StartupGlobals.TuningGrammarErrorText);
    EXPECT_EQ("", g_StartupGlobals.CrashAppName);
    EXPECT_EQ(&g_StartupGlobals.MainLogObject, &MainLog);
}

// The counter must outlive each object, so the tests declare it before the slot.
struct CCounted {
    explicit CCounted(int& nDeleted) : m_nDeleted(nDeleted) { }
    ~CCounted() { ++m_nDeleted; }
    int& m_nDeleted;
};

TEST(StartupSingleton, DeletesWhatItHoldsWhenDestroyed)
{
    int nDeleted = 0;
    {
        CStartupSingleton<CCounted> Slot;
        EXPECT_EQ(nullptr, Slot.Get());
        CCounted* pFirst = Slot.Set(new CCounted(nDeleted));
        EXPECT_EQ(pFirst, Slot.Get());
        // Storing a second object deletes the first at once, and the end of the scope deletes the
        // second.
        Slot.Set(new CCounted(nDeleted));
        EXPECT_EQ(1, nDeleted);
    }
    EXPECT_EQ(2, nDeleted);

    CStartupSingleton<CCounted> Empty;
    Empty.Reset();
    EXPECT_EQ(nullptr, Empty.Get());
}

TEST(StartupSingleton, GetOrCreateMakesTheObjectOnceOnFirstUse)
{
    int nDeleted = 0;
    int nMade = 0;
    {
        CStartupSingleton<CCounted> Slot;
        auto make = [&] {
            ++nMade;
            return new CCounted(nDeleted);
        };
        CCounted* pFirst = Slot.GetOrCreate(make);
        ASSERT_NE(nullptr, pFirst);
        EXPECT_EQ(pFirst, Slot.GetOrCreate(make));
        EXPECT_EQ(1, nMade);
        Slot.Reset();
        EXPECT_EQ(1, nDeleted);
        EXPECT_NE(nullptr, Slot.GetOrCreate(make)) << "made again after a reset";
        EXPECT_EQ(2, nMade);
    }
    EXPECT_EQ(2, nDeleted);
}

float BitsToFloat(uint32_t nBits)
{
    float x;
    // Copying the bytes keeps the bit pattern without breaking the aliasing rules, as a pointer
    // cast would.
    std::memcpy(&x, &nBits, sizeof(x));
    return x;
}

TEST(FastSqrt, ExactForPowersOfFourAndHalfExponents)
{
    EXPECT_EQ(2.0f, FastSqrt(4.0f));
    EXPECT_EQ(std::sqrt(2.0f), FastSqrt(2.0f));
    EXPECT_EQ(0.5f, FastSqrt(0.25f));
    EXPECT_EQ(1.0f, FastSqrt(1.0f));
    EXPECT_EQ(1024.0f, FastSqrt(1048576.0f));
    const float fZero = FastSqrt(0.0f);
    EXPECT_EQ(0.0f, fZero);
    EXPECT_FALSE(std::signbit(fZero));
}

TEST(FastSqrt, MatchesTheSquareRootOfTheTruncatedArgument)
{
    // Only the exponent and the top 15 fraction bits count, so the result is the
    // single-precision root of the argument with its low 8 fraction bits cleared.
    for (uint32_t nBits = 0x00800000; nBits < 0x7F800000; nBits += 0x000F4243) {
        // The walk goes from the smallest normal float up to infinity, which is left out. Its step
        // is odd, so the low 8 bits pass through all 256 values.
        const float x = BitsToFloat(nBits);
        const float fTruncated = BitsToFloat(nBits & 0xFFFFFF00u);
        const float fRoot = FastSqrt(x);
        EXPECT_EQ(FastSqrt(fTruncated), fRoot) << x;
        EXPECT_EQ(std::sqrt(fTruncated), fRoot) << x;
        // Truncation lowers x by less than 255 / 2^23, about 3.04e-5 of its value. The root halves
        // that to about 1.52e-5, inside the 2e-5 bound.
        EXPECT_NEAR(std::sqrt(x), fRoot, std::sqrt(x) * 2e-5f) << x;
    }
}
} // namespace
