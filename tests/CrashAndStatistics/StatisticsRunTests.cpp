// The framework's statistics over a run: the start's screen view with the
// product's facts, and the main loop's keep-alive driven through the
// application timer, all sent through the transport seam to a server of the test.
#include "D3DApplication/Statistics/GoogleAnalytics.h"
#include "D3DApplication/Statistics/HttpClient.h"
#include "D3DApplication/d3dapp/D3DApp.h"
#include "FakeFrameworkPlatform.h"
#include "LoopbackServer.h"
#include "Utils/SystemUtils.h"
#include "Utils/Timer.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

namespace {

class CStatisticsPlatform : public FakeFrameworkPlatform {
public:
    std::unique_ptr<CHttpClient> CreateStatisticsTransport(const AnalyticsSettings&) override
    {
        std::unique_ptr<CHttpClient> transport(new CHttpClient(std::string()));
        transport->SetHost("127.0.0.1");
        transport->SetPort(port);
        return transport;
    }
    unsigned short port = 0;
};

class CProductApp : public CD3DApplication {
public:
    CProductApp() : CD3DApplication("/w") { }
    std::string GetProductName() override { return "Velmora Test Woods"; }
    std::string GetBuildHash() override { return "velmora_build_42"; }
    std::string GetLanguage() override { return "de"; }
};

// Keeps the bodies of the hits that arrive, one request per connection.
class HitRecorder {
public:
    LoopbackServer::Conversation Conversation()
    {
        return [this](LoopbackConnection& c) {
            std::string line;
            size_t length = 0;
            if (!c.ReadLine(line)) return;
            while (c.ReadLine(line) && !line.empty())
                if (_strnicmp(line.c_str(), "Content-Length:", 15) == 0) length = std::stoul(line.substr(15));
            std::string body;
            if (!c.ReadBytes(length, body)) return;
            {
                std::lock_guard<std::mutex> guard(m_lock);
                m_bodies.push_back(body);
            }
            c.Send("HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        };
    }
    std::vector<std::string> Bodies()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_bodies;
    }

private:
    std::mutex m_lock;
    std::vector<std::string> m_bodies;
};

bool Has(const std::string& body, const std::string& part)
{
    return body.find(part) != std::string::npos;
}

} // namespace

TEST(StatisticsRun, StartsWithTheProductsScreenViewAndKeepsTheSessionAlive)
{
    std::string disabled;
    if (SUCCEEDED(ReadRegistryString(HKEY_LOCAL_MACHINE, "Software\\Quorlin", "DisableAnalytics", disabled, true)))
        GTEST_SKIP() << "statistics are switched off in this prefix";
    HitRecorder hits;
    LoopbackServer server(hits.Conversation(), 5);
    CStatisticsPlatform platform;
    platform.port = server.Port();
    {
        CProductApp app;
        app.SetPlatform(&platform);
        app.m_bWallpaperMode = true;
        app.m_dwNumMonitors = 2;
        app.m_d3dpp.BackBufferWidth = 640;
        app.m_d3dpp.BackBufferHeight = 480;
        app.StartStatistics();
        ASSERT_TRUE(app.m_pStatistics);
        EXPECT_EQ("Wallpaper/Velmora_Test_Woods", app.m_strStatisticsScreen);

        const float start = app.m_fLastStatisticsHit;
        const struct {
            float after;
            const char* expected; // the hit sent, or null for none
        } passes[] = {{299.0f, nullptr}, {301.0f, "&t=event&ec=general&ea=supportSession"}, {500.0f, nullptr},
                {301.0f + 1801.0f, "&t=screenview&cd=Wallpaper%2FVelmora_Test_Woods"}};
        size_t sent = 1;
        for (const auto& pass : passes) {
            SCOPED_TRACE(pass.after);
            app.m_pAppTimer->SetTime(start + pass.after);
            app.KeepStatisticsAlive();
            if (pass.expected) {
                ++sent;
                EXPECT_NEAR(start + pass.after, app.m_fLastStatisticsHit, 1.0f) << "the clock restarts";
            }
            ASSERT_TRUE(app.m_pStatistics->Transport().WaitForPendingRequests(10000));
            const std::vector<std::string> bodies = hits.Bodies();
            ASSERT_EQ(sent, bodies.size());
            if (pass.expected) EXPECT_TRUE(Has(bodies.back(), pass.expected)) << bodies.back();
        }
    } // the end of the session goes with the application
    server.Join();

    const std::vector<std::string> bodies = hits.Bodies();
    ASSERT_EQ(5u, bodies.size());
    const std::string& first = bodies[0];
    for (const char* part : {"&t=screenview&cd=Wallpaper%2FVelmora_Test_Woods", "&sr=640x480", "&ul=de", "&av=42",
                 "&an=Velmora_Test_Woods", "&cd3=True", "&cd4=2", "&sc=start"}) {
        SCOPED_TRACE(part);
        EXPECT_TRUE(Has(first, part)) << first;
    }
    EXPECT_TRUE(Has(first, "&cd1=")) << "the system's version";
    EXPECT_TRUE(Has(bodies[4], "&ea=end")) << bodies[4];
    EXPECT_TRUE(Has(bodies[4], "&sc=end")) << bodies[4];
}
