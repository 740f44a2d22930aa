// The create step's early exits: the service switches and a second screensaver run.
#include "FakeFrameworkPlatform.h"
#include "ScreensaverTestApp.h"
#include "ScreensaverAppTestAccess.h"

#include "Utils/Log.h"
#include "Utils/ProductIdentity.h"
#include "Utils/SettingsContract.h"
#include "Utils/StartDeadline.h"
#include "Utils/SystemUtils.h"
#include "LogCapture.h"
#include "D3DApplicationTestAccess.h"
#include "SavedRegistryValue.h"

#include <gtest/gtest.h>

TEST(AppCreate, MissingResourceSwitchShowsOnlyItsMessageAndEnds)
{
    CScreensaverTestApp app("", "Velmora Create Test");
    FakeFrameworkPlatform platform;
    CD3DApplicationTestAccess::SetPlatform(app, &platform);
    CD3DApplicationTestAccess::SetPowerPlatform(app, &platform);
    app.m_strServiceCommandLine = "\"player.exe\" /SHOWEXCEPTION /SHOWNORES";
    try {
        app.Create(GetModuleHandleA(nullptr));
        ADD_FAILURE() << "the process did not end";
    } catch (const ProcessEnded& ended) {
        EXPECT_EQ(0u, ended.exitCode);
    }
    ASSERT_EQ(1u, platform.messageBoxTexts.size());
    EXPECT_EQ("Can't find the resource file! Please reinstall screensaver.", platform.messageBoxTexts[0]);
    EXPECT_EQ("Error!", platform.messageBoxCaptions[0]);
    EXPECT_EQ(nullptr, CScreensaverAppTestAccess::InstanceMutex(app)) << "nothing else of the start-up ran";
    CD3DApplicationTestAccess::SetPlatform(app, nullptr);
    CD3DApplicationTestAccess::SetPowerPlatform(app, nullptr);
}

TEST(AppCreate, CrashReportSwitchReadsTheSettingsAndEnds)
{
    CScreensaverTestApp app("", "Velmora Create Test");
    FakeFrameworkPlatform platform;
    CD3DApplicationTestAccess::SetPlatform(app, &platform);
    CD3DApplicationTestAccess::SetPowerPlatform(app, &platform);
    app.m_strServiceCommandLine = "\"player.exe\" /SHOWEXCEPTION";
    const TestSupport::LogCapture mark;
    EXPECT_THROW(app.Create(GetModuleHandleA(nullptr)), ProcessEnded);
    EXPECT_NE(std::string::npos, mark.Text().find("Reading m_Settings\n"));
    EXPECT_TRUE(platform.messageBoxTexts.empty());
    EXPECT_EQ(nullptr, CScreensaverAppTestAccess::InstanceMutex(app));
    CD3DApplicationTestAccess::SetPlatform(app, nullptr);
    CD3DApplicationTestAccess::SetPowerPlatform(app, nullptr);
}

TEST(AppCreate, SecondScreensaverRunFailsBeforeAnythingIsSetUp)
{
    const std::string appName = "Velmora Create Test";
    HANDLE running = CreateMutexA(nullptr, TRUE, (appName + " mutex").c_str());
    ASSERT_NE(nullptr, running);
    {
        CScreensaverTestApp app("", appName);
        app.m_strServiceCommandLine = "\"player.exe\"";
        const TestSupport::LogCapture mark;
        EXPECT_EQ(E_FAIL, app.Create(GetModuleHandleA(nullptr)));
        EXPECT_EQ(nullptr, CD3DApplicationTestAccess::Window(app));
        EXPECT_EQ(nullptr, CD3DApplicationTestAccess::D3D(app));
        EXPECT_EQ(std::string::npos, mark.Text().find("Reading m_Settings"));
        if (CScreensaverAppTestAccess::InstanceMutex(app)) CloseHandle(CScreensaverAppTestAccess::InstanceMutex(app));
    }
    CloseHandle(running);
}

// The settings key is the first thing the start takes from outside: its load counts in the start's deadline, so a key
// still loading when the deadline has passed stops there, and says so, instead of holding the start before any window.
TEST(AppCreate, TheSettingsKeyIsReadWithinTheStartsDeadline)
{
    const std::string appName = "Velmora Create Deadline Test";
    DeleteSettingsKey(appName);
    WriteSettingText(appName, "ShowFPS", "2: 1");
    // No log file: the test's own log keeps every line.
    const TestSupport::SavedRegistryValue logging(HKEY_LOCAL_MACHINE, kMakerKey, MakerSetting::DisableLogging.name);
    WriteRegistryString(HKEY_LOCAL_MACHINE, kMakerKey, MakerSetting::DisableLogging.name, "1", true);
    CStartDeadline& deadline = CStartDeadline::Instance();
    // Every look at the clock finds it 100 s on: the deadline has passed at the first look after the start began.
    double now = 0.0;
    deadline.SetClock([&now] { return now += 100.0; });
    {
        CScreensaverTestApp app("", appName);
        FakeFrameworkPlatform platform;
        platform.direct3dMissing = true; // the create ends at the device, after the settings
        CD3DApplicationTestAccess::SetPlatform(app, &platform);
        CD3DApplicationTestAccess::SetPowerPlatform(app, &platform);
        app.m_strServiceCommandLine = "\"player.exe\"";
        const TestSupport::LogCapture log;
        EXPECT_THROW(app.Create(GetModuleHandleA(nullptr)), ProcessEnded);
        EXPECT_EQ(1u, log.Count("\": still loading at the start's deadline of 60 s; the rest is refused")) << log.Messages();
        EXPECT_EQ(0, app.GetIntSetting(Setting::ShowFPS)) << "the stored value was not reached";
        if (CScreensaverAppTestAccess::InstanceMutex(app)) CloseHandle(CScreensaverAppTestAccess::InstanceMutex(app));
        CD3DApplicationTestAccess::SetPlatform(app, nullptr);
        CD3DApplicationTestAccess::SetPowerPlatform(app, nullptr);
    }
    // The process would have ended; the test's goes on.
    deadline.End();
    deadline.SetClock(nullptr);
    DeleteSettingsKey(appName);
}
