// Improved Perlin noise: the classic 256-entry permutation repeated to 512, a
// quintic fade and gradients chosen by the low four bits of the hash; the
// small helpers built on it.
#include "Scene/PerlinNoise.h"

#include <cmath>

namespace {

const unsigned char Permutation[256] = {151, 160, 137, 91, 90, 15, 131, 13, 201, 95, 96, 53, 194, 233, 7, 225, 140, 36,
        103, 30, 69, 142, 8, 99, 37, 240, 21, 10, 23, 190, 6, 148, 247, 120, 234, 75, 0, 26, 197, 62, 94, 252, 219, 203,
        117, 35, 11, 32, 57, 177, 33, 88, 237, 149, 56, 87, 174, 20, 125, 136, 171, 168, 68, 175, 74, 165, 71, 134, 139,
        48, 27, 166, 77, 146, 158, 231, 83, 111, 229, 122, 60, 211, 133, 230, 220, 105, 92, 41, 55, 46, 245, 40, 244,
        102, 143, 54, 65, 25, 63, 161, 1, 216, 80, 73, 209, 76, 132, 187, 208, 89, 18, 169, 200, 196, 135, 130, 116,
        188, 159, 86, 164, 100, 109, 198, 173, 186, 3, 64, 52, 217, 226, 250, 124, 123, 5, 202, 38, 147, 118, 126, 255,
        82, 85, 212, 207, 206, 59, 227, 47, 16, 58, 17, 182, 189, 28, 42, 223, 183, 170, 213, 119, 248, 152, 2, 44, 154,
        163, 70, 221, 153, 101, 155, 167, 43, 172, 9, 129, 22, 39, 253, 19, 98, 108, 110, 79, 113, 224, 232, 178, 185,
        112, 104, 218, 246, 97, 228, 251, 34, 242, 193, 238, 210, 144, 12, 191, 179, 162, 241, 81, 51, 145, 235, 249,
        14, 239, 107, 49, 192, 214, 31, 181, 199, 106, 157, 184, 84, 204, 176, 115, 121, 50, 45, 127, 4, 150, 254, 138,
        236, 205, 93, 222, 114, 67, 29, 24, 72, 243, 141, 128, 195, 78, 66, 215, 61, 156, 180};

int g_Table[512];
bool g_bTableReady = false;

// NoiseGrad's choice for each of the 16 hash values written out as the
// coefficients of x, y and z, so the noise looks its corners' gradients up
// instead of branching on each (the wind samples it for every vertex it moves).
// A zero coefficient adds a zero and the sum of two terms does not depend on
// their order: the result is NoiseGrad's to the bit.
struct Gradient {
    float x, y, z;
};
const Gradient kGradients[16] = {{1, 1, 0}, {-1, 1, 0}, {1, -1, 0}, {-1, -1, 0}, {1, 0, 1}, {-1, 0, 1}, {1, 0, -1},
        {-1, 0, -1}, {0, 1, 1}, {0, -1, 1}, {0, 1, -1}, {0, -1, -1}, {1, 1, 0}, {0, -1, 1}, {-1, 1, 0}, {0, -1, -1}};

inline float Corner(int hash, float x, float y, float z)
{
    const Gradient& g = kGradients[hash & 15];
    return g.x * x + g.y * y + g.z * z;
}

} // namespace

void InitPerlinNoise()
{
    for (int i = 0; i < 256; ++i) g_Table[i] = g_Table[i + 256] = Permutation[i];
    g_bTableReady = true;
}

float NoiseFade(float t)
{
    return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
}

float NoiseLerp(float t, float a, float b)
{
    return a + t * (b - a);
}

float NoiseGrad(int hash, float x, float y, float z)
{
    const int h = hash & 15;
    const float u = h < 8 ? x : y;
    const float v = h < 4 ? y : (h == 12 || h == 14 ? x : z);
    return ((h & 1) == 0 ? u : -u) + ((h & 2) == 0 ? v : -v);
}

float PerlinNoise(float x, float y, float z)
{
    if (!g_bTableReady) InitPerlinNoise();
    const float fx = std::floor(x), fy = std::floor(y), fz = std::floor(z);
    const int X = static_cast<int>(fx) & 255, Y = static_cast<int>(fy) & 255, Z = static_cast<int>(fz) & 255;
    x -= fx;
    y -= fy;
    z -= fz;
    const float u = NoiseFade(x), v = NoiseFade(y), w = NoiseFade(z);
    const int* p = g_Table;
    const int A = p[X] + Y, AA = p[A] + Z, AB = p[A + 1] + Z;
    const int B = p[X + 1] + Y, BA = p[B] + Z, BB = p[B + 1] + Z;
    return NoiseLerp(w,
            NoiseLerp(v, NoiseLerp(u, Corner(p[AA], x, y, z), Corner(p[BA], x - 1, y, z)),
                    NoiseLerp(u, Corner(p[AB], x, y - 1, z), Corner(p[BB], x - 1, y - 1, z))),
            NoiseLerp(v, NoiseLerp(u, Corner(p[AA + 1], x, y, z - 1), Corner(p[BA + 1], x - 1, y, z - 1)),
                    NoiseLerp(u, Corner(p[AB + 1], x, y - 1, z - 1), Corner(p[BB + 1], x - 1, y - 1, z - 1))));
}

void DisplaceByNoise(D3DXVECTOR3* pOut, const D3DXVECTOR3& point, float fTime, const NoiseDisplacement& params)
{
    const float u = fTime * params.fTimeScale, f = params.fFrequency;
    const D3DXVECTOR3 p = point;
    pOut->x = p.x + params.fAmplitudeX * PerlinNoise(f * p.y, f * p.z, u);
    pOut->y = p.y + params.fAmplitudeY * PerlinNoise(f * p.x, f * p.z, u);
    pOut->z = p.z + params.fAmplitudeZ * PerlinNoise(f * p.x, f * p.y, u);
}

float Lerp(float t, float a, float b)
{
    return (1.0f - t) * b + t * a;
}

float Sign(float x)
{
    return x < 0.0f ? -1.0f : 1.0f;
}
