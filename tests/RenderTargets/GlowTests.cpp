// The glow pass: a bright quad glows onto its surroundings, an occluder in
// front cuts the glow, glow objects out of view leave the frame unchanged,
// and the settings follow their tuning values.
#include <gtest/gtest.h>

#include <cstdlib>

#include "Graphics/BlurRender/RandomBlur.h"
#include "Scene/Glow/Glow.h"
#include "Scene/Glow/GlowGeometry.h"
#include "Scene/Material/Material.h"
#include "Graphics/ResourceManager.h"
#include "RealDevice.h"
#include "DrawingUtils/DXUtilFrustum.h"
#include "Utils/TuningControl/TuningControl.h"

using TestSupport::RealDeviceTest;

namespace {

// A flat square facing the camera, drawn in one colour with fixed function.
class QuadGeometry : public GlowGeometry {
public:
    // The edges come as left, bottom, right, top, so the bottom edge stands before the right one.
    // They are world units; the fixture's world and view matrices are identity, which makes z the
    // distance from the camera.
    QuadGeometry(float left, float bottom, float right, float top, float z, D3DCOLOR colour)
        : m_left(left), m_bottom(bottom), m_right(right), m_top(top), m_z(z), m_colour(colour)
    { }

    bool IsVisible() const override { return m_visible; }
    // The second argument is ignored. The flag is answered by IsVisible but not consulted by the
    // drawing methods, so a hidden quad still draws when asked.
    void SetVisible(bool visible, bool) override { m_visible = visible; }
    unsigned GetMeshCount() const override { return 1; }
    // Counts the draws made by the glow pass. The mesh index can be ignored because GetMeshCount
    // reports a single mesh.
    void RenderMesh(IDirect3DDevice9* device, unsigned) override
    {
        ++drawn;
        Draw(device);
    }
    // Records the two materials without applying them; the quad keeps its own vertex colour here
    // too. A test can then compare the pointers with the ones the glow reports.
    void RenderOccluderMesh(IDirect3DDevice9* device, unsigned, Material* plain, Material* alpha) override
    {
        ++drawnAsOccluder;
        plainMaterial = plain;
        alphaMaterial = alpha;
        Draw(device);
    }
    // Widens the caller's rectangle to take in the corners that land on screen. The results are
    // merged with the incoming values, so the caller must set those first, and a quad with no
    // corner on screen leaves them as they were. Coverage is not considered: the fixture's
    // occluder fills half the screen, but its corners all project outside and would add nothing.
    void GetScreenExtent(float& minX, float& minY, float& maxX, float& maxY) const override
    {
        D3DVIEWPORT9 viewport;
        CResourceManager::Instance()->GetDevice()->GetViewport(&viewport);
        for (float x : {m_left, m_right})
            for (float y : {m_bottom, m_top}) {
                D3DXVECTOR3 screen;
                DXUtil::ProjectToScreen(&screen, D3DXVECTOR3(x, y, m_z));
                // A corner outside is skipped whole, not clamped to the border. Corners exactly on
                // the viewport's edge still count, as the comparisons are strict.
                if (screen.z <= 0.0f || screen.x < 0.0f || screen.y < 0.0f || screen.x > float(viewport.Width)
                        || screen.y > float(viewport.Height))
                    continue;
                minX = std::min(minX, screen.x);
                minY = std::min(minY, screen.y);
                maxX = std::max(maxX, screen.x);
                maxY = std::max(maxY, screen.y);
            }
    }

