// The application's settings: defaults, the registry merged over them, the
// language, the switches of the constructor and the values written back.
#include "D3DApplication/ScreensaverAppInclude/SettingsModuleLauncher.h"
#include "ScreensaverTestApp.h"
#include "ScreensaverAppTestAccess.h"

#include "Utils/Log.h"
#include "Utils/SystemUtils.h"
#include "LogCapture.h"
#include "D3DApplicationTestAccess.h"

#include <gtest/gtest.h>

namespace {

// The application under test gets this name as its second constructor argument, and the helpers
// that write, read and delete stored settings take the same name, so both sides work on one
// registry key.
const char kAppName[] = "Velmora Settings Test";

// Deletes the stored settings before and after each test. Values written by one test would
// otherwise be merged over the defaults that the next one expects, and the last test would leave
// its key behind.
class AppSettings : public ::testing::Test {
protected:
    void SetUp() override { DeleteSettingsKey(kAppName); }
    void TearDown() override { DeleteSettingsKey(kAppName); }
};

} // namespace

TEST_F(AppSettings, EmptyRegistryRunsOnTheShellDefaults)
{
    CScreensaverTestApp app("", kAppName);
    const TestSupport::LogCapture logStart;
    // A load that finds nothing still returns 0. The only trace is the warning in the log, and the
    // defaults below stay in force.
    EXPECT_EQ(0, app.ReadSettings());
    const std::string log = logStart.Text();
    EXPECT_NE(std::string::npos, log.find("Reading m_Settings\n"));
    EXPECT_NE(std::string::npos, log.find("Warning: Can't load m_Settings!\n"));

    const struct {
        const char* name;
        int value;
    } defaults[] = {
            {"EnableMultiMonitorMode", 1},
            {"ShowBlackScreens", 1},
            {"ShowFPS", 0},
            {"GammaControl", 50},
            {"DisableOnMouseActivate", 1},
            {"SoundsVolumePercentage", 100},
            {"MusicVolumePercentage", 100},
            {"DisableSound", 0},
            {"DisableMusic", 0},
            {"MonitorAspectRatio", 4},
            {"WidescreenMode", 0},
            {"HighQualityTextures", 1},
    };
    for (const auto& d : defaults) {
        EXPECT_TRUE(CScreensaverAppTestAccess::Settings(app).HasValue(d.name, CSettingsValue::TYPE_INT)) << d.name;
        EXPECT_EQ(d.value, CScreensaverAppTestAccess::Settings(app).Get(d.name).GetInt()) << d.name;
    }
    EXPECT_EQ(0, app.GetIntSetting(Setting::CurMonitor)) << "no default: reads as 0";
}

TEST_F(AppSettings, RegistryValuesReplaceDefaultsAndWrongTypesReadAsZero)
{
    // Stored text puts a type number before the value: here 2 marks an int and 1 a float. "2: 0"
    // therefore turns DisableOnMouseActivate from its default 1 to 0.
    WriteSettingText(kAppName, "DisableOnMouseActivate", "2: 0");
    WriteSettingText(kAppName, "CurMonitor", "2: 1");
    WriteSettingText(kAppName, "ShowFPS", "1: 1.000000");
    CScreensaverTestApp app("", kAppName);
    const TestSupport::LogCapture logStart;
    app.ReadSettings();
    EXPECT_EQ(std::string::npos, logStart.Text().find("Can't load"));

    EXPECT_EQ(0, app.GetIntSetting(Setting::DisableOnMouseActivate));
    EXPECT_EQ(1, app.GetIntSetting(Setting::CurMonitor));
    EXPECT_EQ(0, app.GetIntSetting(Setting::ShowFPS)) << "a float is not an int";
    EXPECT_EQ(100, app.GetIntSetting(Setting::SoundsVolumePercentage)) << "absent values keep their defaults";

    // A second read (as graphics quality does) ends with the same values.
    app.ReadSettings();
    EXPECT_EQ(0, app.GetIntSetting(Setting::DisableOnMouseActivate));
    EXPECT_EQ(1, app.GetIntSetting(Setting::CurMonitor));
    // GammaControl was never stored, so its default of 50 has to survive the second merge as well.
    EXPECT_EQ(50, app.GetIntSetting(Setting::GammaControl));
}

