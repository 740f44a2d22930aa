// The notification-area icon and its menu, with Wine's real notification area
// and popup menus.
#include "ScreensaverTestApp.h"
#include "BuiltPlayer.h"
#include "RequiredDevices.h"
#include "ScreensaverAppTestAccess.h"
#include "D3DApplicationTestAccess.h"

#include "FakeFrameworkPlatform.h"

#include "D3DApplication/ScreensaverAppInclude/TrayBalloon.h"
#include "Utils/LanguageManager.h"

#include <gtest/gtest.h>

#include <wtsapi32.h>
#include <cstring>
#include <string>

namespace {

class TrayIcon : public AppWithDevice {
protected:
    void SetUp() override
    {
        DeleteSettingsKey(kAppName);
        app = std::make_unique<CScreensaverTestApp>("/w");
        window = std::make_unique<CAppWindow>(*app);
        ASSERT_NE(nullptr, CD3DApplicationTestAccess::Device(*app));
        app->ReadSettings();
        CD3DApplicationTestAccess::WallpaperActive(*app) = true;
        CD3DApplicationTestAccess::Active(*app) = true;
        CScreensaverAppTestAccess::WallpaperAppName(*app) = "Velmora 3D Animated Wallpaper";
        app->AddTrayIcon();
    }
    void TearDown() override
    {
        if (app) app->RemoveTrayIcon();
        AppWithDevice::TearDown();
    }

    // Whether the notification area knows the icon (a modify fails for an unknown one).
    bool IconShown()
    {
        NOTIFYICONDATAA probe = CScreensaverAppTestAccess::NotifyIcon(*app);
        probe.uFlags = NIF_TIP;
        return Shell_NotifyIconA(NIM_MODIFY, &probe) != FALSE;
    }

    // The popup menu window of the menu thread, once it shows. The thread shows it only after it took the
    // foreground and read the pointer's place, both of which need the display; on a loaded machine the thread
    // and its window may take seconds to start, hence the long bound (the wait ends when the menu shows).
    static HWND WaitForMenuWindow()
    {
        for (int i = 0; i < 3000; ++i) {
            if (HWND menu = FindWindowA("#32768", nullptr)) {
                if (IsWindowVisible(menu)) return menu;
            }
            Sleep(10);
        }
        return nullptr;
    }

    // The command the menu thread posts back to the main window.
    bool TakeCommand(WPARAM& command)
    {
        MSG msg;
        for (int i = 0; i < 500; ++i) {
            if (PeekMessageA(&msg, window->Window(), WM_COMMAND, WM_COMMAND, PM_REMOVE)) {
                command = msg.wParam;
                return true;
            }
            Sleep(10);
        }
        return false;
    }
};

} // namespace

TEST_F(TrayIcon, ComesBackWhenTheShellRestarts)
{
    ASSERT_TRUE(IconShown());
    EXPECT_EQ(static_cast<UINT>(RegisterWindowMessageA("TaskbarCreated")),
            CScreensaverAppTestAccess::TaskbarCreatedMsg(*app));
    EXPECT_STREQ("Velmora 3D Animated Wallpaper", CScreensaverAppTestAccess::NotifyIcon(*app).szTip);

    app->RemoveTrayIcon();
    EXPECT_FALSE(IconShown());
    EXPECT_EQ(-1, app->TrayWndProc(window->Window(), CScreensaverAppTestAccess::TaskbarCreatedMsg(*app), 0, 0));
    EXPECT_TRUE(IconShown());
}

TEST_F(TrayIcon, TheCrashCleanupOfAWallpaperRunTakesItAway)
{
    // Wine's notification area drops the icon of a window that died with its process, so the crash child can't
    // show this; Windows keeps it until the pointer passes over it.
    ASSERT_TRUE(IconShown());
    CD3DApplicationTestAccess::WallpaperMode(*app) = true;
    CScreensaverApp::CleanUpAfterCrash();
    EXPECT_FALSE(IconShown());
}

