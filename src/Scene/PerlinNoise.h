// Improved Perlin noise in three dimensions and the small noise helpers the
// leaves, the flock and the sun rays call directly (random draws are in Utils/NumericUtils.h).
#pragma once

#include <d3dx9math.h>

// Fills the doubled permutation table; PerlinNoise does it on first use too.
void InitPerlinNoise();
// About [-1, 1]; 0 at every lattice point.
float PerlinNoise(float x, float y, float z);
float NoiseFade(float t);
float NoiseLerp(float t, float a, float b);
float NoiseGrad(int hash, float x, float y, float z);

struct NoiseDisplacement {
    float fTimeScale;
    float fFrequency;
    float fAmplitudeX, fAmplitudeY, fAmplitudeZ;
};

// Moves the point by noise sampled at its other two coordinates and the time.
void DisplaceByNoise(D3DXVECTOR3* pOut, const D3DXVECTOR3& point, float fTime, const NoiseDisplacement& params);
// t = 1 gives a, t = 0 gives b.
float Lerp(float t, float a, float b);
// -1 below 0, else 1 (0 counts as positive).
float Sign(float x);
