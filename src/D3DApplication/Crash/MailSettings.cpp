#include "D3DApplication/Crash/MailSettings.h"

#include "Utils/SystemUtils.h"

namespace {

const char kMakerKey[] = "Software\\Quorlin";

void ReadOver(const char* name, std::string& value)
{
    std::string text;
    if (SUCCEEDED(ReadRegistryString(HKEY_LOCAL_MACHINE, kMakerKey, name, text, true)) && !text.empty()) value = text;
}

} // namespace

MailSettings MailSettings::Defaults()
{
    MailSettings settings;
    settings.Mailbox = "crash-reports@quorlin.com";
    settings.Server = "smtp://mail.quorlin.com:587";
    settings.SenderName = "Velmora Crash Reporter";
    settings.SenderDomain = "quorlin.com";
    return settings;
}

MailSettings MailSettings::Read()
{
    MailSettings settings = Defaults();
    ReadOver("CrashReportMailbox", settings.Mailbox);
    ReadOver("CrashReportMailServer", settings.Server);
    ReadOver("CrashReportSenderName", settings.SenderName);
    ReadOver("CrashReportSenderDomain", settings.SenderDomain);
    return settings;
}
