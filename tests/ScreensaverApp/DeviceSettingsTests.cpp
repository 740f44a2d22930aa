// What the settings choose for the device: the video mode of an adapter (its
// own settings before the plain ones, the desktop's mode when asked for or in
// wallpaper mode), texture filtering by the device's caps, and the shell font.
#include "DeadlineClockStandIn.h"
#include "FakeDirect3D9.h"
#include "Graphics/FontFiles.h"
#include "Graphics/ResourceManager.h"
#include "Utils/StartDeadline.h"
#include "LogCapture.h"
#include "ScreensaverTestApp.h"
#include "ScreensaverAppTestAccess.h"
#include "D3DApplicationTestAccess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// A test application over a fake Direct3D with one adapter of three modes whose desktop runs at 1024x768.
class VideoModeTest : public ::testing::Test {
protected:
    // Only the caps come from the machine's real Direct3D; the modes and the desktop are made up,
    // so the expected sizes hold on any display. Each ASSERT leaves SetUp at once, and gtest still
    // calls TearDown afterwards, which is why TearDown checks both pointers for null.
    void SetUp() override
    {
        pRealD3D = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(pRealD3D, nullptr);
        FakeAdapter adapter;
        std::snprintf(adapter.identifier.DeviceName, sizeof(adapter.identifier.DeviceName), "\\\\.\\DISPLAY1");
        ASSERT_EQ(pRealD3D->GetDeviceCaps(0, D3DDEVTYPE_HAL, &adapter.caps), D3D_OK);
        adapter.modes = {FakeDirect3D9::Mode(640, 480, D3DFMT_X8R8G8B8), FakeDirect3D9::Mode(800, 600, D3DFMT_X8R8G8B8),
                FakeDirect3D9::Mode(1024, 768, D3DFMT_X8R8G8B8)};
        adapter.current = FakeDirect3D9::Mode(1024, 768, D3DFMT_X8R8G8B8);
        fake.adapters.push_back(adapter);
        app = std::make_unique<CScreensaverTestApp>();
        // The application works on the fixture's own fake, so BuildDeviceList has to come after
        // this line to list the one made-up adapter.
        CD3DApplicationTestAccess::D3D(*app) = &fake;
        ASSERT_EQ(CD3DApplicationTestAccess::BuildDeviceList(*app), S_OK);
    }
    void TearDown() override
    {
        // The fake is a member of the fixture, not something the application owns, so the pointer
        // is taken back before the application is destroyed.
        if (app) CD3DApplicationTestAccess::D3D(*app) = nullptr;
        app.reset();
        if (pRealD3D) pRealD3D->Release();
    }

    // Reads the choice back through the first adapter's first device, whose dwCurrentMode is an
    // index into its mode list. It needs the list that SetUp built. The refresh rate is filled
    // with 0 because no test compares it.
    D3DDISPLAYMODE ChosenMode() const
    {
        const D3DDeviceInfo& device = CD3DApplicationTestAccess::Adapters(*app)[0].devices[0];
        const D3DModeInfo& mode = device.modes[device.dwCurrentMode];
        return {mode.Width, mode.Height, 0, mode.Format};
    }

    FakeDirect3D9 fake;
    IDirect3D9* pRealD3D = nullptr;
    std::unique_ptr<CScreensaverTestApp> app;
};