TEST_F(AppSettings, LanguageCodeMustMatchExactly)
{
    CScreensaverTestApp app("", kAppName);
    EXPECT_EQ("en", app.GetLanguage()) << "missing";
    // Only the prefix "3: " followed by exactly de, fr, ru or en selects a language; everything
    // else falls back to en. "3: DE" fails on case, "de" lacks the type prefix, es is not among
    // the languages, and the second blank in "3:  de" counts as part of the value.
    const struct {
        const char* stored;
        const char* language;
    } cases[] = {{"3: de", "de"}, {"3: fr", "fr"}, {"3: ru", "ru"}, {"3: en", "en"}, {"3: DE", "en"}, {"de", "en"},
            {"3: es", "en"}, {"3:  de", "en"}};
    for (const auto& c : cases) {
        // ReadSettings is not called in this test, and one application serves all the cases, so
        // GetLanguage has to look at the stored text on each call rather than at a value kept from
        // earlier.
        WriteSettingText(kAppName, "Language", c.stored);
        EXPECT_EQ(c.language, app.GetLanguage()) << c.stored;
    }
}

TEST_F(AppSettings, ToggledValuesAreWrittenBackAtTheEnd)
{
    CScreensaverTestApp app("", kAppName);
    app.ReadSettings();
    // DeleteDeviceObjects is the step that writes settings back. It runs twice on the same
    // application here, first with neither change flag set and then with both.
    app.DeleteDeviceObjects();
    EXPECT_EQ("", ReadSettingText(kAppName, "ShowFPS")) << "nothing toggled, nothing written";
    EXPECT_EQ("", ReadSettingText(kAppName, "WidescreenMode"));

    // The change flag decides whether a value is written, and the value is held separately. Both
    // are stored as ints: 1 becomes "2: 1" and false becomes "2: 0".
    CScreensaverAppTestAccess::ShowFpsChanged(app) = true;
    CScreensaverAppTestAccess::ShowFps(app) = 1;
    CScreensaverAppTestAccess::WidescreenChanged(app) = true;
    CScreensaverAppTestAccess::WidescreenMode(app) = false; // toggled twice: written with its unchanged value
    app.DeleteDeviceObjects();
    EXPECT_EQ("2: 1", ReadSettingText(kAppName, "ShowFPS"));
    EXPECT_EQ("2: 0", ReadSettingText(kAppName, "WidescreenMode"));
    EXPECT_EQ("", ReadSettingText(kAppName, "GammaControl")) << "the tree as a whole is never saved";
}

TEST(AppSwitches, WallpaperModeComesFromTheCommandLine)
{
    // The switch has to be a whole lower-case word. "-start/wall" contains /w and "/watermelon"
    // begins with it, yet neither selects wallpaper mode.
    const struct {
        const char* commandLine;
        bool wallpaper;
    } cases[] = {{"/w", true}, {"-start/wall", false}, {"/watermelon /apple", false}, {"/W", false}, {"/a", false},
            {"/s", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.commandLine);
        CScreensaverTestApp app(c.commandLine);
        EXPECT_EQ(c.wallpaper, CD3DApplicationTestAccess::WallpaperMode(app));
    }

    CScreensaverTestApp wallpaper("/w");
    EXPECT_FLOAT_EQ(25.0f, CD3DApplicationTestAccess::FpsLimit(wallpaper));
    EXPECT_TRUE(CScreensaverAppTestAccess::FpsKeyDisabled(wallpaper)) << "no frame-rate key on the wallpaper";
}

