/*
 * Prepares the desktop for the wallpaper, passes frames to the current renderer and puts the
 * user's picture, style and colour back. SaveDesktop must come before the Apply methods, since
 * MarkDesktopChanged writes the lasting record from the saved members just before the first
 * change. RestoreDesktop undoes the changes within the same run, while RecoverAbandonedDesktop
 * does so from a record left by an earlier one. Both compare the current picture and colour with
 * the wallpaper's own, so that a choice the user made meanwhile survives.
 */
#include "D3DApplication/DesktopRenderers/RenderToDesktop.h"

#include "D3DApplication/DesktopRenderers/BitBltRenderer.h"
#include "D3DApplication/DesktopRenderers/DesktopPlatform.h"
#include "D3DApplication/DesktopRenderers/OverlayRenderer.h"
#include "Utils/PlayerDataFiles.h"
#include "Utils/ProgramFolder.h"

namespace {

// The desktop picture style that stretches the picture over the screen.
const char kStretchStyle[] = "2";

} // namespace

// A null platform selects the process-wide one. The platform is not owned and must outlive this
// object.
RenderToDesktop::RenderToDesktop(IDesktopPlatform* pDesktop)
    : strBackgroundBmp(ProgramFolderPath(PlayerDataFiles::kDesktopPictureFile)),
      m_pDesktop(pDesktop ? pDesktop : &GetSystemDesktopPlatform())
{ }

RenderToDesktop::~RenderToDesktop()
{
    // The desktop is not put back here, so RestoreDesktop has to be called first. pRenderer is not
    // deleted because it refers to a renderer owned through another pointer.
    delete pOverlayRenderer;
    delete pBitBltRenderer;
}

HRESULT RenderToDesktop::SaveDesktop()
{
    const std::string picture = m_pDesktop->GetDesktopPicture();
    const COLORREF background = m_pDesktop->GetBackgroundColor();
    // Saved again while the wallpaper's own picture or key colour still shows
    // (a restore that did not take): the earlier record of the user's stays.
    const bool ownPicture = bDesktopSaved && picture == strBackgroundBmp;
    const bool ownColour = bDesktopSaved && bUseBackgroundColor && background == crColorKey;
    bDesktopSaved = false;
    // Picture and colour are judged separately: if only the wallpaper's picture still shows, the
    // colour is saved anew while the earlier picture and style stay.
    if (!ownColour) crSavedBackground = background;
    if (!ownPicture) {
        m_pDesktop->ReadWallpaperStyle(strSavedWallpaperStyle);
        strSavedWallpaper = picture;
    }
    bDesktopSaved = true;
    return S_OK;
}

HRESULT RenderToDesktop::RecoverAbandonedDesktop()
{
    SavedDesktopRecord record;
    if (!m_pDesktop->ReadSavedDesktop(record)) return S_FALSE;
    if (m_pDesktop->GetDesktopPicture() == strBackgroundBmp) {
        // The style goes first because setting the picture is what applies it.
        if (record.StyleKnown && !IsWallpaperStyleChanged()) m_pDesktop->WriteWallpaperStyle(record.Style);
        m_pDesktop->SetDesktopPicture(record.Picture);
    }
    // Compared with the constant because crColorKey is set only once ApplyColorKey has run, which
    // need not have happened in this run.
    if (m_pDesktop->GetBackgroundColor() == kDesktopColorKey) m_pDesktop->SetBackgroundColor(record.Background);
    // Deleted last, so a run that dies halfway through still leaves the record for another
    // attempt.
    m_pDesktop->DeleteSavedDesktop();
    return S_OK;
}

void RenderToDesktop::MarkDesktopChanged()
{
    // Written once per round of changes. A second write is not needed, as the first already holds
    // the state before any change; without SaveDesktop there is nothing to record.
    if (!bDesktopChanged && bDesktopSaved) {
        SavedDesktopRecord record;
        record.Picture = strSavedWallpaper;
        record.Style = strSavedWallpaperStyle;
        record.StyleKnown = !strSavedWallpaperStyle.empty();
        record.Background = crSavedBackground;
        m_pDesktop->WriteSavedDesktop(record);
    }
    bDesktopChanged = true;
}

HRESULT RenderToDesktop::ApplyDesktopWallpaper()
{
    // Must precede the writes below: if the process dies between them, the record is already
    // there.
    MarkDesktopChanged();
    m_pDesktop->WriteWallpaperStyle(kStretchStyle);
    m_pDesktop->SetDesktopPicture(strBackgroundBmp);
    m_pDesktop->RedrawAllWindows();
    return S_OK;
}

