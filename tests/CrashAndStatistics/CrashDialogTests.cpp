// The crash-report dialog: its choices and its place on the screen.
#include "D3DApplication/Crash/CrashReport.h"

#include "D3DApplication/Crash/MailSettings.h"
#include "LogCapture.h"
#include "Utils/SystemUtils.h"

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

// A send that fails: the day is not recorded (the next crash offers the report
// again), and the log names the server's host without the password in its URL,
// and why it failed.
TEST(CrashReportDialog, AFailedSendRecordsNoDayAndLogsNoPassword)
{
    const char kMakerKey[] = "Software\\Quorlin";
    std::string previous;
    const bool hadServer = SUCCEEDED(
            ReadRegistryString(HKEY_LOCAL_MACHINE, kMakerKey, "CrashReportMailServer", previous, true));
    // Port 9 of the loopback: nothing listens there.
    ASSERT_EQ(S_OK, WriteRegistryString(HKEY_LOCAL_MACHINE, kMakerKey, "CrashReportMailServer",
                            "smtps://reporter:s3cr3t@127.0.0.1:9", true));
    static int reportsSent;
    reportsSent = 0;
    SetReportSentCallback([] { ++reportsSent; });

    TestSupport::LogCapture log;
    std::thread answer([] {
        for (int i = 0; i < 400; ++i) {
            HWND dialog = FindWindowA("#32770", "Error");
            if (dialog && IsWindowVisible(dialog)) {
                PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_CRASH_SEND, BN_CLICKED), 0);
                return;
            }
            Sleep(25);
        }
    });
    ShowAndSendCrashReport({});
    answer.join();
    EXPECT_EQ(0, reportsSent);
    EXPECT_TRUE(log.Contains("could not be sent to 127.0.0.1: Couldn't connect to server")) << log.Text();
    EXPECT_FALSE(log.Contains("127.0.0.1:9")) << log.Text();
    EXPECT_FALSE(log.Contains("s3cr3t")) << log.Text();

    SetReportSentCallback(nullptr);
    if (hadServer)
        WriteRegistryString(HKEY_LOCAL_MACHINE, kMakerKey, "CrashReportMailServer", previous, true);
    else
        DeleteRegistryValue(HKEY_LOCAL_MACHINE, kMakerKey, "CrashReportMailServer", true);
}

TEST(CrashReportMail, TheServersHostIsItsURLWithoutCredentialsPortOrPath)
{
    const struct {
        const char* url;
        const char* host;
    } cases[] = {
            {"smtps://user:pass@mail.example.test:465", "mail.example.test"},
            {"smtp://mail.example.test:587/", "mail.example.test"},
            {"smtp://a@b:c@mail.example.test", "mail.example.test"},
            {"smtps://[::1]:465", "[::1]"},
            {"mail.example.test", "mail.example.test"},
            {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        MailSettings settings;
        settings.Server = c.url;
        EXPECT_EQ(c.host, settings.ServerHost());
    }
}
