// Grass drawn on the real device over our woodland, seen from the viewpoint low
// in the grass: green tufts where the grass stands, swaying between frames
// when the waves bend it, every fog mode's programs, the projected-shadow and
// fixed-function paths, the drawing distance, and a broken program that is
// remembered instead of being read and logged again every frame.
#include <gtest/gtest.h>

#include <LogCapture.h>
#include <PixelCompare.h>
#include <ScratchFolder.h>

#include <memory>
#include <string>
#include <vector>

#include "Scene/Material/Material.h"
#include "Graphics/ResourceManager.h"
#include "Graphics/TexMap/Map.h"
#include "Grass/GrassArea.h"
#include "Grass/GrassAreaDesc.h"
#include "Grass/GrassController.h"
#include "Scene/Camera.h"
#include "Scene/GeomObject.h"
#include "Scene/Scene.h"
#include "Utils/SafeRelease.h"
#include "WoodlandGrassFixture.h"

using TestSupport::LogCapture;

namespace {

// Draws grass on a real device and judges it by the pixels read back, the log lines and the shader
// constants left on the device. The fixture puts a camera low in the woodland and builds a
// controller with two kinds of tuft on one surface. A test then changes the controller's settings
// or the global clock, draws a frame over this magenta background, and works with a mask of the
// pixels that differ from it. Pixels and sub-area counts belong to the latest frame, so they have
// to be read before the next one is drawn.
const D3DCOLOR kBackground = D3DCOLOR_XRGB(255, 0, 255);

// Googletest builds a new fixture for each test, so fog, distance or sway set on the controller by
// one test do not reach the next.
class GrassDrawing : public WoodlandGrass {
protected:
    void SetUp() override
    {
        WoodlandGrass::SetUp();
        // A skip in the base class returns from the base SetUp alone. Without this check the lines
        // below would go on with a scene that may not be there.
        if (IsSkipped()) return;
        // The main camera where the fourth viewpoint stands, low in the grass, looking at its target.
        camera = scene->GetCamera("MainCamera01");
        Camera* viewpoint = scene->GetCamera("Camera04_01");
        Object* target = scene->GetObject("Camera_dummy04_01", Object::Any);
        ASSERT_NE(nullptr, camera);
        ASSERT_NE(nullptr, viewpoint);
        ASSERT_NE(nullptr, target);
        const D3DXVECTOR3 eye = *viewpoint->GetPosition();
        const D3DXVECTOR3 at = *target->GetPosition();
        // Position and target are set before the hierarchy update, and Activate comes last, so
        // that what it takes from the camera already reflects the move.
        camera->SetPosition(eye.x, eye.y, eye.z);
        camera->SetTargetPoint(at.x, at.y, at.z);
        scene->SetActiveCamera(camera);
        scene->GetRoot()->UpdateHierarchy();
        camera->Activate();

        controller.reset(new GrassController(scene.get(), CResourceManager::Instance()->GetDeviceCaps()));
        GeomObject* surface = scene->GetGeomObject("Grass_Surface01");
        ASSERT_NE(nullptr, surface);
        // The two pairs of the player's values at quality 2.
        const struct {
            const char* sample;
            float perCell;
            int minHeight;
            float scale;
        } pairs[] = {{"Grass_Sample01", 1.4f, 90, 1.1f}, {"Grass_Sample02", 1.4f, 40, 0.7f}};
        // Both pairs share the surface and its 35 x 35 cells, so each asks for 35 * 35 * 1.4 =
        // 1715 copies. They differ in how dense the picture must be, 90 against 40, and in size:
        // at full density the first pair's scales run from 1.1 * (1 - 0.2) = 0.88 to 1.1.
        for (const auto& pair : pairs) {
            GeomObject* sample = scene->GetGeomObject(pair.sample);
            ASSERT_NE(nullptr, sample);
            GrassArea* area = controller->AddGrass(GrassAreaDesc(sample, surface, "Grass_Surface01_01.jpg", 35, 35,
                    pair.perCell, 5, 5, pair.minHeight, pair.scale, 0.2f));
            // AddGrass returns null when generation fails. A fatal failure in SetUp keeps the test
            // body from running, so the tests can count on both areas.
            ASSERT_NE(nullptr, area);
            area->SetSoftGrass(true);
        }
        SetSwayStrength(0.06f);
        controller->SetWaveDirX(D3DXVECTOR4(0.05f, 0.11f, -0.07f, 0.23f));
        controller->SetWaveDirY(D3DXVECTOR4(0.03f, -0.09f, 0.13f, 0.19f));
        controller->SetWaveSpeed(D3DXVECTOR4(0.15f, 0.21f, 0.17f, 0.4f));
        controller->SetLightingWaveScale(D3DXVECTOR4(0.1f, 0.1f, 0.1f, 0.1f));
        controller->SetLightingScaleBias(D3DXVECTOR4(1.0f, 1.0f, 1.0f, 1.0f));
        controller->SetFog(Fog(D3DFOG_EXP));
    }
    void TearDown() override
    {
        // The controller was built on the scene, so it goes before the base class takes the scene
        // down.
        controller.reset();
        WoodlandGrass::TearDown();
    }

