// A texture shown on the screen while tuning, placed and faded by the tuning values under its prefix.
#include "App/VelmoraApp.h"

#include "Graphics/DXUtilDraw.h"
#include "Utils/NumericUtils.h"

// Not run by the player: see "What the player never runs" in the design notes.
void CVelmoraApp::DrawTuningImage(IDirect3DBaseTexture9* texture, const std::string& prefix)
{
    if (!texture) return;
    const TuningImageValues& values = m_TuningImageValues.For(m_TuningControl, prefix);
    if (values.enable.Get() == 0.0f) return;
    const float x = values.x.Get();
    const float y = values.y.Get();
    // Cut toward zero and held within int's range, as an integer value reads: a wild console edit stays defined.
    const RECT rect = {TruncatedInt(x), TruncatedInt(y), TruncatedInt(x + values.width.Get()),
            TruncatedInt(y + values.height.Get())};
    DXUtil::DrawTexturedRect(m_pd3dDevice, rect, texture, BYTE(values.alpha.GetInt()), D3DBLEND_SRCALPHA,
            D3DBLEND_INVSRCALPHA, true, D3DCOLOR_ARGB(255, 255, 255, 255));
}
