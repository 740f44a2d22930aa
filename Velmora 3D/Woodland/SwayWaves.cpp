// The grass and leaf programs' sway waves: the distortion set-up and the constant rows.
#include "Woodland/SwayWaves.h"

#include "DrawingUtils/D3DUtil.h"
#include "Graphics/ResourceManager.h"

namespace {

void SetSwayRow(IDirect3DDevice9*, UINT reg, const D3DXVECTOR4& row)
{
    CResourceManager::Instance()->SetVertexShaderConstantF(reg, &row.x, 1);
}

} // namespace

void SwayWaves::SetDistort(float x, float y, float z)
{
    distortX = D3DXVECTOR4(x, x, x, x);
    distortY = D3DXVECTOR4(y, y, y, y);
    distortZ = D3DXVECTOR4(z, z, z, z);
}

void SetSwayWaveConstants(IDirect3DDevice9* device, float time, const D3DXMATRIX& worldViewProjection,
        const SwayWaves& wave, bool withLighting)
{
    SetSwayRow(device, 0, D3DXVECTOR4(0.0f, 0.5f, 1.0f, 2.0f));
    SetSwayRow(device, 1, D3DXVECTOR4(time, 0.0f, 0.0f, 0.0f));
    D3DUtil_SetVertexShaderMatrix(device, 4, worldViewProjection);
    // The first term is not -1/6: the series is bent to stay near the sine over the whole period.
    SetSwayRow(device, 8, D3DXVECTOR4(-0.16161616f, 0.0083333002f, -0.00019840999f, 0.0000027557310f));
    // Stretches the phase's fraction so that the series meets itself where the fraction wraps.
    SetSwayRow(device, 10, D3DXVECTOR4(1.07f, 0.0f, 0.0f, 0.0f));
    SetSwayRow(device, 11, wave.distortX);
    SetSwayRow(device, 12, wave.distortY);
    SetSwayRow(device, 13, wave.distortZ);
    SetSwayRow(device, 14, wave.dirX);
    SetSwayRow(device, 15, wave.dirY);
    SetSwayRow(device, 16, wave.speed);
    SetSwayRow(device, 17, D3DXVECTOR4(4.0f, D3DX_PI / 2.0f, D3DX_PI, 2.0f * D3DX_PI));
    if (withLighting) {
        SetSwayRow(device, 18, wave.lightingWaveScale);
        SetSwayRow(device, 19, wave.lightingScaleBias);
    }
}
