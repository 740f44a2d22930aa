// Cosine-eased interpolation at its landmarks, beyond 0..1, and with the output aliasing an input.
#include "Cameras/CosineInterpolate.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(CosineInterpolate, Landmarks)
{
    const D3DXVECTOR3 a(1, -2, 4), b(5, 6, -4);
    struct Case {
        float x;
        // Expected share of the way from a to b: 0 gives a, 1 gives b.
        float w;
    };
    const float quarter = float((1 - std::cos(3.14159265358979 / 4)) / 2); // about 0.1464
    // The ease isn't clamped outside 0..1 but follows (1 - cos(pi * x)) / 2, so x = 2 is back at a
    // and x = -1 lands on b.
    const Case cases[] = {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0.25f, quarter}, {0.75f, 1 - quarter}, {2, 0}, {-1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        D3DXVECTOR3 out;
        EXPECT_EQ(CosineInterpolate(&out, &a, &b, c.x), &out);
        EXPECT_NEAR(out.x, a.x + (b.x - a.x) * c.w, 1e-5f);
        EXPECT_NEAR(out.y, a.y + (b.y - a.y) * c.w, 1e-5f);
        EXPECT_NEAR(out.z, a.z + (b.z - a.z) * c.w, 1e-5f);
    }
}

TEST(CosineInterpolate, EqualEndsAndAliasedOutput)
{
    const D3DXVECTOR3 p(3, 3, 3);
    // With equal ends the weight cancels out, even for x outside 0..1.
    for (float x : {-0.3f, 0.2f, 0.9f, 1.7f}) {
        D3DXVECTOR3 out;
        CosineInterpolate(&out, &p, &p, x);
        EXPECT_FLOAT_EQ(out.x, 3);
        EXPECT_FLOAT_EQ(out.z, 3);
    }
    D3DXVECTOR3 a(0, 0, 0);
    const D3DXVECTOR3 b(2, 4, 8);
    // Here a is input and output, so each component must be read before it is overwritten; halfway
    // to (2, 4, 8) is (1, 2, 4).
    CosineInterpolate(&a, &a, &b, 0.5f);
    EXPECT_FLOAT_EQ(a.x, 1);
    EXPECT_FLOAT_EQ(a.y, 2);
    EXPECT_FLOAT_EQ(a.z, 4);
}

} // namespace
