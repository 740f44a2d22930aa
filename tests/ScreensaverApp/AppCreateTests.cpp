// The create step's early exits: the service switches and a second screensaver run.
#include "FakeFrameworkPlatform.h"
#include "ScreensaverTestApp.h"
#include "ScreensaverAppTestAccess.h"

#include "Utils/Log.h"
#include "LogCapture.h"
#include "D3DApplicationTestAccess.h"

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