    // Draws without touching the counters, so the fixture can put the quad into the plain scene
    // and the counts still show just the glow's own calls. States go through the resource manager,
    // while texture, vertex format and vertices go straight to the device.
    void Draw(IDirect3DDevice9* device) const
    {
        struct Vertex {
            float x, y, z;
            D3DCOLOR colour;
        };
        // The order is top left, top right, bottom left, bottom right, which a triangle strip
        // turns into two triangles sharing the diagonal. The struct must keep position before
        // colour to match the vertex format set below.
        const Vertex quad[4] = {{m_left, m_top, m_z, m_colour}, {m_right, m_top, m_z, m_colour},
                {m_left, m_bottom, m_z, m_colour}, {m_right, m_bottom, m_z, m_colour}};
        CResourceManager* cache = CResourceManager::Instance();
        // The vertices carry no normals, so with lighting on their colour would not come through
        // as given.
        cache->SetRenderState(D3DRS_LIGHTING, FALSE);
        // Stage 0 passes on the vertex colour and alpha alone. It is set at each draw because the
        // glow pass may have left other stage states between two quads.
        cache->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
        cache->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        cache->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
        cache->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        device->SetTexture(0, nullptr);
        device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
        // The vertices are read from this local array during the call, so no vertex buffer is
        // needed. The 2 counts triangles, not vertices.
        device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex));
    }

    int drawn = 0;
    int drawnAsOccluder = 0;
    // The occluder materials the last occluder draw was given.
    Material* plainMaterial = nullptr;
    // Borrowed pointers: the glow owns the materials, so they are good for comparing, and may
    // dangle once the glow replaces one or is gone.
    Material* alphaMaterial = nullptr;

private:
    float m_left, m_bottom, m_right, m_top, m_z;
    D3DCOLOR m_colour;
    bool m_visible = true;
};

// Sets up a camera at the origin looking along +z and a scene of two quads. A test usually makes a
// Glow, passes it to SetUpGlow, registers quads and calls DrawFrame, then reads pixels from the
// device. Each test gets a new fixture, so the quads' counters start at zero.
class GlowTest : public RealDeviceTest {
protected:
    void SetUp() override
    {
        RealDeviceTest::SetUp();
        // A skip in the base class ends just the base's SetUp, so this one has to leave by itself
        // before it uses the device.
        if (IsSkipped()) return;
        CResourceManager* cache = CResourceManager::Instance();
        D3DXMATRIX identity, projection;
        D3DXMatrixIdentity(&identity);
        // With a 90 degree angle and aspect 1, half the screen spans as many units as the depth.
        // The sun's edge at x = 3 and depth 10 lies 0.3 of the half width from the centre: 128 +
        // 0.3 * 128 = 166.4 on a 256 pixel screen.
        D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 2.0f, 1.0f, 1.0f, 100.0f);
        cache->SetTransform(D3DTS_WORLD, &identity);
        cache->SetTransform(D3DTS_VIEW, &identity);
        cache->SetTransform(D3DTS_PROJECTION, &projection);
        // Depth test and depth writes let the nearer quad win by depth, and culling is off so that
        // the strip's winding does not matter.
        cache->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
        cache->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
        cache->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    }

    // The sun spans x 89.6 to 166.4 and y 89.6 to 166.4 on screen; the
    // occluder covers the left half of the screen in front of it.
    QuadGeometry sun {-3.0f, -3.0f, 3.0f, 3.0f, 10.0f, D3DCOLOR_XRGB(255, 255, 255)};
    // Its grey is neither black nor white, so both an unchanged pixel and added glow can be told
    // apart on it.
    QuadGeometry occluder {-100.0f, -100.0f, 0.0f, 100.0f, 5.0f, D3DCOLOR_XRGB(64, 64, 64)};

    // An ASSERT that fails in here returns from this helper but not from the test, which then runs
    // on and reports further failures.
    void SetUpGlow(Glow& glow)
    {
        // The blur's offsets come from rand: the same ones for every glow, whatever ran before.
        std::srand(1);
        ASSERT_EQ(glow.Create(m_pDevice, 256, 256, 256), S_OK);
        glow.SetUseAdvancedSettings(true);
        glow.SetAdvancedBlur(0.03f, 3, 8);
        glow.SetNumAdds(1);
        // These margins widen the glow rectangle on each side by a tenth of the screen. The sun
        // covers 89.6 / 256 = 0.35 to 166.4 / 256 = 0.65, so its rectangle becomes 0.25 to 0.75.
        glow.SetViewportExtents(0.1f, 0.1f, 0.1f, 0.1f);
    }

    // Draws the scene first and the glow last, over the finished picture. A null glow gives the
    // bare scene for comparison.
    void DrawFrame(Glow* glow)
    {
        device.BeginFrame(D3DCOLOR_XRGB(0, 0, 0));
        sun.Draw(m_pDevice);
        occluder.Draw(m_pDevice);
        if (glow) glow->Render();
        device.EndFrame();
    }
};