TEST_F(TrayIcon, MessagesItDoesNotHandleGoOn)
{
    EXPECT_EQ(-1, app->TrayWndProc(window->Window(), WM_DISPLAYCHANGE, 0, 0));
    EXPECT_EQ(-1, app->TrayWndProc(window->Window(), WM_SETTINGCHANGE, SPI_SETWORKAREA, 0));
    for (LPARAM mouse : {LPARAM(WM_LBUTTONUP), LPARAM(WM_LBUTTONDBLCLK), LPARAM(WM_MOUSEMOVE)}) {
        SCOPED_TRACE(mouse);
        EXPECT_EQ(0, app->TrayWndProc(window->Window(), kTrayCallbackMessage, 0, mouse));
        EXPECT_EQ(nullptr, FindWindowA("#32768", nullptr));
    }
}

TEST_F(TrayIcon, TheMenuShowsTheRunningStateAndADismissalPostsNothingUseful)
{
    CScreensaverAppTestAccess::Settings(*app).Get("SoundsInWallpaper") = CSettingsValue(1);
    CScreensaverAppTestAccess::Settings(*app).Get("MusicInWallpaper") = CSettingsValue(0);
    ASSERT_EQ(0, app->TrayWndProc(window->Window(), kTrayCallbackMessage, 15, WM_RBUTTONUP));
    EXPECT_EQ(window->Window(), app->GetTrayMenuOwner());
    HWND menuWindow = WaitForMenuWindow();
    if (!menuWindow) SKIP_OR_FAIL_WITHOUT_DEVICE() << "no popup menu appeared";

    HMENU menu = reinterpret_cast<HMENU>(SendMessageA(menuWindow, 0x01E1 /* MN_GETHMENU */, 0, 0));
    ASSERT_NE(nullptr, menu);
    ASSERT_EQ(13, GetMenuItemCount(menu));
    struct Item {
        UINT id;
        UINT state;
    };
    const Item items[] = {{1002, MF_GRAYED | MF_DISABLED}, {1003, 0}, {1007, 0}, {1008, MF_CHECKED}, {1009, 0},
            {1004, 0}, {1006, 0}, {1001, 0}};
    for (const Item& item : items) {
        SCOPED_TRACE(item.id);
        EXPECT_EQ(item.state, GetMenuState(menu, item.id, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED | MF_CHECKED));
    }

    PostMessageA(menuWindow, WM_CANCELMODE, 0, 0);
    WPARAM command = 99;
    ASSERT_TRUE(TakeCommand(command));
    EXPECT_EQ(0u, command) << "a dismissed menu posts 0";
    app->MsgProc(window->Window(), WM_COMMAND, command, 0);
    EXPECT_TRUE(CD3DApplicationTestAccess::Active(*app));
}

TEST_F(TrayIcon, TheChosenCommandReachesTheMainWindow)
{
    CD3DApplicationTestAccess::Active(*app) = false; // stopped: "Start" is the first item that can be chosen
    ASSERT_EQ(0, app->TrayWndProc(window->Window(), kTrayCallbackMessage, 15, WM_RBUTTONUP));
    HWND menuWindow = WaitForMenuWindow();
    if (!menuWindow) SKIP_OR_FAIL_WITHOUT_DEVICE() << "no popup menu appeared";
    PostMessageA(menuWindow, WM_KEYDOWN, VK_DOWN, 0);
    PostMessageA(menuWindow, WM_KEYDOWN, VK_RETURN, 0);
    WPARAM command = 0;
    ASSERT_TRUE(TakeCommand(command));
    EXPECT_EQ(1002u, command);
}

