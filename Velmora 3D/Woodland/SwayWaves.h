// The sway waves: the four travelling sine waves the grass and leaf vertex programs bend their vertices by; their
// vectors and the constant rows the programs share. The grass sways at the strength its values give; the crowns
// scale it by their wind (Leaves::UpdateWind).
#pragma once

#include <d3d9.h>
#include <d3dx9math.h>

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

// The rows every wave program reads: 0 (0, 0.5, 1, 2), 1 (the time), 4 to 7
// (world × view × projection), 8 (the sine series), 10 (the fraction fix-up),
// 11 to 13 (distortion), 14 and 15 (directions), 16 (speed), 17 (angles) and,
// with lighting, 18 and 19 (the lighting wave's scale and scale-bias).
void SetSwayWaveConstants(IDirect3DDevice9* device, float time, const D3DXMATRIX& worldViewProjection,
        const SwayWaves& wave, bool withLighting);