// Runs the same scene with and without the registered occluder, so the glow over the occluder's
// half is shown to vanish because of the registration and not for want of glow there.
TEST_F(GlowTest, BrightQuadGlowsAndTheOccluderCutsTheGlow)
{
    for (bool occluded : {true, false}) {
        SCOPED_TRACE(occluded ? "occluder registered" : "no occluder");
        Glow glow;
        SetUpGlow(glow);
        glow.AddGlowObject(&sun);
        occluder.SetVisible(false, true); // hidden objects are drawn by the pass all the same
        if (occluded) glow.AddOccluder(&occluder);
        DrawFrame(&glow);
        device.SaveFrame(occluded ? "GlowOccluded.png" : "GlowUnoccluded.png");

        // Right of and above the visible half of the sun the glow lies over black.
        EXPECT_GT(device.Mean({170, 120, 176, 136}).r, 25);
        // This strip ends at y = 87, just above the sun's top edge at 89.6, and its x range lies
        // right of the occluder's edge at 128.
        EXPECT_GT(device.Mean({140, 83, 156, 87}).r, 25);
        EXPECT_TRUE(device.RegionNear({140, 100, 160, 150}, {255, 255, 255}, 2));
        // Far from the sun nothing changed.
        EXPECT_TRUE(device.RegionNear({200, 0, 256, 40}, {0, 0, 0}, 2));
        // This corner lies on the occluder, so unchanged means its grey and not the black
        // background.
        EXPECT_TRUE(device.RegionNear({0, 0, 40, 40}, {64, 64, 64}, 2));

        // Above and left of the sun's hidden half, on the occluder.
        const TestSupport::Rgb hiddenSide = device.Mean({92, 80, 108, 87});
        // The sun's left edge is at 89.6, so this patch starts more than five pixels outside it;
        // the patch above comes within three pixels of the top edge.
        const TestSupport::Rgb leftOfSun = device.Mean({76, 120, 84, 136});
        if (occluded) {
            EXPECT_TRUE(TestSupport::Near(hiddenSide, {64, 64, 64}, 4));
            EXPECT_TRUE(TestSupport::Near(leftOfSun, {64, 64, 64}, 4));
            // One mesh and one frame make one occluder draw. The second pass of the loop does not
            // check the count.
            EXPECT_EQ(occluder.drawnAsOccluder, 1);
        } else {
            EXPECT_GT(hiddenSide.r, 64 + 15);
            // Farther from the sun's edge: fainter, but twice the occluded case's tolerance.
            EXPECT_GT(leftOfSun.r, 64 + 8);
        }
        // Drawing a hidden occluder must not leave it visible, nor may the pass hide the sun.
        EXPECT_FALSE(occluder.IsVisible());
        EXPECT_TRUE(sun.IsVisible());
        occluder.SetVisible(true, true);
    }
}

// Compares a bare frame with one drawn with a glow whose object lies off screen; pixels and
// viewport size must match, without tolerance.
TEST_F(GlowTest, GlowObjectsOutOfViewLeaveTheFrameUnchanged)
{
    // At depth 10 the screen reaches x = 10, so a quad starting at x = 100 lies far off to the
    // right.
    QuadGeometry aside {100.0f, -3.0f, 106.0f, 3.0f, 10.0f, D3DCOLOR_XRGB(255, 255, 255)};
    Glow glow;
    SetUpGlow(glow);
    glow.AddGlowObject(&aside);
    glow.AddOccluder(&occluder);
    // Even with source drawing switched on, the off-screen quad's draw count must stay zero.
    glow.SetDrawSource(true);

    DrawFrame(nullptr);
    std::vector<D3DCOLOR> before;
    for (UINT y = 0; y < kHeight; y += 4)
        for (UINT x = 0; x < kWidth; x += 4) before.push_back(device.Pixel(x, y));

    D3DVIEWPORT9 viewport;
    m_pDevice->GetViewport(&viewport);
    DrawFrame(&glow);
    // The index i walks through the saved samples, so these loops must visit the pixels in the
    // same row order and steps as the ones that filled them.
    size_t i = 0, changed = 0;
    for (UINT y = 0; y < kHeight; y += 4)
        for (UINT x = 0; x < kWidth; x += 4) changed += device.Pixel(x, y) != before[i++];
    EXPECT_EQ(changed, 0u);
    EXPECT_EQ(aside.drawn, 0);
    D3DVIEWPORT9 after;
    m_pDevice->GetViewport(&after);
    EXPECT_EQ(after.Width, viewport.Width);
    EXPECT_EQ(after.Height, viewport.Height);
}

