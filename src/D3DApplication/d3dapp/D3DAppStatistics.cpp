// The framework's usage statistics: the session's start with its screen view,
// and the keep-alive hits of the main loop.
#include "D3DApplication/d3dapp/D3DApp.h"

#include "D3DApplication/Statistics/GoogleAnalytics.h"
#include "D3DApplication/d3dapp/FrameworkPlatform.h"
#include "Utils/FormatString.h"
#include "Utils/Timer.h"

void CD3DApplication::StartStatistics()
{
    if (IsAnalyticsDisabled()) return;
    std::string productName = GetProductName();
    for (char& c : productName)
        if (c == ' ') c = '_';
    const std::string buildHash = GetBuildHash();
    const std::string clientId = GetClientGuid();
    if (clientId.empty()) return;

    // A client held before ends its session as it goes.
    const AnalyticsSettings settings = AnalyticsSettings::Read();
    m_pStatistics
            = std::make_shared<GoogleAnalytics>(clientId, settings, m_pPlatform->CreateStatisticsTransport(settings));
    m_pStatistics->SetAppName(productName);
    const size_t underscore = buildHash.find_last_of('_');
    m_pStatistics->SetAppVersion(underscore == std::string::npos ? buildHash : buildHash.substr(underscore + 1));
    m_pStatistics->SetScreenResolution(FormatString(
            "%ux%u", static_cast<unsigned>(m_d3dpp.BackBufferWidth), static_cast<unsigned>(m_d3dpp.BackBufferHeight)));
    m_pStatistics->SetUserLanguage(GetLanguage());
    m_pStatistics->SetCustomDimension(1, GetOsVersion());
    m_pStatistics->SetCustomDimension(3, m_bWallpaperMode ? "True" : "False");
    m_pStatistics->SetCustomDimension(4, FormatString("%u", static_cast<unsigned>(m_dwNumMonitors)));
    m_pStatistics->SetSessionControl(true);
    m_strStatisticsScreen = FormatString("%s/%s", m_bWallpaperMode ? "Wallpaper" : "Screensaver", productName.c_str());
    m_pStatistics->SendScreenview(m_strStatisticsScreen);
    m_fLastStatisticsHit = static_cast<float>(m_pAppTimer->GetTime());
}

void CD3DApplication::SendStatisticsHit(bool newScreenView)
{
    if (!m_pStatistics) return;
    if (newScreenView)
        m_pStatistics->SendScreenview(m_strStatisticsScreen);
    else
        m_pStatistics->SendEvent("supportSession");
}

void CD3DApplication::KeepStatisticsAlive()
{
    if (!m_pStatistics) return;
    const float now = static_cast<float>(m_pAppTimer->GetTime());
    // The timer starts again at the first frame and wraps after weeks: the count then starts from there, or
    // the hits would stop until the timer caught up with the last one.
    if (now < m_fLastStatisticsHit) m_fLastStatisticsHit = now;
    if (now - m_fLastStatisticsHit > 300.0f) {
        // After half an hour the service has ended the session: a screen view starts a new one.
        SendStatisticsHit(now - m_fLastStatisticsHit > 1800.0f);
        m_fLastStatisticsHit = static_cast<float>(m_pAppTimer->GetTime());
    }
}
