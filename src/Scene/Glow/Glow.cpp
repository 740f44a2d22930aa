// Glow: set-up, the lists of glow objects and occluders, and the per-frame
// pass (occluder depth, glow objects, blur, additions over the frame).
#include "Scene/Glow/Glow.h"

#include "Graphics/BlurRender/RandomBlur.h"
#include "Scene/Glow/GlowGeometry.h"
#include "Graphics/PassMarker.h"
#include "Graphics/ResourceManager.h"
#include "Graphics/DXUtilDraw.h"
#include "Scene/Material/Material.h"

#include <algorithm>
#include <cfloat>

namespace {

// Draws every mesh of the object with its own visibility forced on, then puts
// the visibility back for it and its child geometry objects.
template <class DrawMesh> void DrawForcedVisible(GlowGeometry* object, DrawMesh drawMesh)
{
    const bool wasVisible = object->IsVisible();
    object->SetVisible(true, true);
    for (unsigned mesh = 0; mesh < object->GetMeshCount(); ++mesh) drawMesh(mesh);
    object->SetVisible(wasVisible, true);
}

} // namespace

namespace {

// Black, but with an opaque diffuse alpha: the lit vertex alpha is the
// material's, and the occluder pass alpha-tests it, so an alpha of 0 would
// leave no depth at all.
Material* MakeOccluderMaterial()
{
    Material* material = CreateDefaultMaterial();
    D3DMATERIAL9 colours = material->GetColors();
    colours.Diffuse.a = 1.0f;
    material->SetColors(colours);
    return material;
}

Material* MakeAlphaOccluderMaterial()
{
    Material* material = MakeOccluderMaterial();
    // Marked present (and the effect chosen again) so the alpha-tested technique is picked.
    material->SetMapEnabled(Map::DiffuseAlpha, true);
    return material;
}

} // namespace

// Both materials exist from construction on, so the occluder pass has them even before Create. The
// identity matrix stands until a Render aims the target.
Glow::Glow() : m_pOccluderMaterial(MakeOccluderMaterial()), m_pAlphaOccluderMaterial(MakeAlphaOccluderMaterial())
{
    D3DXMatrixIdentity(&m_textureSpaceMatrix);
}

// Glow objects and occluders are not deleted, because the lists only borrow them.
Glow::~Glow()
{
    delete m_pBlur;
    delete m_pOccluderMaterial;
    delete m_pAlphaOccluderMaterial;
}

void Glow::SetOccluderMaterial(Material* material)
{
    // Setting the current material again must stop here, or the delete below would free the
    // material about to be kept.
    if (material == m_pOccluderMaterial) return;
    delete m_pOccluderMaterial;
    m_pOccluderMaterial = material ? material : MakeOccluderMaterial();
}

// Clears the resources, lists and callbacks but leaves the settings, such as blur amounts, margins
// and add count, for the next Create.
void Glow::Release()
{
    m_bCreated = false;
    delete m_pBlur;
    m_pBlur = nullptr;
    // This pointer came from the blur's Render, so it is dropped together with the blur.
    m_pBlurredTexture = nullptr;
    m_target.Release();
    // The objects belong to the scene, which goes next.
    m_glowObjects.clear();
    m_occluders.clear();
    m_occluderPassCallbacks.clear();
    m_glowPassCallbacks.clear();
    // Fresh materials: the old ones chose their effects from this run's effect
    // manager, and the alpha map the alpha-tested one borrowed last is the scene's.
    delete m_pOccluderMaterial;
    delete m_pAlphaOccluderMaterial;
    m_pOccluderMaterial = MakeOccluderMaterial();
    m_pAlphaOccluderMaterial = MakeAlphaOccluderMaterial();
}

// The created flag is lowered first and raised only when both target and blur have succeeded, so a
// failed repeat call reads as not created.
HRESULT Glow::Create(IDirect3DDevice9* device, UINT width, UINT height, int blurSize)
{
    m_bCreated = false;
    const HRESULT hr = m_target.Create(device, true, width, height);
    if (FAILED(hr)) return hr;
    delete m_pBlur;
    // The blur is built on the target's texture, so the target has to be created first.
    m_pBlur = new CRandomBlur(device, m_target.GetTexture(), blurSize, blurSize);
    if (!m_pBlur->IsValid()) return E_FAIL;
    m_bCreated = true;
    return S_OK;
}

void Glow::AddGlowObject(GlowGeometry* object)
{
    // A null is stored as it is and skipped by the loops that use the list; an object added twice
    // is drawn twice.
    m_glowObjects.push_back(object);
}

void Glow::AddOccluder(GlowGeometry* object)
{
    // The mesh count is checked only at this moment, so an object that gains meshes later has to
    // be added again.
    if (object && object->GetMeshCount() > 0) m_occluders.push_back(object);
}

