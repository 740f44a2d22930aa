// The crash-report dialog: its choices and its place on the screen.
#include "D3DApplication/Crash/CrashReport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <thread>

namespace {

// Finds the dialog from another thread and acts on it once it is shown.
INT_PTR ShowAndAnswer(void (*answer)(HWND dialog), RECT* placed = nullptr)
{
    std::thread helper([&] {
        HWND dialog = nullptr;
        for (int i = 0; i < 400 && !dialog; ++i) {
            dialog = FindWindowA("#32770", "Error");
            // Shown means its initialisation (and placing) is done.
            if (dialog && !IsWindowVisible(dialog)) dialog = nullptr;
            if (!dialog) Sleep(25);
        }
        if (!dialog) return;
        if (placed) GetWindowRect(dialog, placed);
        answer(dialog);
    });
    const INT_PTR result = ShowCrashReportDialog();
    helper.join();
    return result;
}

} // namespace

TEST(CrashReportDialog, SendAndDontSendAreItsOnlyAnswers)
{
    const struct {
        const char* name;
        void (*answer)(HWND);
        INT_PTR expected;
    } cases[] = {
            {"send", [](HWND d) { PostMessageA(d, WM_COMMAND, MAKEWPARAM(IDC_CRASH_SEND, BN_CLICKED), 0); },
                    IDC_CRASH_SEND},
            {"don't send", [](HWND d) { PostMessageA(d, WM_COMMAND, MAKEWPARAM(IDC_CRASH_DONT_SEND, BN_CLICKED), 0); },
                    IDC_CRASH_DONT_SEND},
            {"escape", [](HWND d) { PostMessageA(d, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); },
                    IDC_CRASH_DONT_SEND},
            {"close box", [](HWND d) { PostMessageA(d, WM_CLOSE, 0, 0); }, IDC_CRASH_DONT_SEND},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, ShowAndAnswer(c.answer));
    }
}

TEST(CrashReportDialog, IsCentredOnThePrimaryScreen)
{
    RECT placed = {};
    ShowAndAnswer([](HWND d) { PostMessageA(d, WM_CLOSE, 0, 0); }, &placed);
    const int width = placed.right - placed.left, height = placed.bottom - placed.top;
    ASSERT_GT(width, 0);
    EXPECT_NEAR(GetSystemMetrics(SM_CXSCREEN) / 2 - width / 2, placed.left, 1);
    EXPECT_NEAR(GetSystemMetrics(SM_CYSCREEN) / 2 - height / 2, placed.top, 1);
}