TEST_F(VideoModeTest, TheAdaptersOwnSettingsComeFirstAndTheDesktopWinsWhenAskedFor)
{
    struct Setting {
        const char* name;
        int value;
    };
    // The third row sets no ModeFormat0: the adapter's own 800x600 has to win over the plain
    // 640x480 while only the plain format is there. Both desktop switches are tried against a
    // complete 640x480 setting, so 1024x768 can't come from a missing value.
    const struct {
        const char* what;
        std::vector<Setting> settings;
        bool wallpaper;
        UINT width, height;
    } cases[] = {
            {"the adapter's own mode", {{"ModeWidth0", 800}, {"ModeHeight0", 600}, {"ModeFormat0", D3DFMT_X8R8G8B8}},
                    false, 800, 600},
            {"the plain mode", {{"ModeWidth", 640}, {"ModeHeight", 480}, {"ModeFormat", D3DFMT_X8R8G8B8}}, false, 640,
                    480},
            {"the adapter's own before the plain",
                    {{"ModeWidth", 640}, {"ModeHeight", 480}, {"ModeFormat", D3DFMT_X8R8G8B8}, {"ModeWidth0", 800},
                            {"ModeHeight0", 600}},
                    false, 800, 600},
            {"the adapter's desktop switch",
                    {{"ModeWidth0", 640}, {"ModeHeight0", 480}, {"ModeFormat0", D3DFMT_X8R8G8B8},
                            {"UseDesktopRes0", 1}},
                    false, 1024, 768},
            {"the plain desktop switch",
                    {{"ModeWidth", 640}, {"ModeHeight", 480}, {"ModeFormat", D3DFMT_X8R8G8B8}, {"UseDesktopRes", 1}},
                    false, 1024, 768},
            {"wallpaper mode", {{"ModeWidth", 640}, {"ModeHeight", 480}, {"ModeFormat", D3DFMT_X8R8G8B8}}, true, 1024,
                    768},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows share one application, so each starts from empty settings. Otherwise ModeWidth0
        // = 800 and ModeHeight0 = 600 from the first row would still beat the plain 640x480 of the
        // second.
        CScreensaverAppTestAccess::Settings(*app).DeleteAll();
        for (const Setting& s : c.settings)
            CScreensaverAppTestAccess::Settings(*app).Get(s.name) = CSettingsValue(s.value);
        CD3DApplicationTestAccess::WallpaperMode(*app) = c.wallpaper;
        app->SelectVideoMode(0);
        const D3DDISPLAYMODE chosen = ChosenMode();
        EXPECT_EQ(chosen.Width, c.width);
        EXPECT_EQ(chosen.Height, c.height);
        EXPECT_EQ(chosen.Format, D3DFMT_X8R8G8B8);
    }
}

TEST_F(VideoModeTest, TheQualityStepRunsAWallpaperOrAWindowedTuningInAWindow)
{
    // The tuning values have to be loaded first: the loop writes "Windowed" through the pointer
    // that GetValue returns.
    CScreensaverAppTestAccess::TuningControl(*app).LoadFromResource();
    const struct {
        bool wallpaper;
        float windowedTuning;
        bool windowed;
    } cases[] = {{false, 0.0f, false}, {false, 1.0f, true}, {true, 0.0f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.wallpaper ? "wallpaper" : "screensaver") + ", \"Windowed\" "
                + std::to_string(c.windowedTuning));
        CD3DApplicationTestAccess::WallpaperMode(*app) = c.wallpaper;
        *CScreensaverAppTestAccess::TuningControl(*app).GetValue("Windowed", 0.0f) = c.windowedTuning;
        // A new capture for each row, so a line logged for an earlier row can't satisfy or spoil
        // the checks of this one.
        const TestSupport::LogCapture log;
        EXPECT_EQ(app->SetGraphicsQuality(), S_OK);
        EXPECT_EQ(CD3DApplicationTestAccess::Windowed(*app), c.windowed);
        // Both the tuning value and wallpaper mode lead to a window, but the line is expected for
        // the wallpaper alone: the row with "Windowed" at 1 ends windowed without it.
        EXPECT_EQ(log.Contains("Switching to windowed mode"), c.wallpaper);
        EXPECT_TRUE(log.Contains("Setting ")) << "the video mode of the adapter in use is chosen";
        if (c.wallpaper) {
            EXPECT_EQ(ChosenMode().Width, 1024u) << "a wallpaper covers the desktop";
        }
    }
}

// Runs the tests on an application that has a device, with the tuning values loaded from the
// resource on top of what the base fixture prepares.
class DeviceSettings : public AppWithDevice {
protected:
    void SetUp() override
    {
        AppWithDevice::SetUp();
        // A failed ASSERT in the base's SetUp returns from that function only. Without this check
        // the next line would go on with an application that may not have been made.
        if (HasFatalFailure()) return;
        CScreensaverAppTestAccess::TuningControl(*app).LoadFromResource();
    }
};