    // The three components keep fixed proportions: 0.06 gives 0.06, 0.048 and -0.012. A strength
    // of 0 clears all three, which the still-grass check relies on.
    void SetSwayStrength(float strength) { controller->SetWaveDistort(strength, strength * 0.8f, -strength * 0.2f); }

    // Density, start and end are filled in together, so one helper serves all modes: the
    // exponential ones use the density 0.0009, the linear one the range from 0 to 100.
    static FogParameters Fog(D3DFOGMODE mode)
    {
        return FogParameters {D3DCOLOR_XRGB(255, 255, 255), mode, false, 0.0009f, 0.0f, 100.0f};
    }

    // One frame of grass alone over the background; the pixels that are not background.
    std::vector<bool> Frame()
    {
        // The clear colour and the colour compared below must stay the same magenta, or the bare
        // background would count as grass.
        device.BeginFrame(kBackground);
        controller->Render();
        device.EndFrame();
        // The mask is stored row by row, so pixel (x, y) is at y * kWidth + x. The tests index it
        // that way.
        std::vector<bool> grass;
        for (UINT y = 0; y < kHeight; ++y)
            for (UINT x = 0; x < kWidth; ++x)
                grass.push_back(!TestSupport::Near(device.Pixel(x, y), TestSupport::Rgb {255, 0, 255}, 24));
        return grass;
    }

    static int Count(const std::vector<bool>& mask)
    {
        int n = 0;
        for (bool b : mask) n += b ? 1 : 0;
        return n;
    }

    // Sums counters that the areas keep from their latest render, so a frame has to be drawn
    // before the result means anything.
    int DrawnSubAreas() const
    {
        int drawn = 0;
        for (int i = 0; i < controller->GetAreaCount(); ++i) drawn += controller->GetArea(i)->GetRenderedSubAreaCount();
        return drawn;
    }