TEST_F(TrayIcon, WhilePausedTheFirstLineSaysWhyAndStopIsStillOffered)
{
    app->SetUpWallpaperPause();
    app->MsgProc(window->Window(), WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, 0);
    ASSERT_TRUE(app->IsWallpaperPaused());
    ASSERT_EQ(0, app->TrayWndProc(window->Window(), kTrayCallbackMessage, 15, WM_RBUTTONUP));
    HWND menuWindow = WaitForMenuWindow();
    if (!menuWindow) SKIP_OR_FAIL_WITHOUT_DEVICE() << "no popup menu appeared";

    HMENU menu = reinterpret_cast<HMENU>(SendMessageA(menuWindow, 0x01E1 /* MN_GETHMENU */, 0, 0));
    ASSERT_NE(nullptr, menu);
    EXPECT_EQ(15, GetMenuItemCount(menu)) << "the reason and a separator above the usual thirteen";
    char text[128] = {};
    GetMenuStringA(menu, 0, text, sizeof(text), MF_BYPOSITION);
    EXPECT_STREQ("Paused: the session is locked", text);
    EXPECT_EQ(UINT(MF_GRAYED | MF_DISABLED), GetMenuState(menu, 0, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED));
    EXPECT_EQ(0u, GetMenuState(menu, 1003, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED)) << "the user's Stop";

    PostMessageA(menuWindow, WM_CANCELMODE, 0, 0);
    WPARAM command = 99;
    EXPECT_TRUE(TakeCommand(command));
    app->EndWallpaperPause();
}

