// The inline matrix products against D3DX's, to the bit.
#include "Scene/MatrixProduct.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Matrices of the kinds the tree multiplies: rotations, scales, translations,
// a projection-like one and arbitrary values.
D3DXMATRIX Sample(int seed)
{
    // A small wrapping 32-bit generator, so a seed gives the same matrix on every run. Dropping
    // the low 8 bits leaves at most 24, so the cast to int can't go negative and the remainder
    // stays in 0..20000.
    D3DXMATRIX m;
    unsigned state = 2166136261u ^ unsigned(seed);
    for (int i = 0; i < 16; ++i) {
        state = state * 1664525u + 1013904223u;
        // The range is -10000..10000 over 997, about -10.03 to 10.03. Few such quotients are exact
        // in a float, so the products have to round.
        m[i] = float(int(state >> 8) % 20001 - 10000) / 997.0f;
    }
    return m;
}

TEST(MatrixProduct, EqualsD3DXsToTheBit)
{
    D3DXMATRIX rotation, scale, translation, projection;
    D3DXMatrixRotationYawPitchRoll(&rotation, 0.7f, -1.3f, 2.1f);
    D3DXMatrixScaling(&scale, 0.3f, 1.7f, 11.0f);
    D3DXMatrixTranslation(&translation, -120.5f, 33.25f, 0.001f);
    D3DXMatrixPerspectiveFovLH(&projection, 0.9f, 16.0f / 9.0f, 0.1f, 5000.0f);
    const D3DXMATRIX matrices[] = {rotation, scale, translation, projection, Sample(1), Sample(2), Sample(3)};
    // Every ordered pair, 49 in all, since a x b and b x a differ.
    for (const D3DXMATRIX& a : matrices) {
        for (const D3DXMATRIX& b : matrices) {
            D3DXMATRIX expected, product;
            D3DXMatrixMultiply(&expected, &a, &b);
            MultiplyMatrices(&product, a, b);
            // Comparing bytes also tells +0 from -0 and catches a difference in the last bit,
            // which a tolerance would hide.
            EXPECT_EQ(0, std::memcmp(&expected, &product, sizeof(product)));
            // In place, as the tree does not, but a caller may.
            D3DXMATRIX inPlace = a;
            // The destination is also the left operand here: an element written before its old
            // value was last read would spoil the rest of its row.
            MultiplyMatrices(&inPlace, inPlace, b);
            EXPECT_EQ(0, std::memcmp(&expected, &inPlace, sizeof(inPlace)));
        }
    }
}

TEST(MatrixProduct, TransformCoordEqualsD3DXsToTheBit)
{
    D3DXMATRIX rotation, projection, view;
    D3DXMatrixRotationYawPitchRoll(&rotation, 0.7f, -1.3f, 2.1f);
    // Row vectors keep the translation in the fourth row, so w stays 1 for this matrix.
    rotation._41 = 12.5f;
    rotation._42 = -3.0f;
    D3DXMatrixPerspectiveFovLH(&projection, 0.9f, 16.0f / 9.0f, 0.1f, 5000.0f);
    const D3DXVECTOR3 eye(10.0f, 2.0f, -30.0f), at(0.0f, 1.0f, 0.0f), up(0.0f, 1.0f, 0.0f);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    const D3DXMATRIX matrices[] = {rotation, projection, view * projection, Sample(4), Sample(5)};
    // Under the bare projection w equals the point's z, so the origin gives w = 0 and the
    // comparison covers that divisor too.
    const D3DXVECTOR3 points[] = {D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(1.5f, -2.25f, 3.125f),
            D3DXVECTOR3(-120.0f, 40.5f, 977.0f), D3DXVECTOR3(0.001f, 1e4f, -0.3f)};
    for (const D3DXMATRIX& m : matrices) {
        for (const D3DXVECTOR3& v : points) {
            D3DXVECTOR3 expected, result;
            D3DXVec3TransformCoord(&expected, &v, &m);
            TransformCoord(&result, v, m);
            EXPECT_EQ(0, std::memcmp(&expected, &result, sizeof(result)))
                    << expected.x << " " << expected.y << " " << expected.z << " against " << result.x << " "
                    << result.y << " " << result.z;
        }
    }
}

} // namespace