TEST_F(GlowTest, ProjectionIsPutBackAndAimedAtTheGlowRectangle)
{
    Glow glow;
    SetUpGlow(glow);
    glow.AddGlowObject(&sun);
    // Copied by value, because GetTransform returns a pointer; comparing through a kept pointer
    // could compare the matrix with itself.
    const D3DXMATRIX projection = *CResourceManager::Instance()->GetTransform(D3DTS_PROJECTION);
    DrawFrame(&glow);
    // A bitwise comparison: the matrix has to be put back exactly, not recomputed to something
    // close.
    EXPECT_EQ(0, memcmp(&projection, CResourceManager::Instance()->GetTransform(D3DTS_PROJECTION), sizeof(projection)));
    // The rectangle 0.25 .. 0.75 in both directions fills the target: a scale of 2.
    const D3DXMATRIX& m = glow.GetTextureSpaceMatrix();
    EXPECT_NEAR(m._11, 2.0f, 1e-3);
    EXPECT_NEAR(m._22, 2.0f, 1e-3);
    // The rectangle from 0.25 to 0.75 is centred on the screen, so the matrix needs no shift.
    EXPECT_NEAR(m._41, 0.0f, 1e-3);
    EXPECT_NEAR(m._42, 0.0f, 1e-3);
}

