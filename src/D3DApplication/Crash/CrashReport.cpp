/*
 * Asks the user whether a crash may be reported and, on consent, mails the report. One route
 * builds a message with the files attached and sends it itself; the other hands a text to MAPI.
 * Both use the same dialog and run the same callback, only after a successful send. The two sender
 * functions end the process whatever the answer was, while ShowAndSendCrashReport returns to its
 * caller.
 */
#include "D3DApplication/Crash/CrashReport.h"

#include "Utils/MinidumpWriter.h"
#include "D3DApplication/Crash/MapiMail.h"
#include "Utils/Log.h"

#include <cstdlib>

namespace {

ReportSentCallback g_pfnReportSent = nullptr;

// Gives the name the recipient sees, without the folder: "C:\logs\game.log" becomes "game.txt".
// The extension test is case-sensitive and looks at the last dot only.
std::string AttachmentName(const std::string& path)
{
    const size_t slash = path.find_last_of('\\');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Each crash writes a dump of its own name; the mail names it as it always has.
    if (IsMinidumpPath(path)) return "minidump.dmp";
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && name.compare(dot, std::string::npos, ".log") == 0)
        name.replace(dot, std::string::npos, ".txt");
    return name;
}

} // namespace

void SetReportSentCallback(ReportSentCallback callback)
{
    g_pfnReportSent = callback;
}

INT_PTR CALLBACK CrashReportDialogProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM)
{
    switch (msg) {
    case WM_INITDIALOG: {
        RECT rect;
        if (GetWindowRect(hDlg, &rect)) {
            const int width = rect.right - rect.left;
            const int height = rect.bottom - rect.top;
            // Centres on the primary screen: 1920 pixels and a dialog 400 wide give x = 760.
            const int x = static_cast<int>(GetSystemMetrics(SM_CXSCREEN) * 0.5 - width / 2);
            const int y = static_cast<int>(GetSystemMetrics(SM_CYSCREEN) * 0.5 - height / 2);
            SetWindowPos(hDlg, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        return TRUE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_CRASH_SEND: EndDialog(hDlg, IDC_CRASH_SEND); return TRUE;
        case IDC_CRASH_DONT_SEND:
        // Escape arrives as IDCANCEL, so it counts as a refusal, as closing the window does.
        case IDCANCEL: EndDialog(hDlg, IDC_CRASH_DONT_SEND); return TRUE;
        default: return FALSE;
        }
    case WM_CLOSE: EndDialog(hDlg, IDC_CRASH_DONT_SEND); return TRUE;
    default: return FALSE;
    }
}

// When the dialog can't be created, the result is no button's id, so callers that test for
// IDC_CRASH_SEND send nothing.
INT_PTR ShowCrashReportDialog()
{
    return DialogBoxParamA(
            GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_CRASH_REPORT), nullptr, CrashReportDialogProc, 0);
}

void ComposeCrashReportMail(CMailMessage& message, const MailSettings& settings, const std::vector<std::string>& files)
{
    // Only the address gets underscores, since a bare space isn't valid there; the display name
    // keeps its spaces.
    std::string addressName = settings.SenderName;
    for (char& c : addressName)
        if (c == ' ') c = '_';
    message.SetRecipient(settings.Mailbox);
    message.SetSender(settings.SenderName, addressName + "@" + settings.SenderDomain);
    message.SetSubject("Crash report data");
    for (const std::string& path : files) message.AttachFile(path, AttachmentName(path));
}

void CrashReportSender(const std::vector<std::string>& files)
{
    ShowAndSendCrashReport(files);
    // Reached after a refusal or a failed send too; exit still runs the static destructors.
    std::exit(1);
}

void ShowAndSendCrashReport(const std::vector<std::string>& files)
{
    if (ShowCrashReportDialog() == IDC_CRASH_SEND) {
        const MailSettings settings = MailSettings::Read();
        CMailMessage message;
        ComposeCrashReportMail(message, settings, files);
        // The day counts as reported only when the report really left.
        const CURLcode result = message.Send(settings);
        if (result == CURLE_OK) {
            if (g_pfnReportSent) g_pfnReportSent();
        } else {
            LogPrintf(&MainLog, "Error: the crash report could not be sent to %s: %s\n", settings.ServerHost().c_str(),
                    curl_easy_strerror(result));
        }
    }
}

void CrashReportSenderMapi(const std::string& text)
{
    if (ShowCrashReportDialog() == IDC_CRASH_SEND) {
        CMapiMail mail;
        mail.AddSupportRecipient();
        mail.SetSubject();
        mail.SetText(text);
        if (mail.Send() && g_pfnReportSent) g_pfnReportSent();
    }
    // exit doesn't unwind this stack, but the mail object has already been destroyed with its
    // block.
    std::exit(1);
}