    // Borrowed from the scene, which holds the camera; nothing here deletes it.
    Camera* camera = nullptr;
    std::unique_ptr<GrassController> controller;
};

TEST_F(GrassDrawing, GreenTuftsCoverTheGroundInFrontOfTheCamera)
{
    LogCapture log;
    const std::vector<bool> grass = Frame();
    device.SaveFrame("GrassOverTheClearing.png");
    EXPECT_FALSE(log.Contains("Error")) << log.Messages();
    EXPECT_GT(DrawnSubAreas(), 0);
    // The camera stands in the grass looking over it: its clumps, with bare ground between them, cover a good part of
    // the lower half of the frame.
    int lower = 0;
    // Starts at the middle row, since y grows downwards. The sky and distant ground above would
    // dilute the share.
    for (UINT y = kHeight / 2; y < kHeight; ++y)
        for (UINT x = 0; x < kWidth; ++x) lower += grass[y * kWidth + x] ? 1 : 0;
    EXPECT_GT(lower, int(kWidth * kHeight / 2) * 15 / 100);
    // Green, not grey or brown: the mean colour of the grass pixels leans to green.
    long r = 0, g = 0, b = 0;
    int n = 0;
    for (UINT y = 0; y < kHeight; ++y)
        for (UINT x = 0; x < kWidth; ++x)
            if (grass[y * kWidth + x]) {
                const TestSupport::Rgb c = TestSupport::ToRgb(device.Pixel(x, y));
                r += c.r;
                g += c.g;
                b += c.b;
                ++n;
            }
    // Stops the test when no grass was found, as the means below divide by n.
    ASSERT_GT(n, 0);
    // The means are whole numbers on the 0 to 255 scale, so with a red mean of 60 the green mean
    // has to be at least 71.
    EXPECT_GT(g / n, r / n + 10);
    EXPECT_GT(g / n, b / n + 20);
    EXPECT_GT(g / n, 40) << "not black";
}

TEST_F(GrassDrawing, TheWindBendsTheTuftsBetweenFramesAndStillGrassKeepsItsShape)
{
    const std::vector<bool> first = Frame();
    device.SaveFrame("GrassInTheWind01.png");
    // The clock is set by hand, so the bend between the two frames comes from the chosen time and
    // not from how fast the machine draws.
    GetGlobalTimer()->SetTime(1.7f);
    const std::vector<bool> later = Frame();
    device.SaveFrame("GrassInTheWind02.png");
    int changed = 0;
    for (size_t i = 0; i < first.size(); ++i) changed += first[i] != later[i] ? 1 : 0;
    // At least about one pixel in a hundred has to switch between grass and background; a change
    // of tint alone does not count.
    EXPECT_GT(changed, int(kWidth * kHeight / 100)) << "the blades moved";

    SetSwayStrength(0.0f);
    GetGlobalTimer()->SetTime(3.0f);
    // The clock still advances between these two frames. The masks can be compared exactly because
    // they record where grass is and not its colour, which the lighting waves go on changing.
    const std::vector<bool> still = Frame();
    GetGlobalTimer()->SetTime(4.2f);
    const std::vector<bool> stillLater = Frame();
    EXPECT_EQ(still, stillLater) << "without distortion the waves only tint the grass";
}

TEST_F(GrassDrawing, EveryFogModeTakesItsOwnProgramsAndDraws)
{
    // There is no separate program for the mode without fog: it shares the linear pair, so the
    // first and last rows expect the same names.
    const struct {
        D3DFOGMODE mode;
        const char* plain;
        const char* projected;
    } cases[] = {
            {D3DFOG_NONE, "GrassFogLinear.vsh", "GrassProjShadowsFogLinear.vsh"},
            {D3DFOG_EXP, "GrassFogExp.vsh", "GrassProjShadowsFogExp.vsh"},
            {D3DFOG_EXP2, "GrassFogExp2.vsh", "GrassProjShadowsFogExp2.vsh"},
            {D3DFOG_LINEAR, "GrassFogLinear.vsh", "GrassProjShadowsFogLinear.vsh"},
    };
    // The test holds this texture and releases it at the end, after all areas have let go of it.
    IDirect3DTexture9* shadow = device.SolidTexture(D3DCOLOR_XRGB(40, 40, 40));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plain);
        // A new capture for each mode, so an error is reported under the mode that caused it.
        LogCapture log;
        controller->SetFog(Fog(c.mode));
        EXPECT_STREQ(c.plain, controller->GetVertexShaderName());
        EXPECT_STREQ(c.projected, controller->GetProjShadowsVertexShaderName());
        EXPECT_NE(nullptr, controller->GetVertexShader());
        EXPECT_NE(nullptr, controller->GetProjShadowsVertexShader());
        // Takes away the shadow texture left by the previous mode before the plain program is
        // measured.
        for (int i = 0; i < controller->GetAreaCount(); ++i) controller->GetArea(i)->SetProjectionTexture(nullptr);
        controller->SetUseProjectionShadows(false);
        // Serves as the yardstick for the two shadow paths below. They are held to half of the
        // count for the same fog mode, so no mode needs a threshold of its own.
        const int plain = Count(Frame());
        EXPECT_GT(plain, int(kWidth * kHeight / 8)) << "plain program";
        // The projected shadow in one pass and in two.
        for (int i = 0; i < controller->GetAreaCount(); ++i) controller->GetArea(i)->SetProjectionTexture(shadow);
        controller->SetUseProjectionShadows(true);
        controller->SetUseDoublePassRendering(false);
        EXPECT_GT(Count(Frame()), plain / 2) << "projected shadows, one pass";
        controller->SetUseDoublePassRendering(true);
        EXPECT_GT(Count(Frame()), plain / 2) << "projected shadows, two passes";
        controller->SetUseProjectionShadows(false);
        EXPECT_FALSE(log.Contains("Error")) << log.Messages();
    }
    // The areas are detached before the release, so none is left pointing at the texture.
    for (int i = 0; i < controller->GetAreaCount(); ++i) controller->GetArea(i)->SetProjectionTexture(nullptr);
    SafeRelease(shadow);
}

