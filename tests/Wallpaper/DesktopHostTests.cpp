// The search for the desktop layer behind the icons, against the fake shell.
#include "D3DApplication/d3dapp/DesktopHost.h"

#include "D3DApplication/d3dapp/D3DApp.h"
#include "FakeShell.h"
#include "D3DApplicationTestAccess.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

TEST(DesktopHost, IsTheLayerBehindTheIconsOrProgmanOnWindows7)
{
    for (const bool windows8OrLater : {true, false}) {
        SCOPED_TRACE(windows8OrLater ? "Windows 8 or later" : "Windows 7");
        CFakeShell shell;
        const HWND host = FindDesktopHostWindow(windows8OrLater);
        ASSERT_NE(nullptr, shell.HostLayer());
        EXPECT_EQ(2, shell.LayerMessages()) << "(13, 0) then (13, 1)";
        if (windows8OrLater) {
            EXPECT_EQ(shell.HostLayer(), host);
            EXPECT_TRUE(IsWindowVisible(shell.HostLayer()));
        } else {
            // Windows 7 keeps that layer hidden and the wallpaper lives in Progman.
            EXPECT_EQ(shell.Progman(), host);
            EXPECT_FALSE(IsWindowVisible(shell.HostLayer()));
        }
    }
}

TEST(DesktopHost, WithoutASecondLayerTheLastLayerWalkedIsTaken)
{
    CFakeShell::Options options;
    options.makeHostLayer = false;
    CFakeShell shell(options);
    const HWND host = FindDesktopHostWindow(true); // waits out the search's five seconds for the second layer
    ASSERT_NE(nullptr, shell.IconLayer());
    ASSERT_EQ(nullptr, shell.HostLayer());
    // The icon layer is the only WorkerW here, so it is the last one walked.
    EXPECT_EQ(shell.IconLayer(), host);
}

TEST(DesktopHost, NoneWithoutProgman)
{
    CD3DApplication app("/w");
    CD3DApplicationTestAccess::ParentWindow(app) = reinterpret_cast<HWND>(1);
    CD3DApplicationTestAccess::FindDesktopHost(app);
    EXPECT_EQ(nullptr, CD3DApplicationTestAccess::ParentWindow(app));
}

TEST(DesktopHost, TheLayerMessageReachesProgman)
{
    CFakeShell shell;
    EXPECT_TRUE(RequestDesktopLayers(3000));
    EXPECT_EQ(1, shell.LayerMessages());
}

TEST(DesktopHost, AHungShellHoldsTheLayerMessageOnlyForItsBound)
{
    CFakeShell::Options options;
    options.hangOnLayerMessage = true;
    CFakeShell shell(options);
    TestSupport::LogCapture log;
    EXPECT_FALSE(RequestDesktopLayers(200));
    EXPECT_TRUE(log.Contains("The desktop shell did not answer within 200 ms"));
}