void Glow::RemoveOccluder(GlowGeometry* object)
{
    // Removes the first match only, so an object added twice stays in once. An unknown object
    // changes nothing.
    auto it = std::find(m_occluders.begin(), m_occluders.end(), object);
    if (it != m_occluders.end()) m_occluders.erase(it);
}

void Glow::AddOccluderPassCallback(const std::function<void()>& callback)
{
    // Callbacks run in the order added, after the listed occluders and under that pass's render
    // states. Only Release removes them.
    m_occluderPassCallbacks.push_back(callback);
}

void Glow::AddGlowPassCallback(const std::function<void()>& callback)
{
    m_glowPassCallbacks.push_back(callback);
}

void Glow::SetTotalBlur(float amount)
{
    // The fraction is cut off, so 2.9 becomes 2.
    m_nTotalBlur = int(amount);
}

void Glow::SetNumAdds(float adds)
{
    // Each add draws the whole blurred image over the frame once more, so a higher count brightens
    // the halo. Values below 1 draw no blurred image.
    m_nAdds = int(adds);
}

void Glow::SetUseAdvancedSettings(bool use)
{
    m_bUseAdvancedSettings = use;
}

// Only stores the values; Render passes them to the blur while the advanced settings are switched
// on, and uses the total blur otherwise.
void Glow::SetAdvancedBlur(float displacement, int iterations, int taps)
{
    m_fAdvancedDisplacement = displacement;
    m_nAdvancedIterations = iterations;
    m_nAdvancedTaps = taps;
}

// Margins are fractions of the viewport, not pixels: 0.05 on a viewport 800 wide adds 40 pixels on
// that side. They count only while the texture-space optimization is on, and leave the blur room
// to spread past the objects.
void Glow::SetViewportExtents(float left, float top, float right, float bottom)
{
    m_extentMargins[0] = left;
    m_extentMargins[1] = top;
    m_extentMargins[2] = right;
    m_extentMargins[3] = bottom;
}

void Glow::SetUseTextureSpaceOptimization(bool use)
{
    m_bUseTextureSpaceOptimization = use;
}

bool Glow::ComputeTargetRectangle(const D3DVIEWPORT9& viewport, float& l, float& t, float& r, float& b) const
{
    const float w = float(viewport.Width), h = float(viewport.Height);
    float minX = 0.0f, minY = 0.0f, maxX = w, maxY = h;
    // With no glow objects listed the whole viewport is kept, so glow callbacks can still draw.
    if (m_bUseTextureSpaceOptimization && !m_glowObjects.empty()) {
        // GetScreenExtent only lowers minima and raises maxima, so the rectangle starts inside
        // out. If no object reports an extent, the minimum stays above the maximum and the check
        // below catches it.
        minX = minY = FLT_MAX;
        maxX = maxY = FLT_MIN;
        for (GlowGeometry* object : m_glowObjects)
            if (object) object->GetScreenExtent(minX, minY, maxX, maxY);
        // Every glow object out of view: nothing to glow, and the start values
        // would make a rectangle far beyond any integer.
        if (maxX < minX || maxY < minY) return false;
    }
    // On a viewport 800 wide, pixels 200 to 600 become 0.25 to 0.75; margins of 0.05 then widen
    // that to 0.2 to 0.8. The result is not clamped, so it may reach past the screen.
    l = minX / w;
    r = maxX / w;
    t = minY / h;
    b = maxY / h;
    if (m_bUseTextureSpaceOptimization) {
        l -= m_extentMargins[0];
        t -= m_extentMargins[1];
        r += m_extentMargins[2];
        b += m_extentMargins[3];
    }
    // An empty rectangle is refused because Render divides by its width and height.
    return r > l && b > t;
}

void Glow::DrawObjects()
{
    CResourceManager* cache = CResourceManager::Instance();
    IDirect3DDevice9* device = cache->GetDevice();
    cache->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    // Zero times source plus one times destination leaves the colour as it was, in line with the
    // colour writes switched off below.
    cache->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
    cache->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    cache->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    // The test itself, not left to whatever drew last: texels at or below the
    // material's reference keep the foliage's holes open.
    cache->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    cache->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
    // Without culling, back faces also write depth, so single-sided meshes block the glow from
    // either side.
    cache->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    for (GlowGeometry* occluder : m_occluders) {
        if (!occluder) continue;
        DrawForcedVisible(occluder, [&](unsigned mesh) {
            occluder->RenderOccluderMesh(device, mesh, m_pOccluderMaterial, m_pAlphaOccluderMaterial);
        });
    }
    for (const auto& callback : m_occluderPassCallbacks) callback();
}