TEST_F(GrassDrawing, TheSurfacesLightMapShadesTheGrass)
{
    // The mask is taken once and used for both measurements, so the bright and the dark mean are
    // over the same pixels.
    const std::vector<bool> grass = Frame();
    // Reads whichever frame the device holds at the time of the call. The result is the mean of
    // red, green and blue added together, so it lies between 0 and 765, or is 0 when the mask is
    // empty.
    auto meanOfGrass = [&]() {
        long sum = 0;
        int n = 0;
        for (UINT y = 0; y < kHeight; ++y)
            for (UINT x = 0; x < kWidth; ++x)
                if (grass[y * kWidth + x]) {
                    const TestSupport::Rgb c = TestSupport::ToRgb(device.Pixel(x, y));
                    sum += c.r + c.g + c.b;
                    ++n;
                }
        return n ? sum / n : 0;
    };
    const long lit = meanOfGrass();
    // A light map that is dark everywhere darkens every tuft.
    Map* lightMap = controller->GetArea(0)->GetSurfaceMaterial()->GetMaterialEffect().GetLightMap();
    ASSERT_NE(nullptr, lightMap->GetCurrentTexture()) << "the surface carries its light map";
    IDirect3DBaseTexture9* own = lightMap->GetCurrentTexture();
    IDirect3DTexture9* dark = device.SolidTexture(D3DCOLOR_XRGB(32, 32, 32));
    lightMap->ClearTextures();
    lightMap->AddTexture(dark);
    // Drawn by hand and not through Frame, because the mask of the first frame is the one to keep.
    device.BeginFrame(kBackground);
    controller->Render();
    device.EndFrame();
    const long shaded = meanOfGrass();
    lightMap->ClearTextures();
    lightMap->AddTexture(own);
    SafeRelease(dark);
    // A level of 32 is about an eighth of white. Asking for less than half the brightness leaves
    // room for light that does not come from the map.
    EXPECT_LT(shaded * 2, lit);
}

TEST_F(GrassDrawing, TheFixedFunctionPathDrawsTheTuftsToo)
{
    const int programmed = Count(Frame());
    device.BeginFrame(kBackground);
    // Calls the areas directly, going round the controller, which would pick the shader programs
    // while they load.
    for (int i = 0; i < controller->GetAreaCount(); ++i) controller->GetArea(i)->DrawFixedFunction();
    device.EndFrame();
    device.SaveFrame("GrassFixedFunction.png");
    int drawn = 0;
    for (UINT y = 0; y < kHeight; ++y)
        for (UINT x = 0; x < kWidth; ++x)
            drawn += TestSupport::Near(device.Pixel(x, y), TestSupport::Rgb {255, 0, 255}, 24) ? 0 : 1;
    // Unbent and unfaded, but over the same ground.
    EXPECT_GT(drawn, programmed / 2);
}

