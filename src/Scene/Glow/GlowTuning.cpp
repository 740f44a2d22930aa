// Glow::RegisterTuningValues: the glow's settings bound to tuning values, so
// console edits reach them at once.
#include "Scene/Glow/Glow.h"

#include "Graphics/BlurRender/RandomBlur.h"
#include "Utils/TuningControl/TuningControl.h"

void Glow::RegisterTuningValues(TuningControl* tuning, const std::string& prefix)
{
    if (!tuning) return;
    const struct {
        const char* suffix;
        float value;
    } defaults[] = {{".TotalBlur", 10.0f}, {".NumAdds", 3.0f}, {".ViewportExtents.Left", 0.1f},
            {".ViewportExtents.Top", 0.1f}, {".ViewportExtents.Right", 0.1f}, {".ViewportExtents.Bottom", 0.1f},
            {".UseTextureSpaceOptimization", 1.0f}, {".DrawSource", 0.0f}, {".ModulateFactor", 1.0f},
            // The advanced blur is off unless the values file turns it on.
            {".UseAdvancedSettings", 0.0f}, {".Disp", 0.0f}, {".IterNum", 0.0f}, {".StepNum", 0.0f}};
    for (const auto& d : defaults) tuning->GetValue(prefix + d.suffix, d.value);

    tuning->BindValue(prefix + ".TotalBlur", [this](float v) { SetTotalBlur(v); });
    tuning->BindValue(prefix + ".NumAdds", [this](float v) { SetNumAdds(v); });
    tuning->BindValue(prefix + ".UseAdvancedSettings", [this](float v) { SetUseAdvancedSettings(v != 0.0f); });
    tuning->BindValue3(prefix + ".Disp", prefix + ".IterNum", prefix + ".StepNum",
            [this](float disp, float iterations, float taps) { SetAdvancedBlur(disp, int(iterations), int(taps)); });
    tuning->BindValue4(prefix + ".ViewportExtents.Left", prefix + ".ViewportExtents.Top",
            prefix + ".ViewportExtents.Right", prefix + ".ViewportExtents.Bottom",
            [this](float l, float t, float r, float b) { SetViewportExtents(l, t, r, b); });
    tuning->BindValue(
            prefix + ".UseTextureSpaceOptimization", [this](float v) { SetUseTextureSpaceOptimization(v != 0.0f); });
    tuning->BindValue(prefix + ".DrawSource", [this](float v) { SetDrawSource(v > 0.5f); });
    tuning->BindValue(prefix + ".ModulateFactor", [this](float v) {
        if (m_pBlur) m_pBlur->SetModulateFactor(v);
    });
}
