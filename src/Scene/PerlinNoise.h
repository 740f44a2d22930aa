// Improved Perlin noise in three dimensions, the small noise helpers the
// leaves, the flock and the sun rays call directly, and random draws.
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
// Radians in [0, pi].
float AngleBetween(const D3DXVECTOR3& a, const D3DXVECTOR3& b);
// lo + (hi - lo) × rand() / 32767: rand's whole range on [lo, hi].
float RandomInRange(float lo, float hi);
// A standard normal sample (Box-Muller); u1 stays inside [0.0001, 0.9999] so
// the logarithm is finite.
float RandomNormal();
// -1 below 0, else 1 (0 counts as positive).
float Sign(float x);