TEST(AppSwitches, MakerSwitchesTurnTheFrameRateKeyOnAndVerticalSyncOff)
{
    const char* key = "Software\\Quorlin";
    std::string savedFps, savedSync;
    // Keeps whether each value existed apart from its text, so that the end of the test can tell a
    // missing value from an empty one. This key belongs to the whole machine, not to the test.
    const bool hadFps = SUCCEEDED(ReadRegistryString(HKEY_LOCAL_MACHINE, key, "EnableShowFPS", savedFps, true));
    const bool hadSync = SUCCEEDED(ReadRegistryString(HKEY_LOCAL_MACHINE, key, "EnableVSync", savedSync, true));

    DeleteRegistryValue(HKEY_LOCAL_MACHINE, key, "EnableShowFPS", true);
    DeleteRegistryValue(HKEY_LOCAL_MACHINE, key, "EnableVSync", true);
    {
        // The registry is read while the application is constructed, so each combination of values
        // needs a new one, built after the writes.
        CScreensaverTestApp app;
        EXPECT_TRUE(CScreensaverAppTestAccess::FpsKeyDisabled(app));
        EXPECT_TRUE(CD3DApplicationTestAccess::VSync(app)) << "a missing value keeps vertical sync";
    }
    WriteRegistryString(HKEY_LOCAL_MACHINE, key, "EnableShowFPS", "1", true);
    WriteRegistryString(HKEY_LOCAL_MACHINE, key, "EnableVSync", "0", true);
    {
        CScreensaverTestApp app;
        EXPECT_FALSE(CScreensaverAppTestAccess::FpsKeyDisabled(app));
        EXPECT_FALSE(CD3DApplicationTestAccess::VSync(app));
    }
    // The trailing blank makes the text differ from "1", which leaves the frame-rate key disabled.
    WriteRegistryString(HKEY_LOCAL_MACHINE, key, "EnableShowFPS", "1 ", true);
    WriteRegistryString(HKEY_LOCAL_MACHINE, key, "EnableVSync", "1", true);
    {
        CScreensaverTestApp app;
        EXPECT_TRUE(CScreensaverAppTestAccess::FpsKeyDisabled(app));
        EXPECT_TRUE(CD3DApplicationTestAccess::VSync(app));
    }

    // Deleting first removes values that were absent before the test; those that existed are then
    // written back. The checks above are EXPECT, not ASSERT, so a failed one still reaches this
    // restore.
    DeleteRegistryValue(HKEY_LOCAL_MACHINE, key, "EnableShowFPS", true);
    DeleteRegistryValue(HKEY_LOCAL_MACHINE, key, "EnableVSync", true);
    if (hadFps) WriteRegistryString(HKEY_LOCAL_MACHINE, key, "EnableShowFPS", savedFps, true);
    if (hadSync) WriteRegistryString(HKEY_LOCAL_MACHINE, key, "EnableVSync", savedSync, true);
}

namespace {

// Stands in for the real launcher: it starts nothing and records what the application asked for.
class CRecordingLauncher : public ISettingsModuleLauncher {
public:
    bool StartAndWait(const std::string& commandLine, DWORD waitMs, DWORD& error) override
    {
        started = commandLine;
        waited = waitMs;
        // The code is set even when the start succeeds. ERROR_FILE_NOT_FOUND is 2, which is the
        // number the failure test looks for in "failed (2)".
        error = ERROR_FILE_NOT_FOUND;
        return startWorks;
    }
    void OpenDocument(const std::string& path) override { opened = path; }
    bool OpenWithShell(const std::string&, const std::string&) override { return false; }

    bool startWorks = true;
    std::string started, opened;
    DWORD waited = 0;
};

} // namespace

TEST(SettingsAfterRun, StartsTheModuleByItsQuotedPathAndWaitsForIt)
{
    CScreensaverTestApp app("", "Velmora 3D Screensaver");
    CRecordingLauncher launcher;
    app.SetSettingsModuleLauncher(&launcher);
    const TestSupport::LogCapture logStart;
    app.OpenSettingsAfterRun();

    const std::string module = ModuleFileName("Velmora 3D Screensaver");
    EXPECT_EQ("\"" + module + "\"", launcher.started) << "a path with blanks must stay one argument";
    EXPECT_EQ(60000u, launcher.waited);
    // The product page is only the fallback, so a successful start must leave it unopened.
    EXPECT_EQ("", launcher.opened);
    const std::string log = logStart.Text();
    EXPECT_NE(std::string::npos, log.find("Opening settings window: \"" + module + "\" ... succeeded\n")) << log;
}

TEST(SettingsAfterRun, OpensTheProductPageWhenTheModuleCannotStart)
{
    CScreensaverTestApp app("", "Velmora 3D Screensaver");
    CRecordingLauncher launcher;
    launcher.startWorks = false;
    app.SetSettingsModuleLauncher(&launcher);
    const TestSupport::LogCapture logStart;
    app.OpenSettingsAfterRun();

    char windows[MAX_PATH] = {};
    GetWindowsDirectoryA(windows, MAX_PATH);
    // The fallback page is expected directly in the Windows directory, named after the application
    // with .html added.
    EXPECT_EQ(std::string(windows) + "\\Velmora 3D Screensaver.html", launcher.opened);
    EXPECT_NE(std::string::npos, logStart.Text().find("failed (2)\n"));
}
