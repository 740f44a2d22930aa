#pragma once

// The crash-report dialog and the mail that carries the report files.

#include <windows.h>

#include <string>
#include <vector>

#include "D3DApplication/Crash/MailMessage.h"

// Dialog resource and controls of the crash report.
enum {
    IDD_CRASH_REPORT = 199,
    IDC_CRASH_DONT_SEND = 200,
    IDC_CRASH_TEXT = 201,
    IDC_CRASH_SEND = 202,
    IDC_CRASH_DETAILS = 203,
};

using ReportSentCallback = void (*)();
void SetReportSentCallback(ReportSentCallback callback);

INT_PTR CALLBACK CrashReportDialogProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);

// The mail of a report: recipient, sender, subject and the files in order
// (a ".log" goes as ".txt"; an unreadable file is left out).
void ComposeCrashReportMail(CMailMessage& message, const MailSettings& settings, const std::vector<std::string>& files);

// Shows the dialog; when the user agrees, mails the files and, once the server
// took them, calls the report-sent callback.
void ShowAndSendCrashReport(const std::vector<std::string>& files);
// The same, then ends the process with exit code 1.
[[noreturn]] void CrashReportSender(const std::vector<std::string>& files);
// The same with a Simple MAPI mail of the text.
[[noreturn]] void CrashReportSenderMapi(const std::string& text);

// The report's choice: IDC_CRASH_SEND or IDC_CRASH_DONT_SEND.
INT_PTR ShowCrashReportDialog();
