#pragma once

// Where crash reports go. Every field is a maker-wide setting (REG_SZ under
// HKLM Software\Quorlin) with a built-in default.

#include <string>

struct MailSettings {
    std::string Mailbox;      // "CrashReportMailbox": recipient and envelope address
    std::string Server;       // "CrashReportMailServer": smtp://host:port (STARTTLS) or smtps://host:port
    std::string SenderName;   // "CrashReportSenderName": display name of the sender
    std::string SenderDomain; // "CrashReportSenderDomain": mail domain of the sender address

    // The host of Server alone: no scheme, user information, port or path, so
    // that a password in the URL never reaches the log (which travels with the next report).
    std::string ServerHost() const;

    // The defaults with the registry's values over them.
    static MailSettings Read();
    static MailSettings Defaults();
};
