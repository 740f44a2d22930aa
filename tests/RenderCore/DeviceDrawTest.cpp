// Drawing helpers on a real device: what reaches the screen, and what state
// they leave behind.
#include "RenderCoreDevice.h"

#include "DrawingUtils/DebugDrawTexture.h"
#include "Graphics/DXUtilDraw.h"
#include "Graphics/SimpleMesh.h"
#include "Utils/TuningControl/TuningControlClass.h"

#include <vector>

namespace {

// Every cached render, texture-stage and sampler state.
std::vector<DWORD> CachedStates(CResourceManager* rm)
{
    // The order is fixed: render states, then stages, then samplers. Two snapshots can therefore
    // be compared with == and differ as soon as one slot differs.
    std::vector<DWORD> states;
    // Walks the cache's slots and not Direct3D's list of states, so it takes in numbers such as 0
    // that name no render state.
    for (DWORD s = 0; s < CResourceManager::RenderStateCount; ++s)
        states.push_back(rm->GetRenderState(D3DRENDERSTATETYPE(s)));
    for (DWORD stage = 0; stage < 8; ++stage)
        for (DWORD t = 0; t < CResourceManager::StageStateCount; ++t)
            states.push_back(rm->GetTextureStageState(stage, D3DTEXTURESTAGESTATETYPE(t)));
    for (DWORD sampler = 0; sampler < 8; ++sampler)
        for (DWORD t = 0; t < CResourceManager::SamplerStateCount; ++t)
            states.push_back(rm->GetSamplerState(sampler, D3DSAMPLERSTATETYPE(t)));
    return states;
}

// A test draws between Begin and End and looks at pixels only afterwards, because End closes the
// scene before it reads the target back. Cached states are compared separately, through
// CachedStates.
class DeviceDrawTest : public RenderCoreDeviceTest {
protected:
    void Begin(D3DCOLOR background)
    {
        m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, background, 1.0f, 0);
        m_pDevice->BeginScene();
    }
    void End()
    {
        // The scene has to be closed before the read-back. Unbinding the texture drops the
        // device's own reference, so the test's SafeRelease is not left waiting on a binding.
        m_pDevice->EndScene();
        m_pDevice->SetTexture(0, nullptr);
        ReadBack();
    }
};

