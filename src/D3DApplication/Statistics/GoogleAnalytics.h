#pragma once

// Hits of the analytics measurement protocol: one session per run, a screen
// view at the start, keep-alive events, an event at the end. Every value is
// percent-encoded; the hits go over HTTPS with the certificate checked.

#include <memory>
#include <string>

#include "D3DApplication/Statistics/HttpClient.h"

// Where the hits go: maker-wide settings (REG_SZ under HKLM Software\Quorlin)
// with built-in defaults.
struct AnalyticsSettings {
    std::string Host;       // "AnalyticsHost"
    std::string PropertyId; // "AnalyticsPropertyId"
    static AnalyticsSettings Read();
};

class GoogleAnalytics {
public:
    // Without a transport the hits go over HTTPS to the settings' host.
    GoogleAnalytics(const std::string& clientId, const AnalyticsSettings& settings,
            std::unique_ptr<CHttpClient> transport = nullptr);
    virtual ~GoogleAnalytics();
    GoogleAnalytics(const GoogleAnalytics&) = delete;
    GoogleAnalytics& operator=(const GoogleAnalytics&) = delete;

    void SetScreenResolution(const std::string& text) { m_strScreenResolution = text; }
    void SetUserLanguage(const std::string& text) { m_strUserLanguage = text; }
    void SetAppVersion(const std::string& text) { m_strAppVersion = text; }
    void SetAppName(const std::string& text) { m_strAppName = text; }
    void SetCustomDimension(int index, const std::string& text);
    void SetCustomMetric(int index, int value);
    void SetSessionControl(bool start);

    void SendEvent(const std::string& action);
    void SendScreenview(const std::string& screenName);
    void SendTiming(const std::string& variable, int milliseconds);
    void SendPayload(const std::string& payload);

    // The payload of each kind of hit (clears the pending parameters).
    std::string EventPayload(const std::string& action);
    std::string ScreenviewPayload(const std::string& screenName);
    std::string TimingPayload(const std::string& variable, int milliseconds);

    CHttpClient& Transport() { return *m_pTransport; }

private:
    std::string Finish(const std::string& hitPart);

    std::unique_ptr<CHttpClient> m_pTransport;
    std::string m_strClientId;
    std::string m_strBasePayload;
    std::string m_strScreenResolution;
    std::string m_strUserLanguage;
    std::string m_strAppVersion;
    std::string m_strAppName = "undefined";
    std::string m_strPendingParameters;
};

// An HTTPS client with certificate checks for the settings' host.
std::unique_ptr<CHttpClient> MakeStatisticsTransport(const AnalyticsSettings& settings);

// Percent-encodes everything but the unreserved characters.
std::string PercentEncode(const std::string& text);

// The client's identity and the machine's facts for the hits.
bool IsAnalyticsDisabled();
std::string GetClientGuid();
std::string NewGuidString();
std::string GetOsVersion();
