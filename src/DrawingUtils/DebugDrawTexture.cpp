// A texture drawn over the screen where tuning values place it: a developer's
// look at render targets and generated maps while the scene runs.
#include "DrawingUtils/DebugDrawTexture.h"

#include "Graphics/DXUtilDraw.h"
#include "Utils/SafeRelease.h"
#include "Utils/TuningControl/TuningControlClass.h"

void DebugDrawTexture(TuningControl* pTuning, IDirect3DTexture9* pTexture, const std::string& strPrefix)
{
    std::string strBase = strPrefix;
    if (strBase.empty() || strBase.back() != '.') strBase += '.';
    if (*pTuning->GetValuePtr(strBase + "Enable") == 0.0f) return;
    if (!pTexture) return;

    IDirect3DDevice9* pDevice = nullptr;
    if (FAILED(pTexture->GetDevice(&pDevice)) || !pDevice) return;
    const int x = static_cast<int>(*pTuning->GetValue(strBase + "X", 200.0f));
    const int y = static_cast<int>(*pTuning->GetValue(strBase + "Y", 10.0f));
    const int width = static_cast<int>(*pTuning->GetValue(strBase + "Width", 300.0f));
    const int height = static_cast<int>(*pTuning->GetValue(strBase + "Height", 300.0f));
    const int alpha = static_cast<int>(*pTuning->GetValue(strBase + "Alpha", 255.0f));

    const RECT rect = {x, y, x + width, y + height};
    DXUtil::DrawTexturedRect(pDevice, rect, pTexture, static_cast<BYTE>(alpha), D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA,
            true, 0xFFFFFFFF);
    SafeRelease(pDevice);
}
