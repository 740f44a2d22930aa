/*
 * Builds the text of each analytics hit and posts it through an HTTP client. The constructor fixes
 * the part that every hit shares, and the setters here queue parameters for the next hit only.
 * Each payload method passes its own part to Finish, which joins it with the shared part, the
 * descriptive fields and the queue, then empties the queue. Parameters must therefore be set
 * before the hit they belong to is built.
 */
#include "D3DApplication/Statistics/GoogleAnalytics.h"

#include "Utils/ProductIdentity.h"
#include "Utils/SettingsContract.h"
#include "Utils/SystemUtils.h"

// Each setting falls back by itself: a failed read or an empty value keeps the default of that one
// alone.
AnalyticsSettings AnalyticsSettings::Read()
{
    AnalyticsSettings settings;
    settings.Host = "www.google-analytics.com";
    settings.PropertyId = "UA-00000000-1";
    std::string text;
    if (SUCCEEDED(ReadRegistryString(HKEY_LOCAL_MACHINE, kMakerKey, MakerSetting::AnalyticsHost.name, text, true))
            && !text.empty())
        settings.Host = text;
    text.clear();
    if (SUCCEEDED(ReadRegistryString(HKEY_LOCAL_MACHINE, kMakerKey, MakerSetting::AnalyticsPropertyId.name, text, true))
            && !text.empty())
        settings.PropertyId = text;
    return settings;
}

std::string PercentEncode(const std::string& text)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    // The bytes are taken as unsigned so that those above 127 index kHex correctly: 0xE9 gives 14
    // and 9, hence "%E9". A UTF-8 character of several bytes becomes several escapes.
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_'
                || c == '.' || c == '~') {
            encoded += static_cast<char>(c);
        } else {
            encoded += '%';
            encoded += kHex[c >> 4];
            encoded += kHex[c & 15];
        }
    }
    return encoded;
}

std::unique_ptr<CHttpClient> MakeStatisticsTransport(const AnalyticsSettings& settings)
{
    std::unique_ptr<CHttpClient> transport(new CHttpClient(std::string()));
    transport->SetHost(settings.Host.c_str());
    transport->SetSecure(true);
    return transport;
}

// A transport handed in keeps the host it has: settings.Host is used only when none is given.
GoogleAnalytics::GoogleAnalytics(
        const std::string& clientId, const AnalyticsSettings& settings, std::unique_ptr<CHttpClient> transport)
    : m_pTransport(transport ? std::move(transport) : MakeStatisticsTransport(settings)), m_strClientId(clientId)
{
    m_strBasePayload = "v=1&tid=" + PercentEncode(settings.PropertyId) + "&ds=app&cid=" + PercentEncode(clientId);
}

GoogleAnalytics::~GoogleAnalytics()
{
    // Queued before the event is built, so that the "end" hit itself carries the session's end.
    SetSessionControl(false);
    SendEvent("end");
    // The transport's destructor gives this last hit a moment to leave.
}

// Appends without looking for the same index: two calls before a hit send both. Index 2 with "a b"
// adds "&cd2=a%20b".
void GoogleAnalytics::SetCustomDimension(int index, const std::string& text)
{
    m_strPendingParameters += "&cd" + std::to_string(index) + "=" + PercentEncode(text);
}

void GoogleAnalytics::SetCustomMetric(int index, int value)
{
    m_strPendingParameters += "&cm" + std::to_string(index) + "=" + std::to_string(value);
}

void GoogleAnalytics::SetSessionControl(bool start)
{
    m_strPendingParameters += start ? "&sc=start" : "&sc=end";
}

std::string GoogleAnalytics::Finish(const std::string& hitPart)
{
    std::string payload = m_strBasePayload + hitPart;
    if (!m_strScreenResolution.empty()) payload += "&sr=" + PercentEncode(m_strScreenResolution);
    if (!m_strUserLanguage.empty()) payload += "&ul=" + PercentEncode(m_strUserLanguage);
    if (!m_strAppVersion.empty()) payload += "&av=" + PercentEncode(m_strAppVersion);
    if (!m_strAppName.empty()) payload += "&an=" + PercentEncode(m_strAppName);
    payload += m_strPendingParameters;
    // Emptied when the payload is built, not when it is sent: a payload that is built and then
    // dropped takes the queued parameters with it.
    m_strPendingParameters.clear();
    return payload;
}

std::string GoogleAnalytics::EventPayload(const std::string& action)
{
    return Finish("&t=event&ec=general&ea=" + PercentEncode(action));
}

std::string GoogleAnalytics::ScreenviewPayload(const std::string& screenName)
{
    return Finish("&t=screenview&cd=" + PercentEncode(screenName));
}

std::string GoogleAnalytics::TimingPayload(const std::string& variable, int milliseconds)
{
    return Finish("&t=timing&utc=general&utv=" + PercentEncode(variable) + "&utt=" + std::to_string(milliseconds));
}

void GoogleAnalytics::SendEvent(const std::string& action)
{
    SendPayload(EventPayload(action));
}

void GoogleAnalytics::SendScreenview(const std::string& screenName)
{
    SendPayload(ScreenviewPayload(screenName));
}

void GoogleAnalytics::SendTiming(const std::string& variable, int milliseconds)
{
    SendPayload(TimingPayload(variable, milliseconds));
}

// Posts the text as given: a payload passed in directly gets no shared fields and leaves the queue
// for the next hit built.
void GoogleAnalytics::SendPayload(const std::string& payload)
{
    m_pTransport->Post(payload);
}