TEST_F(DeviceDrawTest, TexturedRectanglesBlendAsAskedAndLeaveNoStateBehind)
{
    IDirect3DTexture9* texture = SolidTexture(D3DCOLOR_ARGB(255, 200, 100, 40));
    ASSERT_NE(texture, nullptr);
    const RECT rect = {32, 32, 224, 224};
    const D3DCOLOR white = 0xFFFFFFFF;
    // The alpha is an argument of the draw, as the texture itself is opaque. The field inside is
    // the colour expected where the rectangle covers the blue background of 128.
    struct Case {
        const char* name;
        BYTE alpha;
        D3DBLEND src, dest;
        bool blend;
        Rgb inside;
    };
    // With alpha 128 about half of each side remains: red 200 gives 100, and blue gives 40 / 2 +
    // 128 / 2 = 84. Added, blue is 40 + 128 = 168. With blending off, alpha 0 has no effect and
    // the texture shows as it is. DESTCOLOR with SRCCOLOR gives 2 x source x target, so the target
    // stays at 128 only if the source has been faded to mid-grey, 0.5, at alpha 0.
    const Case cases[] = {
            {"opaque", 255, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, true, {200, 100, 40}},
            {"half alpha", 128, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, true, {100, 50, 20 + 64}},
            {"added", 255, D3DBLEND_SRCALPHA, D3DBLEND_ONE, true, {200, 100, 168}},
            {"no blending", 0, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, false, {200, 100, 40}},
            {"modulate 2x at alpha 0 changes nothing", 0, D3DBLEND_DESTCOLOR, D3DBLEND_SRCCOLOR, true, {0, 0, 128}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken anew for each case, before the draw, so a state left behind is blamed on the case
        // that left it.
        const std::vector<DWORD> before = CachedStates(rm);
        Begin(D3DCOLOR_XRGB(0, 0, 128));
        DXUtil::DrawTexturedRect(m_pDevice, rect, texture, c.alpha, c.src, c.dest, c.blend, white);
        End();
        EXPECT_TRUE(Near(Pixel(128, 128), c.inside, 10));
        EXPECT_TRUE(Near(Pixel(60, 200), c.inside, 10));
        // The rectangle spans 32 to 224 both ways, so these points lie 20 pixels left of it and 16
        // pixels below it.
        EXPECT_TRUE(Near(Pixel(12, 128), {0, 0, 128})) << "outside the rectangle";
        EXPECT_TRUE(Near(Pixel(128, 240), {0, 0, 128})) << "outside the rectangle";
        EXPECT_EQ(CachedStates(rm), before) << "every state it set went back";
        // 2 is neither TRUE nor FALSE, so a failed read cannot match. The device is asked as well
        // because an unchanged cache alone would not show that the device was put back too.
        DWORD blend = 2;
        m_pDevice->GetRenderState(D3DRS_ALPHABLENDENABLE, &blend);
        EXPECT_EQ(blend, rm->GetRenderState(D3DRS_ALPHABLENDENABLE));
    }
    SafeRelease(texture);
}

TEST_F(DeviceDrawTest, ADebugTextureDrawsWhereItsTuningValuesPlaceIt)
{
    IDirect3DTexture9* texture = SolidTexture(D3DCOLOR_ARGB(255, 220, 40, 40));
    ASSERT_NE(texture, nullptr);
    TuningControl tuning;

    // Off: nothing drawn and no placement values made.
    Begin(D3DCOLOR_XRGB(0, 0, 0));
    DebugDrawTexture(&tuning, texture, "Debug.Shadow");
    End();
    // This point lies inside the square the default placement would cover, so black here means
    // that nothing was drawn.
    EXPECT_TRUE(Near(Pixel(230, 100), {0, 0, 0}));
    EXPECT_FALSE(tuning.Exists("Debug.Shadow.X"));

    // Only Enable set: the defaults are created and a 300 x 300 square at (200, 10) drawn.
    *tuning.GetValuePtr("Debug.Shadow.Enable") = 1.0f;
    Begin(D3DCOLOR_XRGB(0, 0, 0));
    // The prefix ends in a dot here and has none in the other two calls. Both forms have to lead
    // to the same Debug.Shadow values.
    DebugDrawTexture(&tuning, texture, "Debug.Shadow.");
    End();
    const char* names[] = {"X", "Y", "Width", "Height", "Alpha"};
    const float defaults[] = {200, 10, 300, 300, 255};
    for (int i = 0; i < 5; ++i) {
        const std::string name = std::string("Debug.Shadow.") + names[i];
        // Asserted first, so the pointer on the next line is followed only for a value known to
        // exist.
        ASSERT_TRUE(tuning.Exists(name)) << name;
        EXPECT_EQ(*tuning.GetValuePtr(name), defaults[i]) << name;
    }
    EXPECT_TRUE(Near(Pixel(230, 100), {220, 40, 40}));
    // The default square runs from 200 to 500 across and from 10 to 310 down, so this point is
    // well inside it, while x = 190 and y = 5 fall just short of its left and top edges.
    EXPECT_TRUE(Near(Pixel(250, 250), {220, 40, 40}));
    EXPECT_TRUE(Near(Pixel(190, 100), {0, 0, 0})) << "left of X";
    EXPECT_TRUE(Near(Pixel(230, 5), {0, 0, 0})) << "above Y";

    // Placed and half faded by its values.
    *tuning.GetValuePtr("Debug.Shadow.X") = 20;
    *tuning.GetValuePtr("Debug.Shadow.Y") = 30;
    *tuning.GetValuePtr("Debug.Shadow.Width") = 100;
    *tuning.GetValuePtr("Debug.Shadow.Height") = 50;
    *tuning.GetValuePtr("Debug.Shadow.Alpha") = 128;
    Begin(D3DCOLOR_XRGB(0, 0, 0));
    DebugDrawTexture(&tuning, texture, "Debug.Shadow");
    End();
    // The rectangle now spans 20 to 120 across and 30 to 80 down, which makes (70, 55) its centre.
    // Alpha 128 over black halves the colour: 220 becomes 110 and 40 becomes 20. Row 90 is ten
    // pixels below the lower edge.
    EXPECT_TRUE(Near(Pixel(70, 55), {110, 20, 20}, 12));
    EXPECT_TRUE(Near(Pixel(70, 90), {0, 0, 0})) << "below the rectangle";
    SafeRelease(texture);
}

TEST_F(DeviceDrawTest, TheWallpaperQuadCoversTheTargetAndLeavesBlendingOn)
{
    IDirect3DTexture9* texture = SolidTexture(D3DCOLOR_ARGB(255, 30, 180, 90));
    ASSERT_NE(texture, nullptr);
    for (int frame = 0; frame < 2; ++frame) { // the second frame reuses the buffers
        // White differs from the texture in each channel, so any part of the target the quad
        // misses shows up.
        Begin(D3DCOLOR_XRGB(255, 255, 255));
        DXUtil::DrwaRect(m_pDevice, kWidth, kHeight, texture);
        End();
        EXPECT_TRUE(Near(Pixel(128, 128), {30, 180, 90}));
        EXPECT_TRUE(Near(Pixel(10, 128), {30, 180, 90}));
        EXPECT_TRUE(Near(Pixel(245, 128), {30, 180, 90}));
    }
    // Unlike DrawTexturedRect, this helper does not put its states back. The test fixes that as
    // its behaviour, so a caller has to expect blending on and culling off afterwards.
    EXPECT_EQ(rm->GetRenderState(D3DRS_ALPHABLENDENABLE), DWORD(TRUE));
    EXPECT_EQ(rm->GetRenderState(D3DRS_CULLMODE), DWORD(D3DCULL_NONE));
    // Put back what it left set, for the next test on this process's cache.
    rm->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    // The device holds a reference to whatever buffers are bound, so they are unbound here and not
    // carried into the next test.
    m_pDevice->SetStreamSource(0, nullptr, 0, 0);
    m_pDevice->SetIndices(nullptr);
    SafeRelease(texture);
}

TEST_F(DeviceDrawTest, SimpleMeshDrawsItsTrianglesAndLines)
{
    // With all three transforms at identity, vertex positions are clip coordinates: x and y run
    // from -1 to 1 over the whole target, with y pointing up.
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    rm->SetTransform(D3DTS_WORLD, &identity);
    rm->SetTransform(D3DTS_VIEW, &identity);
    rm->SetTransform(D3DTS_PROJECTION, &identity);
    rm->PushStates();
    // Lighting off and SELECTARG1 of the diffuse colour let the vertex colours through unchanged.
    // Without them the exact colours checked below would not hold.
    rm->SetRenderState(D3DRS_LIGHTING, FALSE);
    rm->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    rm->SetRenderState(D3DRS_ZENABLE, FALSE);
    rm->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    rm->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);

    SimpleTriangleMesh triangles;
    const D3DCOLOR green = D3DCOLOR_XRGB(40, 200, 60);
    // AddVertex returns the new vertex's index, which is what AddIndex takes. The corners are
    // upper left, lower right and lower left, so the triangle fills the half of the target below
    // the falling diagonal.
    const int a = triangles.AddVertex({-1.0f, 1.0f, 0.5f, green});
    const int b = triangles.AddVertex({1.0f, -1.0f, 0.5f, green});
    const int c = triangles.AddVertex({-1.0f, -1.0f, 0.5f, green});
    for (int i : {a, b, c}) triangles.AddIndex(DWORD(i));

    SimpleScreenLineMesh lines; // one horizontal line across the upper half
    // These positions are in pixels, not in the triangle's -1 to 1 range, and the line runs from
    // the left edge to x = 256.
    lines.AddVertex({0.0f, 40.5f, 0.0f, 1.0f, 0xFFFFFFFF});
    lines.AddVertex({256.0f, 40.5f, 0.0f, 1.0f, 0xFFFFFFFF});
    lines.AddIndex(0);
    lines.AddIndex(1);

    Begin(D3DCOLOR_XRGB(30, 60, 160));
    triangles.Render();
    lines.Render();
    End();
    // Popped only after the drawing is done, since both Render calls depend on the states set
    // since the push.
    rm->PopStates();
    m_pDevice->SetStreamSource(0, nullptr, 0, 0);
    m_pDevice->SetIndices(nullptr);

    // On a target of 256 pixels, (56, 200) is about (-0.56, -0.56) in clip space. Its sum is below
    // 0, which puts it under the diagonal. (200, 56) is the mirror point at (0.56, 0.56), above
    // it.
    EXPECT_TRUE(Near(Pixel(56, 200), {40, 200, 60})) << "inside the triangle";
    EXPECT_TRUE(Near(Pixel(200, 56), {30, 60, 160})) << "outside the triangle";
    EXPECT_TRUE(Near(Pixel(200, 40), {255, 255, 255})) << "on the line";
}

} // namespace
