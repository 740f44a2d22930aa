// The device side of a run from the settings: graphics quality, the display
// mode of an adapter, texture filtering and the shell's font.
#include "D3DApplication/ScreensaverAppInclude/ScreensaverApp.h"

#include "D3DApplication/ScreensaverAppInclude/LoadingScreenMath.h"
#include "D3DApplication/d3dapp/SystemInfo.h"
#include "Graphics/CachedText.h"
#include "Graphics/FontFiles.h"
#include "Graphics/PackedFont.h"
#include "Graphics/ResourceManager.h"
#include "Utils/FormatString.h"
#include "Utils/Log.h"

namespace {

// Adapters whose linear mip filtering is not to be trusted.
bool HasBrokenMipFilter(DWORD deviceId)
{
    switch (deviceId) {
    case 0x20:
    case 0x28:
    case 0x29:
    case 0x2C:
    case 0x2D:
    case 0xA0: return true;
    default: return false;
    }
}

// Tries anisotropic, then linear, then point, and returns the first that caps reports. With only
// the linear and point bits set, it gives D3DTEXF_LINEAR even when anisotropic is allowed. The 0
// returned when nothing matches is no choice at all, so callers must test found before using the
// result.
DWORD ChooseFilter(DWORD caps, DWORD anisotropic, DWORD linear, DWORD point, bool allowAnisotropic, bool& found)
{
    found = true;
    if (allowAnisotropic && (caps & anisotropic)) return D3DTEXF_ANISOTROPIC;
    if (caps & linear) return D3DTEXF_LINEAR;
    if (caps & point) return D3DTEXF_POINT;
    found = false;
    return 0;
}

} // namespace

// ReadSettings comes first because the log line, and SelectVideoMode through m_Settings, work from
// what it loads. Wallpaper mode forces a windowed run whatever the tuning switch says.
HRESULT CScreensaverApp::SetGraphicsQuality()
{
    ReadSettings();
    if (HasSetting(m_Settings, Setting::GraphicsQuality))
        LogPrintf(&MainLog, "Setting graphics quality: %i\n", GetIntSetting(Setting::GraphicsQuality));
    m_bWindowed = TuningValues().windowed.IsOn();
    if (m_bWallpaperMode) {
        LogPrintf(&MainLog, "Switching to windowed mode\n");
        m_bWindowed = true;
    }
    SelectVideoMode(m_dwAdapter);
    return S_OK;
}

void CScreensaverApp::SelectVideoMode(DWORD adapter)
{
    // The number indexes m_Adapters below, so one past the table is dropped before anything is
    // touched.
    if (adapter >= kMaxAdapters) return;
    D3DAdapterInfo& entry = m_Adapters[adapter];
    entry.dwCurrentDevice = 0;

    const auto setting = [this, adapter](const MonitorIntSetting& value) {
        return GetMonitorSetting(m_Settings, value, static_cast<int>(adapter));
    };
    const int useDesktop = setting(Setting::UseDesktopRes);
    DWORD width = static_cast<DWORD>(setting(Setting::ModeWidth));
    DWORD height = static_cast<DWORD>(setting(Setting::ModeHeight));
    D3DFORMAT format = static_cast<D3DFORMAT>(setting(Setting::ModeFormat));

    // Wallpaper mode takes the desktop's mode even with the setting off. Width, height and format
    // are replaced together, and only on success; without a Direct3D object, or when the query
    // fails, the stored mode stands.
    if ((useDesktop != 0 || m_bWallpaperMode) && m_pD3D) {
        D3DDISPLAYMODE desktop = {};
        if (SUCCEEDED(m_pD3D->GetAdapterDisplayMode(AdapterOrdinal(adapter), &desktop))) {
            width = desktop.Width;
            height = desktop.Height;
            format = desktop.Format;
        }
    }
    entry.devices[0].dwCurrentMode = FindModeIndex(adapter, width, height, format);

    const int monitor = FindMonitorByAdapter(adapter);
    LogPrintf(&MainLog, "Monitor %s:\n", monitor >= 0 ? m_Monitors[monitor].szDeviceString : "");
    LogPrintf(&MainLog, useDesktop != 0 ? "Setting desktop resolution: %ux%ux%s\n" : "Setting video mode: %ux%ux%s\n",
            static_cast<unsigned>(width), static_cast<unsigned>(height), GetFormatName(format));
    LogPrintf(&MainLog, "Supported texture formats for %s:\n", GetFormatName(format));
    LogTextureFormats(format, 0);
    LogPrintf(&MainLog, "Supported depth/stencil buffer formats for %s:\n", GetFormatName(format));
    LogDepthFormats(format);
    LogPrintf(&MainLog, "Supported render target texture formats for %s:\n", GetFormatName(format));
    LogTextureFormats(format, D3DUSAGE_RENDERTARGET);
    LogPrintf(&MainLog, "\n");
}