TEST_F(DeviceSettings, FilteringFollowsTheCapsTheSwitchAndTheAdaptersWithABrokenMipFilter)
{
    const DWORD all = D3DPTFILTERCAPS_MINFANISOTROPIC | D3DPTFILTERCAPS_MAGFANISOTROPIC | D3DPTFILTERCAPS_MINFLINEAR
            | D3DPTFILTERCAPS_MAGFLINEAR | D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MAGFPOINT
            | D3DPTFILTERCAPS_MIPFLINEAR | D3DPTFILTERCAPS_MIPFPOINT;
    const DWORD pointOnly = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MIPFPOINT;
    // The first and third rows differ in the device id alone: with the same caps, 0x28 must get
    // the point mip filter in spite of the linear one on offer, and keep anisotropic filtering for
    // the other two. The last row shows that an enabled anisotropic setting can't bring in a
    // filter the caps don't have.
    const struct {
        const char* what;
        DWORD caps;
        DWORD deviceId;
        int disableAnisotropic;
        DWORD minMag, mip;
    } cases[] = {
            {"everything offered", all, 0x1234, 0, D3DTEXF_ANISOTROPIC, D3DTEXF_LINEAR},
            {"anisotropic filtering switched off", all, 0x1234, 1, D3DTEXF_LINEAR, D3DTEXF_LINEAR},
            {"an adapter whose linear mip filter is broken", all, 0x28, 0, D3DTEXF_ANISOTROPIC, D3DTEXF_POINT},
            {"point filters only", pointOnly, 0x1234, 0, D3DTEXF_POINT, D3DTEXF_POINT},
    };
    CResourceManager* cache = CResourceManager::Instance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The caps and the adapter's id are overwritten in place, so the result doesn't hang on
        // the graphics card of the machine. Every row sets all of them, as the application is
        // shared between the rows.
        CD3DApplicationTestAccess::DeviceCaps(*app).TextureFilterCaps = c.caps;
        CD3DApplicationTestAccess::DeviceCaps(*app).TextureCaps = D3DPTEXTURECAPS_MIPMAP;
        CD3DApplicationTestAccess::Adapters(*app)[0].d3dAdapterIdentifier.DeviceId = c.deviceId;
        CScreensaverAppTestAccess::Settings(*app).Get("DisableAnisotropicFiltering")
                = CSettingsValue(c.disableAnisotropic);
        app->SetTextureFiltering();
        // The states are read back from the resource manager's cache. A second sampler is looked
        // at because filters set on sampler 0 alone would otherwise pass.
        for (DWORD sampler : {0u, 7u}) {
            EXPECT_EQ(cache->GetSamplerState(sampler, D3DSAMP_MINFILTER), c.minMag) << "sampler " << sampler;
            EXPECT_EQ(cache->GetSamplerState(sampler, D3DSAMP_MAGFILTER), c.minMag) << "sampler " << sampler;
            EXPECT_EQ(cache->GetSamplerState(sampler, D3DSAMP_MIPFILTER), c.mip) << "sampler " << sampler;
        }
    }
}

// What tells fonts apart: every glyph's size and advance.
std::vector<float> Metrics(const PackedFont& font)
{
    // Three floats for each glyph in glyph order, so fonts with different glyph counts already
    // differ in length. The values are compared exactly, which works because the same font data
    // gives the same numbers on each load.
    std::vector<float> metrics;
    for (const PackedFont::Glyph& glyph : font.GetGlyphs())
        metrics.insert(metrics.end(), {glyph.width, glyph.height, glyph.advance});
    return metrics;
}

// EXPECT and not ASSERT: gtest's ASSERT macros return without a value, which a function that
// returns a vector can't do.
std::vector<float> MetricsOfResource(const char* name)
{
    PackedFont font;
    EXPECT_TRUE(font.LoadFromResource(name)) << name;
    return Metrics(font);
}

// Copies a resource of this test program itself (the null module). A step that fails leads to an
// empty vector and not to a read through null.
std::vector<char> ResourceBytes(const char* name)
{
    HRSRC resource = FindResourceA(nullptr, name, MAKEINTRESOURCEA(10));
    HGLOBAL loaded = resource ? LoadResource(nullptr, resource) : nullptr;
    const char* bytes = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr;
    return bytes ? std::vector<char>(bytes, bytes + SizeofResource(nullptr, resource)) : std::vector<char>();
}

