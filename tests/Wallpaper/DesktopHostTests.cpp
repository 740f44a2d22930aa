// The search for the desktop layer behind the icons, against the fake shell.
#include "D3DApplication/d3dapp/D3DApp.h"

#include "FakeShell.h"
#include "D3DApplicationTestAccess.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

TEST(DesktopHost, IsTheLayerBehindTheIcons)
{
    CFakeShell shell;
    CD3DApplication app("/w");
    CD3DApplicationTestAccess::FindDesktopHost(app);
    ASSERT_NE(nullptr, shell.HostLayer());
    EXPECT_EQ(2, shell.LayerMessages()) << "(13, 0) then (13, 1)";
    if (CD3DApplicationTestAccess::IsWindows8OrLater()) {
        EXPECT_EQ(shell.HostLayer(), CD3DApplicationTestAccess::ParentWindow(app));
    } else {
        // Windows 7 keeps that layer hidden and the wallpaper lives in Progman.
        EXPECT_EQ(shell.Progman(), CD3DApplicationTestAccess::ParentWindow(app));
        EXPECT_FALSE(IsWindowVisible(shell.HostLayer()));
    }
}

TEST(DesktopHost, WithoutASecondLayerTheLastLayerWalkedIsTaken)
{
    CFakeShell::Options options;
    options.makeHostLayer = false;
    CFakeShell shell(options);
    CD3DApplication app("/w");
    CD3DApplicationTestAccess::FindDesktopHost(app); // waits out the search's five seconds for the second layer
    ASSERT_NE(nullptr, shell.IconLayer());
    ASSERT_EQ(nullptr, shell.HostLayer());
    // The icon layer is the only WorkerW here, so it is the last one walked.
    if (CD3DApplicationTestAccess::IsWindows8OrLater()) {
        EXPECT_EQ(shell.IconLayer(), CD3DApplicationTestAccess::ParentWindow(app));
    } else {
        EXPECT_EQ(shell.Progman(), CD3DApplicationTestAccess::ParentWindow(app));
        EXPECT_FALSE(IsWindowVisible(shell.IconLayer()));
    }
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
    CD3DApplicationTestAccess::SendDesktopLayerMessage();
    EXPECT_EQ(1, shell.LayerMessages());
}

TEST(DesktopHost, AHungShellHoldsTheLayerMessageOnlyForItsBound)
{
    CFakeShell::Options options;
    options.hangOnLayerMessage = true;
    CFakeShell shell(options);
    TestSupport::LogCapture log;
    EXPECT_FALSE(CD3DApplicationTestAccess::SendDesktopLayerMessage(200));
    EXPECT_TRUE(log.Contains("The desktop shell did not answer within 200 ms"));
}