// Works from m_d3dCaps, so the caps must be filled in before the call. FollowMonitorSize calls it
// again after resetting the device, because a Direct3D reset puts sampler and render states back
// to their defaults.
void CScreensaverApp::SetTextureFiltering()
{
    CResourceManager* cache = CResourceManager::Instance();
    const DWORD filterCaps = m_d3dCaps.TextureFilterCaps;
    const bool allowAnisotropic = GetIntSetting(Setting::DisableAnisotropicFiltering) == 0;
    bool magFound = false, minFound = false;
    const DWORD magFilter = ChooseFilter(filterCaps, D3DPTFILTERCAPS_MAGFANISOTROPIC, D3DPTFILTERCAPS_MAGFLINEAR,
            D3DPTFILTERCAPS_MAGFPOINT, allowAnisotropic, magFound);
    const DWORD minFilter = ChooseFilter(filterCaps, D3DPTFILTERCAPS_MINFANISOTROPIC, D3DPTFILTERCAPS_MINFLINEAR,
            D3DPTFILTERCAPS_MINFPOINT, allowAnisotropic, minFound);
    // Magnification and minification are chosen separately, so one may be anisotropic and the
    // other linear. A filter that was not found leaves the sampler's state as it was.
    for (DWORD sampler = 0; sampler < 8; ++sampler) {
        if (magFound) cache->SetSamplerState(sampler, D3DSAMP_MAGFILTER, magFilter);
        if (minFound) cache->SetSamplerState(sampler, D3DSAMP_MINFILTER, minFilter);
    }

    if (m_d3dCaps.TextureCaps & D3DPTEXTURECAPS_MIPMAP) {
        DWORD mipFilter = 0;
        // A listed device id passes over linear even when the caps offer it: id 0x28 with both
        // bits set ends with point. If neither branch applies, mipFilter stays 0 and the samplers
        // are not touched.
        if ((filterCaps & D3DPTFILTERCAPS_MIPFLINEAR)
                && !HasBrokenMipFilter(m_Adapters[0].d3dAdapterIdentifier.DeviceId))
            mipFilter = D3DTEXF_LINEAR;
        else if (filterCaps & D3DPTFILTERCAPS_MIPFPOINT)
            mipFilter = D3DTEXF_POINT;
        if (mipFilter)
            for (DWORD sampler = 0; sampler < 8; ++sampler)
                cache->SetSamplerState(sampler, D3DSAMP_MIPFILTER, mipFilter);
    }

    // Normals are brought back to unit length after the transform, so scaled models keep their
    // proper lighting.
    cache->SetRenderState(D3DRS_NORMALIZENORMALS, TRUE);
    cache->SetRenderState(D3DRS_DITHERENABLE, FALSE);
    cache->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
    cache->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    cache->SetRenderState(D3DRS_LIGHTING, TRUE);
    cache->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
    // Ordinary transparency: a source alpha of 0.25 gives a quarter of the new colour and three
    // quarters of what is already there.
    cache->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    cache->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    cache->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    cache->SetRenderState(D3DRS_FOGENABLE, FALSE);
    cache->SetRenderState(D3DRS_CLIPPING, TRUE);
    // Has no effect while fog is off; it decides how distance is measured once something enables
    // fog.
    cache->SetRenderState(D3DRS_RANGEFOGENABLE, TRUE);
    // With GREATER and a reference of 0, fully transparent pixels are thrown away before they can
    // write colour or depth.
    cache->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    cache->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    cache->SetRenderState(D3DRS_ALPHAREF, 0);

    const unsigned mipLevels = static_cast<unsigned>(TuningValues().mipMapLevels.Get());
    SetMapMipLevels(mipLevels);
}

void CScreensaverApp::SetupFont()
{
    // Russian skips the shared file and loads its own font from the resources. Other languages
    // fall back to the resource when the shared file is absent or has no texture.
    std::shared_ptr<PackedFont> file = GetLanguage() == "ru" ? nullptr : SharedFontFile("newfont.fnt");
    if (file && file->GetTexture()) {
        m_Font = file;
    } else {
        m_Font = std::make_shared<PackedFont>();
        m_Font->LoadFromResource(GetLanguage() == "ru" ? "rusfont.fnt" : "newfont.fnt");
    }
    const int lineHeight = m_Font->GetLineHeight();
    // Scales a font line to 15 pixels on a 768-pixel-high screen. At a height of 1536, m_fScaleY
    // is 2, so a font with 30-pixel lines gets 2 * 15 / 30 = 1.0 before the width factor. A line
    // height of 0 gives 1.0 instead of a division by zero.
    float scale = lineHeight > 0 ? m_fScaleY * 15.0f / static_cast<float>(lineHeight) : 1.0f;
    scale *= TextScaleForWidth(
            m_d3dpp.BackBufferWidth, {m_fTextScale640, m_fTextScale800, m_fTextScale1024, m_fTextScale1280});
    m_fTextScale = scale;
    m_Text->SetDefaultColor(110.0f / 255.0f, 110.0f / 255.0f, 110.0f / 255.0f, 1.0f);
    // The text gets a bare pointer while m_Font holds the shared ownership, so replacing m_Font
    // must be followed by another SetFont.
    m_Text->SetFont(m_Font.get());
}
