// A texture drawn over the screen where tuning values place it: a developer's
// look at render targets and generated maps while the scene runs.
#include "DrawingUtils/DebugDrawTexture.h"

#include "Graphics/DXUtilDraw.h"
#include "Utils/SafeRelease.h"
#include "Utils/TuningControl/TuningControl.h"

namespace {

// The caller picks the prefix ("Debug.Shadow"), which no values file need hold: the placement starts where a first
// look finds the texture, the switch off.
struct DebugTextureSwitch : TuningControl::CValueSet {
    explicit DebugTextureSwitch(const std::string& texture) : CValueSet("DebugTexture", {{"texture", texture}}) { }

    TuningControl::CSwitch enabled {this, "<texture>.Enable"};
};

struct DebugTexturePlacement : TuningControl::CValueSet {
    explicit DebugTexturePlacement(const std::string& texture) : CValueSet("DebugTexture", {{"texture", texture}})
    {
        x.StartAt(200.0f);
        y.StartAt(10.0f);
        width.StartAt(300.0f);
        height.StartAt(300.0f);
        alpha.StartAt(255.0f);
    }

    TuningControl::CNumber x {this, "<texture>.X"};
    TuningControl::CNumber y {this, "<texture>.Y"};
    TuningControl::CNumber width {this, "<texture>.Width"};
    TuningControl::CNumber height {this, "<texture>.Height"};
    TuningControl::CNumber alpha {this, "<texture>.Alpha"};
};

} // namespace

void DebugDrawTexture(TuningControl* pTuning, IDirect3DTexture9* pTexture, const std::string& strPrefix)
{
    const std::string texture
            = !strPrefix.empty() && strPrefix.back() == '.' ? strPrefix.substr(0, strPrefix.size() - 1) : strPrefix;
    // Looked up at every draw, as the caller's prefix may change; the placement only once the switch is on.
    DebugTextureSwitch on(texture);
    on.Bind(*pTuning);
    if (!on.enabled.IsOn()) return;
    if (!pTexture) return;

    IDirect3DDevice9* pDevice = nullptr;
    if (FAILED(pTexture->GetDevice(&pDevice)) || !pDevice) return;
    DebugTexturePlacement placement(texture);
    placement.Bind(*pTuning);
    const int x = static_cast<int>(placement.x.Get());
    const int y = static_cast<int>(placement.y.Get());
    const int width = static_cast<int>(placement.width.Get());
    const int height = static_cast<int>(placement.height.Get());
    const int alpha = static_cast<int>(placement.alpha.Get());

    const RECT rect = {x, y, x + width, y + height};
    DXUtil::DrawTexturedRect(pDevice, rect, pTexture, static_cast<BYTE>(alpha), D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA,
            true, 0xFFFFFFFF);
    SafeRelease(pDevice);
}