HRESULT RenderToDesktop::ApplyColorKey()
{
    if (!pRenderer || !bReady) return E_FAIL;
    crColorKey = kDesktopColorKey;
    HRESULT hr = pRenderer->SetColorKey(kDesktopColorKey);
    // The background is painted only once the renderer has accepted the key; otherwise the user
    // would be left with a bare key colour.
    if (hr == S_OK && bUseBackgroundColor) {
        MarkDesktopChanged();
        if (!m_pDesktop->SetBackgroundColor(kDesktopColorKey)) hr = E_FAIL;
    }
    return hr;
}

HRESULT RenderToDesktop::RestoreDesktop()
{
    if (!bDesktopSaved) return E_FAIL;
    // Kept until here: whatever follows, the desktop is this object's to put back now.
    if (bDesktopChanged) m_pDesktop->DeleteSavedDesktop();
    // The next change then writes a fresh record. bDesktopSaved stays true, which lets a later
    // SaveDesktop notice a restore that did not take.
    bDesktopChanged = false;
    // The style counts as the wallpaper's while it still reads "2"; any other value is left as it
    // is.
    const bool styleKept = !IsWallpaperStyleChanged();
    if (styleKept) m_pDesktop->WriteWallpaperStyle(strSavedWallpaperStyle);

    const std::string current = m_pDesktop->GetDesktopPicture();
    if (current == strBackgroundBmp) {
        m_pDesktop->SetDesktopPicture(strSavedWallpaper);
    } else if (styleKept) {
        // A picture the user chose meanwhile stays; setting it again applies the restored style.
        m_pDesktop->SetDesktopPicture(m_pDesktop->GetDesktopPicture());
    }

    // A colour that no longer matches the key was set by someone else and stays, which counts as
    // success.
    if (bUseBackgroundColor && m_pDesktop->GetBackgroundColor() == crColorKey)
        return m_pDesktop->SetBackgroundColor(crSavedBackground) ? S_OK : E_FAIL;
    return S_OK;
}

HRESULT RenderToDesktop::RenderFrame(const BYTE* pPixels)
{
    if (!pRenderer || !bReady) return E_FAIL;
    return pRenderer->RenderFrame(pPixels);
}

HRESULT RenderToDesktop::ReleaseRenderers()
{
    if (pOverlayRenderer) pOverlayRenderer->ReleaseObjects();
    if (pBitBltRenderer) pBitBltRenderer->Release();
    delete pOverlayRenderer;
    delete pBitBltRenderer;
    pOverlayRenderer = nullptr;
    pBitBltRenderer = nullptr;
    pRenderer = nullptr;
    bReady = false;
    return S_OK;
}

HRESULT RenderToDesktop::CreateOverlayRenderer(int width, int height)
{
    // Cleared first so that ApplyColorKey and RenderFrame refuse to work unless this attempt
    // succeeds.
    bReady = false;
    // A renderer made by an earlier call goes: nothing may point at it any more.
    if (pRenderer == pOverlayRenderer) pRenderer = nullptr;
    delete pOverlayRenderer;
    pOverlayRenderer = m_pDesktop->NewOverlayRenderer();
    const HRESULT hr = pOverlayRenderer->InitDirectDraw(width, height);
    if (FAILED(hr)) {
        delete pOverlayRenderer;
        pOverlayRenderer = nullptr;
    } else {
        pRenderer = pOverlayRenderer;
        bReady = true;
    }
    bUseBackgroundColor = true;
    return hr;
}

void RenderToDesktop::UseShaderMode()
{
    // Call this after creating a renderer: the mode is stored in the renderer, and a new one
    // starts with it off.
    if (pRenderer) pRenderer->SetMode(true);
}

bool RenderToDesktop::IsWallpaperStyleChanged()
{
    std::string style;
    m_pDesktop->ReadWallpaperStyle(style);
    // If the read leaves the string empty, the style counts as changed, so RestoreDesktop does not
    // write over it.
    return style != kStretchStyle;
}

bool RenderToDesktop::IsWallpaperReplaced()
{
    // An exact comparison: the same file spelled with other letter case counts as replaced.
    return m_pDesktop->GetDesktopPicture() != strBackgroundBmp;
}

bool RenderToDesktop::IsBackgroundColorChanged()
{
    return m_pDesktop->GetBackgroundColor() != crColorKey;
}
