// The framework's statistics over a run: the session's first hit filled from
// the application's facts, and the main loop's keep-alive driven through the
// application timer, delivered through the platform's transport to a server of
// the test.
#include "FakeFrameworkPlatform.h"
#include "D3DApplication/Statistics/GoogleAnalytics.h"
#include "D3DApplication/d3dapp/D3DApp.h"
#include "Utils/ProductIdentity.h"
#include "Utils/SystemUtils.h"
#include "Utils/Timer.h"

#include "HitCollector.h"
#include "SavedRegistryValue.h"
#include "D3DApplicationTestAccess.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Hands the statistics a plain connection to the test's server.
class CStatisticsPlatform : public FakeFrameworkPlatform {
public:
    explicit CStatisticsPlatform(CHitCollector& server) : m_Server(server) { }
    std::unique_ptr<CHttpClient> CreateStatisticsTransport(const AnalyticsSettings&) override
    {
        return m_Server.Transport();
    }

private:
    CHitCollector& m_Server;
};

class CStatisticsApp : public CD3DApplication {
public:
    CStatisticsApp(FakeFrameworkPlatform& platform, const std::string& buildHash)
        : CD3DApplication(std::string()), m_strBuildHash(buildHash)
    {
        SetPlatform(&platform);
        SetPowerPlatform(&platform);
    }
    std::string GetProductName() override { return "Velmora 3D  Screensaver"; }
    std::string GetBuildHash() override { return m_strBuildHash; }
    std::string GetLanguage() override { return "de-AT"; }

private:
    std::string m_strBuildHash;
};

class StatisticsRun : public ::testing::Test {
protected:
    // The client's identity is the machine's; the statistics must be on.
    TestSupport::SavedRegistryValue clientId {HKEY_LOCAL_MACHINE, kMakerKey, "ClientGuid"};
    TestSupport::SavedRegistryValue disabled {HKEY_LOCAL_MACHINE, kMakerKey, "DisableAnalytics"};

    void SetUp() override { DeleteRegistryValue(HKEY_LOCAL_MACHINE, kMakerKey, "DisableAnalytics", true); }

    // What every hit of this machine's client starts with.
    static std::string Base()
    {
        return "v=1&tid=" + PercentEncode(AnalyticsSettings::Read().PropertyId) + "&ds=app&cid="
                + PercentEncode(GetClientGuid());
    }
};

} // namespace

TEST_F(StatisticsRun, TheSessionStartsWithAScreenViewOfTheRunsFacts)
{
    const struct {
        bool wallpaper;
        const char* buildHash;
        const char* expected; // after the base
    } cases[] = {
            {true, "main_2026_12_14_4099b6d",
                    "&t=screenview&cd=Wallpaper%2FVelmora_3D__Screensaver&sr=1280x720&ul=de-AT&av=4099b6d"
                    "&an=Velmora_3D__Screensaver&cd1=OS&cd3=True&cd4=2&sc=start"},
            {false, "4099b6d",
                    "&t=screenview&cd=Screensaver%2FVelmora_3D__Screensaver&sr=1280x720&ul=de-AT&av=4099b6d"
                    "&an=Velmora_3D__Screensaver&cd1=OS&cd3=False&cd4=2&sc=start"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.buildHash);
        CHitCollector server(2); // the start and the end of the session
        CStatisticsPlatform platform(server);
        std::string expected = Base() + c.expected;
        expected.replace(expected.find("OS"), 2, PercentEncode(GetOsVersion()));
        CStatisticsApp app(platform, c.buildHash);
        CD3DApplicationTestAccess::WallpaperMode(app) = c.wallpaper;
        CD3DApplicationTestAccess::PresentParameters(app).BackBufferWidth = 1280;
        CD3DApplicationTestAccess::PresentParameters(app).BackBufferHeight = 720;
        CD3DApplicationTestAccess::NumMonitors(app) = 2;
        CD3DApplicationTestAccess::StartStatistics(app);
        ASSERT_NE(nullptr, CD3DApplicationTestAccess::Statistics(app));
        const std::vector<CHitCollector::Hit> hits = server.WaitFor(1);
        ASSERT_EQ(1u, hits.size());
        EXPECT_EQ(expected, hits[0].body);
    }
}

TEST_F(StatisticsRun, SwitchedOffNothingStarts)
{
    WriteRegistryString(HKEY_LOCAL_MACHINE, kMakerKey, "DisableAnalytics", "yes", true);
    CHitCollector server(1);
    CStatisticsPlatform platform(server);
    CStatisticsApp app(platform, "1");
    CD3DApplicationTestAccess::StartStatistics(app);
    EXPECT_EQ(nullptr, CD3DApplicationTestAccess::Statistics(app));
    CD3DApplicationTestAccess::KeepStatisticsAlive(app);
}

TEST_F(StatisticsRun, TheKeepAliveFollowsTheApplicationTimer)
{
    CHitCollector server(8);
    CStatisticsPlatform platform(server);
    CStatisticsApp app(platform, "7");
    CD3DApplicationTestAccess::WallpaperMode(app) = true;
    CD3DApplicationTestAccess::StartStatistics(app);
    ASSERT_EQ(1u, server.WaitFor(1).size());

    // The timer is set far from the last hit: whatever a loaded machine adds to it only widens the gaps.
    const std::string screenView = Base() + "&t=screenview&cd=Wallpaper%2FVelmora_3D__Screensaver";
    const std::string keepAlive = Base() + "&t=event&ec=general&ea=supportSession";
    const struct {
        const char* name;
        float afterLastHit; // seconds of the application timer since the last hit
        bool restart;       // the timer starts again from 0 instead (the first frame does that)
        const std::string* hit;
    } steps[] = {
            {"within five minutes", 250.0f, false, nullptr},
            {"past five minutes", 301.0f, false, &keepAlive},
            {"five minutes after that hit", 250.0f, false, nullptr},
            {"past five minutes again", 301.0f, false, &keepAlive},
            {"past half an hour: a new session", 1801.0f, false, &screenView},
            {"the timer starts again", 0.0f, true, nullptr},
            {"five minutes after the restart", 350.0f, true, &keepAlive},
            {"then as before", 301.0f, false, &keepAlive},
    };
    size_t expectedHits = 1;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        CD3DApplicationTestAccess::AppTimer(app)->SetTime(step.restart ? step.afterLastHit : CD3DApplicationTestAccess::LastStatisticsHit(app) + step.afterLastHit);
        CD3DApplicationTestAccess::KeepStatisticsAlive(app);
        if (!step.hit) continue;
        ++expectedHits;
        const std::vector<CHitCollector::Hit> hits = server.WaitFor(expectedHits);
        ASSERT_EQ(expectedHits, hits.size());
        const std::string& body = hits.back().body;
        EXPECT_EQ(0u, body.find(*step.hit)) << body;
        EXPECT_EQ(std::string::npos, body.find("&sc=")) << "one session control a run: " << body;
    }
    // Nothing went out between the steps that expected a hit.
    ASSERT_TRUE(CD3DApplicationTestAccess::Statistics(app)->Transport().WaitForPendingRequests(60000));
    EXPECT_EQ(expectedHits, server.Hits().size());
}
