// Glow::RegisterTuningValues: the glow's settings bound to its tuning values (GlowValues.h), so console edits reach
// them at once.
#include "Scene/Glow/Glow.h"

#include "Graphics/BlurRender/RandomBlur.h"

// Ties each tuning value to a callback that forwards edits to this Glow's own setters, and does
// nothing without a tuning control. The callbacks capture this, so they may run only while the
// Glow exists.
void Glow::RegisterTuningValues(TuningControl* tuning, const std::string& prefix)
{
    if (!tuning) return;
    const GlowValues& values = m_TuningValues.For(*tuning, prefix);
    values.totalBlur.Bind([this](float v) { SetTotalBlur(v); });
    values.adds.Bind([this](float v) { SetNumAdds(v); });
    values.advanced.Bind([this](bool on) { SetUseAdvancedSettings(on); });
    // Iterations and taps arrive as floats and are cut toward zero: 3.9 becomes 3.
    values.advancedBlur.Bind(
            [this](float disp, float iterations, float taps) { SetAdvancedBlur(disp, int(iterations), int(taps)); });
    values.viewportExtents.Bind([this](float l, float t, float r, float b) { SetViewportExtents(l, t, r, b); });
    values.textureSpaceOptimization.Bind([this](bool on) { SetUseTextureSpaceOptimization(on); });
    values.drawSource.Bind([this](bool on) { SetDrawSource(on); });
    values.modulateFactor.Bind([this](float v) {
        // Checked at each edit, not at binding, so an edit without a blur is dropped.
        if (m_pBlur) m_pBlur->SetModulateFactor(v);
    });
}