TEST_F(GlowTest, TargetRectangleFollowsTheOptimisationSwitch)
{
    struct Case {
        const char* name;
        bool optimise;
        bool withSun;
        float scale; // of the texture-space matrix: 1 / the rectangle's width
    };
    // The scale is one over the rectangle's width: the whole viewport gives 1, the viewport with
    // two margins 1 + 0.1 + 0.1 = 1.2 gives 0.833, and the sun's 0.5 gives 2. The three rectangles
    // are centred, hence the zero shift below.
    const Case cases[] = {
            {"optimisation off: the whole viewport", false, true, 1.0f},
            {"no glow objects: the viewport widened by the margins", true, false, 1.0f / 1.2f},
            {"the sun's rectangle with its margins", true, true, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Glow glow;
        SetUpGlow(glow);
        glow.SetUseTextureSpaceOptimization(c.optimise);
        if (c.withSun) glow.AddGlowObject(&sun);
        // The matrix is read after a frame, so the switch and the objects must be set before this
        // call.
        DrawFrame(&glow);
        EXPECT_NEAR(glow.GetTextureSpaceMatrix()._11, c.scale, 1e-3);
        EXPECT_NEAR(glow.GetTextureSpaceMatrix()._22, c.scale, 1e-3);
        EXPECT_NEAR(glow.GetTextureSpaceMatrix()._41, 0.0f, 1e-3);
    }
}

TEST_F(GlowTest, OccludersDrawWithTheGlowsOwnMaterials)
{
    Glow glow;
    SetUpGlow(glow);
    Material* plain = glow.GetOccluderMaterial();
    Material* alpha = glow.GetAlphaOccluderMaterial();
    // An ASSERT and not an EXPECT, since both pointers are dereferenced below.
    ASSERT_TRUE(plain && alpha);
    EXPECT_NE(plain, alpha);
    EXPECT_FALSE(plain->GetMaterialEffect().IsMapEnabled(Map::DiffuseAlpha));
    EXPECT_TRUE(alpha->GetMaterialEffect().IsMapEnabled(Map::DiffuseAlpha)) << "its alpha-tested effect is chosen";

    glow.AddGlowObject(&sun);
    glow.AddOccluder(&occluder);
    DrawFrame(&glow);
    EXPECT_EQ(plain, occluder.plainMaterial);
    EXPECT_EQ(alpha, occluder.alphaMaterial);

    Material* replacement = CreateDefaultMaterial();
    // From here on the pointer in plain is not used again, as its material has been replaced.
    glow.SetOccluderMaterial(replacement); // the glow owns it from here
    DrawFrame(&glow);
    EXPECT_EQ(replacement, occluder.plainMaterial);
    // Replacing the plain material must leave the alpha-tested one alone.
    EXPECT_EQ(alpha, occluder.alphaMaterial);
    // Null asks for a default material instead of leaving the glow without one.
    glow.SetOccluderMaterial(nullptr);
    EXPECT_NE(nullptr, glow.GetOccluderMaterial()) << "a default material again";
}

TEST_F(GlowTest, OccludersWithoutMeshesAreNotAdded)
{
    // A quad that reports no meshes but would still count a draw, so a glow that wrongly kept it
    // could be noticed.
    class Empty : public QuadGeometry {
    public:
        Empty() : QuadGeometry(0, 0, 1, 1, 5, 0) { }
        unsigned GetMeshCount() const override { return 0; }
    } empty;
    Glow glow;
    SetUpGlow(glow);
    glow.AddOccluder(&empty);
    glow.AddOccluder(&occluder);
    glow.RemoveOccluder(&occluder);
    // With the sun in view, a registered occluder is drawn once a frame, as the first test shows.
    // Zero counts here therefore mean that neither quad was in the list.
    glow.AddGlowObject(&sun);
    DrawFrame(&glow);
    EXPECT_EQ(occluder.drawnAsOccluder, 0);
    EXPECT_EQ(empty.drawnAsOccluder, 0);
}

// Follows a setting both ways it can reach the glow: values present before registration are taken
// over by it, later changes through Notify.
TEST_F(GlowTest, SettingsFollowTheirTuningValues)
{
    Glow glow;
    // Created without SetUpGlow, so the advanced settings and margins are not set by hand.
    ASSERT_EQ(glow.Create(m_pDevice, 128, 128, 128), S_OK);
    TuningControl tuning;
    // As a values file gives them; the glow starts none at numbers of its own.
    *tuning.GetValuePtr("Glow.TotalBlur") = 10.0f;
    *tuning.GetValuePtr("Glow.NumAdds") = 3.0f;
    glow.RegisterTuningValues(&tuning, "Glow");
    EXPECT_EQ(glow.GetTotalBlur(), 10);
    EXPECT_EQ(glow.GetNumAdds(), 3);
    // No value was given for this margin, so it reads zero.
    EXPECT_FLOAT_EQ(*tuning.GetValuePtr("Glow.ViewportExtents.Left"), 0.0f);
    EXPECT_TRUE(tuning.Exists("Glow.UseTextureSpaceOptimization"));

    *tuning.GetValuePtr("Glow.TotalBlur") = 25.7f;
    // Writing through the pointer is followed by a notification that hands the value on. The
    // fraction is cut off, not rounded: 25.7 becomes 25.
    tuning.Notify("Glow.TotalBlur");
    EXPECT_EQ(glow.GetTotalBlur(), 25);

    // Advanced settings with no taps: the blur gives the glow image back unblurred.
    *tuning.GetValuePtr("Glow.UseAdvancedSettings") = 1.0f;
    tuning.Notify("Glow.UseAdvancedSettings");
    *tuning.GetValuePtr("Glow.IterNum") = 4.0f;
    *tuning.GetValuePtr("Glow.Disp") = 2.0f;
    // The displacement is written before this notification and gets none of its own; the checks
    // below look at iterations and taps.
    tuning.Notify("Glow.IterNum");
    glow.AddGlowObject(&sun);
    DrawFrame(&glow);
    EXPECT_EQ(glow.GetBlur()->GetIterations(), 4);
    // No tap count was given to the tuning values, so it stays zero.
    EXPECT_EQ(glow.GetBlur()->GetTaps(), 0);
    EXPECT_NE(glow.GetBlurredTexture(), nullptr);
}

} // namespace
