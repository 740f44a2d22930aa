// The object tree's inline matrix product against D3DX's, to the bit.
#include "Scene/MatrixProduct.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Matrices of the kinds the tree multiplies: rotations, scales, translations,
// a projection-like one and arbitrary values.
D3DXMATRIX Sample(int seed)
{
    D3DXMATRIX m;
    unsigned state = 2166136261u ^ unsigned(seed);
    for (int i = 0; i < 16; ++i) {
        state = state * 1664525u + 1013904223u;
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
    for (const D3DXMATRIX& a : matrices) {
        for (const D3DXMATRIX& b : matrices) {
            D3DXMATRIX expected, product;
            D3DXMatrixMultiply(&expected, &a, &b);
            MultiplyMatrices(&product, a, b);
            EXPECT_EQ(0, std::memcmp(&expected, &product, sizeof(product)));
            // In place, as the tree does not, but a caller may.
            D3DXMATRIX inPlace = a;
            MultiplyMatrices(&inPlace, inPlace, b);
            EXPECT_EQ(0, std::memcmp(&expected, &inPlace, sizeof(inPlace)));
        }
    }
}

} // namespace
