// The sway waves: the four travelling sine waves the grass and leaf vertex programs bend their vertices by; their
// vectors, the constant rows the programs share, and their binding under a name of its own (the grass controller's and
// the leaf controller's own set-ups). The grass sways at the strength its values give; the crowns scale it by their
// wind (Leaves::UpdateWind).
#pragma once

#include <d3d9.h>
#include <d3dx9math.h>

#include <functional>
#include <string>
#include <vector>

class TuningControl;

struct SwayWaves {
    D3DXVECTOR4 distortX {0, 0, 0, 0};
    D3DXVECTOR4 distortY {0, 0, 0, 0};
    D3DXVECTOR4 distortZ {0, 0, 0, 0};
    D3DXVECTOR4 dirX {0, 0, 0, 0};
    D3DXVECTOR4 dirY {0, 0, 0, 0};
    D3DXVECTOR4 speed {0, 0, 0, 0};
    D3DXVECTOR4 lightingWaveScale {0, 0, 0, 0};
    D3DXVECTOR4 lightingScaleBias {0, 0, 0, 0};

    // Each distortion vector gets its value in all four components.
    void SetDistort(float x, float y, float z);
};

// A wave vector tuned as four values "<prefix><name>.X" to ".W", and what a tree without them gives it when a
// controller binds its own values (the player's features take the values file's).
struct SwayWaveVector {
    const char* name;
    D3DXVECTOR4 SwayWaves::*field;
    D3DXVECTOR4 defaults;
};
constexpr int kSwayWaveVectorCount = 5;
extern const SwayWaveVector kSwayWaveVectors[kSwayWaveVectorCount];

// The names of the waves under the prefix, in binding order: "<prefix>.WaveDistort.X" to ".Z", then each vector's
// ".X" to ".W".
std::vector<std::string> SwayWaveNames(const std::string& prefix);

// Binds the waves under the prefix, each value made with its default (distortion 1) when the tree lacks it: the
// setters run now with the values and again after every edit, a vector's with all four components.
void BindSwayWaves(TuningControl& tuning, const std::string& prefix,
        const std::function<void(float, float, float)>& setDistort,
        const std::function<void(D3DXVECTOR4 SwayWaves::*, const D3DXVECTOR4&)>& setVector);

// The rows every wave program reads: 0 (0, 0.5, 1, 2), 1 (the time), 4 to 7
// (world × view × projection), 8 (the sine series), 10 (the fraction fix-up),
// 11 to 13 (distortion), 14 and 15 (directions), 16 (speed), 17 (angles) and,
// with lighting, 18 and 19 (the lighting wave's scale and scale-bias).
void SetSwayWaveConstants(IDirect3DDevice9* device, float time, const D3DXMATRIX& worldViewProjection,
        const SwayWaves& wave, bool withLighting);