TEST_F(GrassDrawing, TheProgramsConstantsFollowTheSettingsTheFogAndTheClock)
{
    // Gives the values expected in register 37: the fade starts at 15000 - 1000 = 14000 and its
    // factor is 1 / 1000 = 0.001.
    controller->SetMaxDrawDistance(15000.0f);
    controller->SetFog(FogParameters {D3DCOLOR_XRGB(255, 128, 0), D3DFOG_LINEAR, false, 0.5f, 10.0f, 110.0f});
    GetGlobalTimer()->SetTime(2.5f);
    // The constants reach the device during rendering, so a frame has to be drawn after the
    // settings change and before they are read.
    Frame();
    auto constant = [&](UINT reg) {
        D3DXVECTOR4 value;
        m_pDevice->GetVertexShaderConstantF(reg, value, 1);
        return value;
    };
    EXPECT_EQ(D3DXVECTOR4(0.0f, 0.5f, 1.0f, 2.0f), constant(0));
    EXPECT_FLOAT_EQ(2.5f, constant(1).x) << "the area's clock";
    EXPECT_FLOAT_EQ(-0.16161616f, constant(8).x);
    // Fog start, end, the reciprocal of the range, 1 / (110 - 10) = 0.01, and the density.
    EXPECT_EQ(D3DXVECTOR4(10.0f, 110.0f, 0.01f, 0.5f), constant(22));
    // The fog colour as fractions of 255: 255, 128 and 0 become 1, about 0.502 and 0.
    const D3DXVECTOR4 orange = constant(30);
    EXPECT_FLOAT_EQ(1.0f, orange.x);
    EXPECT_NEAR(128.0f / 255.0f, orange.y, 1e-6f);
    EXPECT_FLOAT_EQ(0.0f, orange.z);
    // The fade runs over the last 1000 units before the drawing distance.
    EXPECT_EQ(D3DXVECTOR4(14000.0f, 0.001f, 15000.0f, 15000.0f), constant(37));
    EXPECT_EQ(controller->GetArea(0)->GetCustomAmbient(), constant(38));
    const D3DXVECTOR4 eye = constant(32);
    EXPECT_EQ(*camera->GetPosition(), D3DXVECTOR3(eye.x, eye.y, eye.z));
}

TEST_F(GrassDrawing, NothingBeyondTheDrawingDistanceIsDrawn)
{
    controller->SetMaxDrawDistance(0.01f);
    EXPECT_EQ(0, Count(Frame()));
    EXPECT_EQ(0, DrawnSubAreas());
    // Raising the limit on the same controller brings the grass back, so the distance is applied
    // while drawing and not fixed when the areas are made.
    controller->SetMaxDrawDistance(15000.0f);
    EXPECT_GT(Count(Frame()), 0);
    EXPECT_GT(DrawnSubAreas(), 0);
}

TEST_F(GrassDrawing, ABrokenProgramIsLoggedOnceUntilTheFogModeOrATuningValueChanges)
{
    // A program that does not assemble, found before the embedded one.
    TestSupport::ScratchFolder folder("GrassPrograms");
    ASSERT_TRUE(folder.Write("GrassFogExp.vsh", "vs.1.1\nnot_an_instruction r0, v0\n"));
    Storage::CDiskStorage programs;
    programs.SetRoot(folder.Path().c_str());
    // Main storage gets the address of a local object, so the matching RemoveStorage below has to
    // run before this function ends.
    Storage::GetMainStorage()->AddStorage(&programs, true);
    const char* const failure = "Failed to assemble shader from file \"GrassFogExp.vsh\"";
    {
        LogCapture log;
        for (int frame = 0; frame < 3; ++frame)
            EXPECT_GT(Count(Frame()), 0) << "the fixed-function path draws meanwhile";
        // Three frames give one line: after the first failure the program is not tried again while
        // nothing changes.
        EXPECT_EQ(1, log.Count(failure)) << log.Messages();

        // A tuning edit tries the files again, once.
        controller->RetryShaders();
        Frame();
        Frame();
        EXPECT_EQ(2, log.Count(failure));

        // Another fog mode takes its own program; coming back tries again.
        controller->SetFog(Fog(D3DFOG_LINEAR));
        // The linear program is not in the scratch folder, so it loads normally and adds no
        // failure line.
        Frame();
        EXPECT_NE(nullptr, controller->GetVertexShader());
        controller->SetFog(Fog(D3DFOG_EXP));
        Frame();
        Frame();
        // One failure at the start, one after the retry and one after returning to this fog mode.
        // The second frame after each change adds nothing.
        EXPECT_EQ(3, log.Count(failure));
    }
    Storage::GetMainStorage()->RemoveStorage(&programs);
    LogCapture log;
    // A missing file is logged with a different message from one that fails to assemble, and the
    // caller gets null.
    EXPECT_EQ(nullptr, controller->LoadVertexShader("GrassFogMissing.vsh"));
    EXPECT_TRUE(log.Contains("Failed to open file with shader \"GrassFogMissing.vsh\"")) << log.Messages();
}

} // namespace
