// The grass and leaf programs' sway waves: the distortion set-up, the constant rows and the binding under a name.
#include "Woodland/SwayWaves.h"

#include "DrawingUtils/D3DUtil.h"
#include "Graphics/ResourceManager.h"
#include "Utils/TuningControl/TuningControlClass.h"

namespace {

// One register holds four floats, so the count is 1 and the row is passed as the address of its
// first component.
void SetSwayRow(IDirect3DDevice9*, UINT reg, const D3DXVECTOR4& row)
{
    CResourceManager::Instance()->SetVertexShaderConstantF(reg, &row.x, 1);
}

const char* const kDistortNames[3] = {".WaveDistort.X", ".WaveDistort.Y", ".WaveDistort.Z"};
const char* const kComponents[4] = {".X", ".Y", ".Z", ".W"};

} // namespace

// The order here is also the name order: BindSwayWaves finds an entry's names by its index, so an
// entry's place matters only in that both walk this same table.
const SwayWaveVector kSwayWaveVectors[kSwayWaveVectorCount] = {
        {".WaveDirX", &SwayWaves::dirX, {-0.004f, 0.001f, 0.005f, 0.008f}},
        {".WaveDirY", &SwayWaves::dirY, {0.004f, 0.001f, 0.005f, -0.002f}},
        {".WaveSpeed", &SwayWaves::speed, {0.3f, 0.3f, 0.3f, 0.3f}},
        {".LightingWaveScale", &SwayWaves::lightingWaveScale, {0.1f, 0.1f, 0.1f, 0.1f}},
        {".LightingScaleBias", &SwayWaves::lightingScaleBias, {0.5f, 0.9f, 0.4f, 0.4f}},
};

std::vector<std::string> SwayWaveNames(const std::string& prefix)
{
    // Gives 3 + 5 * 4 = 23 names, from the distortion's X at index 0 to the last vector's ".W" at
    // 22.
    std::vector<std::string> names;
    for (const char* distort : kDistortNames) names.push_back(prefix + distort);
    for (const SwayWaveVector& vector : kSwayWaveVectors)
        for (const char* component : kComponents) names.push_back(prefix + vector.name + component);
    return names;
}

void BindSwayWaves(TuningControl& tuning, const std::string& prefix,
        const std::function<void(float, float, float)>& setDistort,
        const std::function<void(D3DXVECTOR4 SwayWaves::*, const D3DXVECTOR4&)>& setVector)
{
    const std::vector<std::string> names = SwayWaveNames(prefix);
    // Called for its side effect, the result being dropped: a value the tree lacks must exist with
    // its default before the binding below looks it up.
    for (int i = 0; i < 3; ++i) tuning.GetValue(names[size_t(i)], 1.0f);
    tuning.BindValue3(names[0], names[1], names[2], setDistort);
    for (int v = 0; v < kSwayWaveVectorCount; ++v) {
        const SwayWaveVector& vector = kSwayWaveVectors[v];
        // Skips the three distortion names and four for each earlier vector: for v = 2 the names
        // are 11 to 14, ".WaveSpeed.X" to ".WaveSpeed.W".
        const std::string* name = &names[size_t(3 + 4 * v)];
        const float* defaults = &vector.defaults.x;
        for (int c = 0; c < 4; ++c) tuning.GetValue(name[c], defaults[c]);
        const auto field = vector.field;
        // The lambda copies the setter and the member pointer because it runs again on later
        // edits, when this function's parameters and locals are gone.
        tuning.BindValue4(name[0], name[1], name[2], name[3],
                [setVector, field](float x, float y, float z, float w) { setVector(field, D3DXVECTOR4(x, y, z, w)); });
    }
}

void SwayWaves::SetDistort(float x, float y, float z)
{
    // Each component belongs to one of the four waves, so repeating the value bends all four by
    // the same amount along that axis.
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
    // Without lighting this call leaves rows 18 and 19 as they were, so a program that reads them
    // needs the flag set.
    if (withLighting) {
        SetSwayRow(device, 18, wave.lightingWaveScale);
        SetSwayRow(device, 19, wave.lightingScaleBias);
    }
}