// Must follow DrawObjects, whose depth cuts the glow. The alpha function and cull mode are not set
// here and carry over from that pass unless a draw or callback changed them.
void Glow::DrawGlowObjects(IDirect3DDevice9* device)
{
    CResourceManager* cache = CResourceManager::Instance();
    cache->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    cache->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    cache->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    cache->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    // Turns colour writes back on after the depth-only pass. Alpha stays masked out.
    cache->SetRenderState(
            D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_GREEN | D3DCOLORWRITEENABLE_BLUE);
    for (GlowGeometry* object : m_glowObjects) {
        if (!object) continue;
        DrawForcedVisible(object, [&](unsigned mesh) { object->RenderMesh(device, mesh); });
    }
    for (const auto& callback : m_glowPassCallbacks) callback();
}

void Glow::Render()
{
    const CPassMarker glow(L"glow");
    CResourceManager* cache = CResourceManager::Instance();
    IDirect3DDevice9* device = cache->GetDevice();
    D3DVIEWPORT9 viewport = {};
    device->GetViewport(&viewport);

    float l = 0.0f, t = 0.0f, r = 1.0f, b = 1.0f;
    // When this returns false the whole pass is skipped, and the previous matrix and drawn
    // rectangle stay in place.
    const bool inView = ComputeTargetRectangle(viewport, l, t, r, b);
    if (inView && m_target.IsCreated() && SUCCEEDED(m_target.Begin(false))) {
        // Taken as a copy, because the aimed matrix replaces the cached projection and the
        // original has to be put back afterwards.
        const D3DXMATRIX projection = *cache->GetTransform(D3DTS_PROJECTION);
        D3DXMATRIX scaling, translation, aimed;
        // Stretches the rectangle over the whole target. With l = 0.5 and r = 1 it spans 0 to 1 in
        // clip space; the translation of -0.5 centres it and the scale of 2 widens it to -1 to 1.
        // The y translation has the opposite sign because screen y runs downwards.
        D3DXMatrixScaling(&scaling, 1.0f / (r - l), 1.0f / (b - t), 1.0f);
        D3DXMatrixTranslation(&translation, 1.0f - l - r, b + t - 1.0f, 0.0f);
        // Translation comes before scaling, since the rectangle has to be centred before it is
        // stretched about the origin.
        D3DXMatrixMultiply(&aimed, &projection, &translation);
        D3DXMatrixMultiply(&aimed, &aimed, &scaling);
        cache->SetTransform(D3DTS_PROJECTION, &aimed);
        D3DXMatrixMultiply(&m_textureSpaceMatrix, &translation, &scaling);
        m_drawnRectangle[0] = l;
        m_drawnRectangle[1] = t;
        m_drawnRectangle[2] = r;
        m_drawnRectangle[3] = b;

        // Paired with PopStates at the end of this block, so the blending, culling and
        // colour-write changes do not reach later drawing.
        cache->PushStates();
        CPassMarker occluders(L"glow occluders");
        CResourceManager::Instance()->ApplyStates();
        // Depth starts at the far plane and colour at black, which adds nothing where no glow
        // object is drawn.
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        DrawObjects();
        DrawGlowObjects(device);
        m_target.End();
        // The scene's own projection returns before the blur and anything drawn later.
        cache->SetTransform(D3DTS_PROJECTION, &projection);
        // Ended by hand so that the blur's marker follows this one instead of nesting inside it.
        occluders.End();
        const CPassMarker blur(L"glow blur");

        if (m_pBlur) {
            if (m_bUseAdvancedSettings)
                m_pBlur->SetAdvanced(m_nAdvancedIterations, m_nAdvancedTaps, m_fAdvancedDisplacement);
            else
                m_pBlur->SetTotalBlur(m_nTotalBlur);
            m_pBlur->SetSourceTexture(m_target.GetTexture());
            m_pBlurredTexture = m_pBlur->Render();
        }

        cache->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        cache->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
        cache->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
        const float w = float(viewport.Width), h = float(viewport.Height);
        // The target holds only the aimed rectangle, so it is drawn back over those same pixels.
        // With w = 800, l = 0.25 and a viewport X of 100, the left edge is 300.
        const RECT destination = {LONG(w * l + float(viewport.X)), LONG(h * t + float(viewport.Y)),
                LONG(w * r + float(viewport.X)), LONG(h * b + float(viewport.Y))};
        const D3DCOLOR white = D3DCOLOR_ARGB(255, 255, 255, 255);
        if (m_bDrawSource)
            DXUtil::DrawTexturedRect(
                    device, destination, m_target.GetTexture(), 255, D3DBLEND_SRCALPHA, D3DBLEND_ONE, true, white);
        // Without a blurred image (a failed blur) there is nothing to add.
        if (m_pBlurredTexture)
            for (int i = 0; i < m_nAdds; ++i)
                DXUtil::DrawTexturedRect(
                        device, destination, m_pBlurredTexture, 255, D3DBLEND_SRCALPHA, D3DBLEND_ONE, true, white);
        cache->PopStates();
    }
    // Runs even when nothing was drawn. Binding a render target in Direct3D 9 resets the viewport,
    // so the caller's is set again.
    device->SetViewport(&viewport);
}
