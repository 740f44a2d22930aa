/*
 * Builds the mail settings in two layers, built-in defaults first and then registry values, and
 * cuts the bare host out of the server URL.
 */
#include "D3DApplication/Crash/MailSettings.h"

#include "Utils/ProductIdentity.h"
#include "Utils/SettingsContract.h"
#include "Utils/SystemUtils.h"

#include <algorithm>

namespace {

// A failed read or an empty registry value leaves the default in place.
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
    ReadOver(MakerSetting::CrashReportMailbox.name, settings.Mailbox);
    ReadOver(MakerSetting::CrashReportMailServer.name, settings.Server);
    ReadOver(MakerSetting::CrashReportSenderName.name, settings.SenderName);
    ReadOver(MakerSetting::CrashReportSenderDomain.name, settings.SenderDomain);
    return settings;
}

std::string MailSettings::ServerHost() const
{
    std::string host = Server;
    const size_t scheme = host.find("://");
    if (scheme != std::string::npos) host.erase(0, scheme + 3);
    // The path goes before the search for '@', so an '@' in it is not taken for the end of the
    // user information. Without a match, min turns npos into the size, as erase(npos) would throw.
    host.erase(std::min(host.find_first_of("/?#"), host.size()));
    const size_t at = host.rfind('@');
    if (at != std::string::npos) host.erase(0, at + 1);
    // An IPv6 literal keeps its brackets; a port after the host goes.
    const size_t colon = host.rfind(':');
    // "[::1]:25" becomes "[::1]", while a bare "[::1]" stays whole because a ']' follows its last
    // colon.
    if (colon != std::string::npos && host.find(']', colon) == std::string::npos) host.erase(colon);
    return host;
}