// The menu, the tip and the balloon reach the shell as UTF-16 converted from the language's own code page: Russian
// (1251) reads right whatever the system's ANSI code page. Read back as the shell got them: the menu's items, and the
// icon's records through the platform.
TEST_F(TrayIcon, ItsTextsReachTheShellInTheUsersLanguage)
{
    FakeFrameworkPlatform platform;
    struct PlatformBack {
        CScreensaverTestApp& app;
        ~PlatformBack()
        {
            app.RemoveTrayIcon();
            CD3DApplicationTestAccess::SetPlatform(app, &GetSystemFrameworkPlatform());
            GetLanguageManager().SetLanguage("en");
        }
    } back {*app};
    CD3DApplicationTestAccess::SetPlatform(*app, &platform);
    app->SetUpWallpaperPause();
    app->MsgProc(window->Window(), WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, 0);
    ASSERT_TRUE(app->IsWallpaperPaused());
    struct Case {
        const char* language;
        std::wstring paused, start, exit, stopped;
    };
    const Case cases[] = {
            {"en", L"Paused: the session is locked", L"Start", L"Exit", L"Wallpaper has been stopped."},
            {"de", L"Pausiert: die Sitzung ist gesperrt", L"Starten", L"Beenden",
                    L"Der animierte Hintergrund wurde angehalten."},
            {"fr", L"En pause : la session est verrouill\u00E9e", L"D\u00E9marrer", L"Quitter",
                    L"Le fond d'\u00E9cran anim\u00E9 a \u00E9t\u00E9 arr\u00EAt\u00E9."},
            {"ru",
                    L"\u041F\u0430\u0443\u0437\u0430: \u0441\u0435\u0430\u043D\u0441 "
                    L"\u0437\u0430\u0431\u043B\u043E\u043A\u0438\u0440\u043E\u0432\u0430\u043D",
                    L"\u0417\u0430\u043F\u0443\u0441\u0442\u0438\u0442\u044C", L"\u0412\u044B\u0445\u043E\u0434",
                    L"\u0410\u043D\u0438\u043C\u0438\u0440\u043E\u0432\u0430\u043D\u043D\u044B\u0435 "
                    L"\u043E\u0431\u043E\u0438 \u043E\u0441\u0442\u0430\u043D\u043E\u0432\u043B\u0435\u043D\u044B."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        ASSERT_TRUE(GetLanguageManager().SetLanguage(c.language));
        ASSERT_TRUE(GetLanguageManager().SetTextBlock("Screensaver"));
        platform.notifyIconCalls.clear();
        CScreensaverAppTestAccess::ShowPauseInTip(*app);
        CScreensaverAppTestAccess::ShowBalloon(*app, "Wallpaper has been stopped.", 3.0f);
        ASSERT_EQ(2u, platform.notifyIconCalls.size());
        EXPECT_EQ(L"Velmora 3D Animated Wallpaper\n" + c.paused, platform.notifyIconCalls[0].icon.szTip);
        EXPECT_EQ(c.stopped, platform.notifyIconCalls[1].icon.szInfo);
        EXPECT_EQ(std::wstring(L"Velmora 3D Animated Wallpaper"), platform.notifyIconCalls[1].icon.szInfoTitle);

        ASSERT_EQ(0, app->TrayWndProc(window->Window(), kTrayCallbackMessage, 15, WM_RBUTTONUP));
        HWND menuWindow = WaitForMenuWindow();
        if (!menuWindow) SKIP_OR_FAIL_WITHOUT_DEVICE() << "no popup menu appeared";
        HMENU menu = reinterpret_cast<HMENU>(SendMessageA(menuWindow, 0x01E1 /* MN_GETHMENU */, 0, 0));
        ASSERT_NE(nullptr, menu);
        EXPECT_EQ(15, GetMenuItemCount(menu)) << "the items and their order as in English";
        const struct {
            UINT item, by;
            const std::wstring& text;
        } items[] = {{0, MF_BYPOSITION, c.paused}, {1002, MF_BYCOMMAND, c.start}, {1001, MF_BYCOMMAND, c.exit}};
        for (const auto& item : items) {
            wchar_t text[128] = {};
            GetMenuStringW(menu, item.item, text, 128, item.by);
            EXPECT_EQ(item.text, text);
        }
        PostMessageA(menuWindow, WM_CANCELMODE, 0, 0);
        WPARAM command = 99;
        ASSERT_TRUE(TakeCommand(command));
    }
    app->EndWallpaperPause();
}

// The balloon is a copy of the icon's record that changes the balloon alone: the info flag only, the wallpaper's
// name as title, the text cut to its field, the info icon and the time in whole milliseconds.
TEST(TrayBalloon, ACopyOfTheIconWithTitleTextAndTime)
{
    NOTIFYICONDATAA icon = {};
    icon.cbSize = sizeof(icon);
    icon.hWnd = reinterpret_cast<HWND>(0x1234);
    icon.uID = 15;
    icon.uFlags = NIF_ICON | NIF_MESSAGE | NIF_TIP;
    icon.uCallbackMessage = kTrayCallbackMessage;
    std::strcpy(icon.szTip, "Velmora 3D Animated Wallpaper");

    const NOTIFYICONDATAA balloon =
            MakeTrayBalloon(icon, "Velmora 3D Animated Wallpaper", "Wallpaper has been stopped.", 3.0f);
    EXPECT_EQ(icon.cbSize, balloon.cbSize);
    EXPECT_EQ(icon.hWnd, balloon.hWnd);
    EXPECT_EQ(icon.uID, balloon.uID);
    EXPECT_EQ(icon.uCallbackMessage, balloon.uCallbackMessage);
    EXPECT_EQ(UINT(NIF_INFO), balloon.uFlags) << "the icon, its message and its tip stay as they are";
    EXPECT_EQ(3000u, balloon.uTimeout);
    EXPECT_STREQ("Velmora 3D Animated Wallpaper", balloon.szInfoTitle);
    EXPECT_STREQ("Wallpaper has been stopped.", balloon.szInfo);
    EXPECT_EQ(DWORD(NIIF_INFO), balloon.dwInfoFlags);
    EXPECT_EQ(UINT(NIF_ICON | NIF_MESSAGE | NIF_TIP), icon.uFlags) << "the icon's own record is not changed";

    const NOTIFYICONDATAA cut = MakeTrayBalloon(icon, std::string(100, 't'), std::string(300, 'x'), 2.9996f);
    EXPECT_EQ(2999u, cut.uTimeout) << "truncated to whole milliseconds";
    EXPECT_EQ(sizeof(cut.szInfo) - 1, std::strlen(cut.szInfo));
    EXPECT_EQ(sizeof(cut.szInfoTitle) - 1, std::strlen(cut.szInfoTitle));
}