TEST_F(DeviceSettings, TheFontIsRussianForRussianElseTheCurrentFoldersElseTheProgramsAndScaledToTheWidth)
{
    const std::vector<float> western = MetricsOfResource("NEWFONT.FNT");
    const std::vector<float> russian = MetricsOfResource("RUSFONT.FNT");
    // Every later check names a font by its metrics alone, so equal metrics would make them
    // meaningless.
    ASSERT_TRUE(western != russian) << "the two fonts must be told apart";
    // A file left in the current folder by a broken-off run would be taken before the program's
    // own font and spoil the first check.
    std::remove("newfont.fnt");

    CD3DApplicationTestAccess::ScaleY(*app) = 1.0f;
    // At a width of 800 the scale is 15 divided by the line height, times the factor for 800. With
    // a line height of 20 and a factor of 1.35 that is 0.75 * 1.35 = 1.0125. At 1920, further
    // down, the factor drops out and 0.75 would remain.
    CD3DApplicationTestAccess::PresentParameters(*app).BackBufferWidth = 800;
    app->SetupFont();
    EXPECT_TRUE(Metrics(CScreensaverAppTestAccess::Font(*app)) == western) << "the western font";
    ASSERT_GT(CScreensaverAppTestAccess::Font(*app).GetLineHeight(), 0);
    EXPECT_FLOAT_EQ(CScreensaverAppTestAccess::TextScale(*app),
            15.0f / float(CScreensaverAppTestAccess::Font(*app).GetLineHeight())
                    * CScreensaverAppTestAccess::TextScale800(*app));

    // A font file in the current folder comes before the program's own.
    const std::vector<char> file = ResourceBytes("RUSFONT.FNT");
    // The Russian font's bytes go under the western font's file name, so the metrics tell whether
    // the file or the built-in font was used. The temporary stream closes at the end of this
    // statement, which puts the whole file on disk before SetupFont looks for it.
    std::ofstream("newfont.fnt", std::ios::binary).write(file.data(), std::streamsize(file.size()));
    CD3DApplicationTestAccess::PresentParameters(*app).BackBufferWidth = 1920;
    app->SetupFont();
    // Removed before the language is changed, so the last SetupFont can't find the file.
    std::remove("newfont.fnt");
    EXPECT_TRUE(Metrics(CScreensaverAppTestAccess::Font(*app)) == russian) << "the Russian font";
    EXPECT_FLOAT_EQ(CScreensaverAppTestAccess::TextScale(*app),
            15.0f / float(CScreensaverAppTestAccess::Font(*app).GetLineHeight()));

    WriteSettingText(kAppName, "Language", "3: ru");
    app->SetupFont();
    EXPECT_TRUE(Metrics(CScreensaverAppTestAccess::Font(*app)) == russian) << "the Russian font";
}

// A font file whose read never returns until the test lets it go, counting its reads; the clock of the start's
// deadline moves on by 4 s for each turn of the loading screen. The bound only ends a run where the read was not left
// to a worker.
HANDLE ReleaseFontReads = nullptr;
// Atomic because the read is meant to run on a worker thread while the test's thread looks at the
// count.
std::atomic<int> FontReads {0};

// Installed as a plain function pointer, which can carry no state, so its event and counter are
// globals. Once let go it reports the file as missing and leaves the font untouched.
FontFileRead FontReadThatNeverReturns(PackedFont&, const char*, std::vector<unsigned char>&)
{
    ++FontReads;
    WaitForSingleObject(ReleaseFontReads, 20000);
    return FontFileRead::Missing;
}

// A font file that is still being read at the start's deadline holds the start only until then: the built-in font
// serves, one line names the file and the limit, and the file is not waited for again once the start is over.
TEST_F(DeviceSettings, AFontFileStillReadingAtTheStartDeadlineGivesTheBuiltInFont)
{
    const std::vector<float> western = MetricsOfResource("NEWFONT.FNT");
    CStartDeadline& deadline = CStartDeadline::Instance();
    // A manual-reset event stays set once it is signalled, so every read that waits on it is let
    // go, however many there are.
    ReleaseFontReads = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    FontReads = 0;
    TestSupport::DeadlineClockStandIn clock([] { return FontReads > 0; });
    SetFontFileReader(&FontReadThatNeverReturns);
    CD3DApplicationTestAccess::ScaleY(*app) = 1.0f;
    const TestSupport::LogCapture log;
    deadline.Begin();
    app->SetupFont();
    // Taken before the second SetupFont, so it measures only the start that ran under the
    // deadline.
    const double startEnded = clock.now;
    deadline.End();
    // The second call comes after the deadline's end and must not ask for the file again: the
    // reads stay at 1 and the abandoned line is logged once for both calls.
    app->SetupFont();
    SetEvent(ReleaseFontReads);
    // The reader is global, so it is put back here; otherwise later tests would get the read that
    // hangs.
    SetFontFileReader(nullptr);

    EXPECT_TRUE(Metrics(CScreensaverAppTestAccess::Font(*app)) == western) << "the built-in font";
    EXPECT_NE(nullptr, CScreensaverAppTestAccess::Font(*app).GetTexture());
    EXPECT_EQ(1u, log.Count("newfont.fnt abandoned: still loading at the start's deadline of 60 s")) << log.Messages();
    EXPECT_GE(startEnded, 1000.0 + CStartDeadline::DefaultSeconds);
    EXPECT_LE(startEnded, 1000.0 + CStartDeadline::DefaultSeconds + 10.0);
    EXPECT_EQ(1, FontReads.load()) << "given up for the process";
}

} // namespace
