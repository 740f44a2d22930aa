// The statistics' hits against hosts that misbehave: a redirect is never
// followed, a hit a host holds ends by its deadline and at the client's end,
// and a host that keeps what the client closed is given no more than a few.
#include "D3DApplication/Statistics/HttpClient.h"

#include "HitCollector.h"
#include "HoldingHost.h"
#include "LoopbackServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace {

// A plain client of a local port whose requests have the deadline given.
std::unique_ptr<CHttpClient> LocalClient(unsigned short port, DWORD deadlineMs = CHttpClient::kRequestDeadlineMs)
{
    std::unique_ptr<CHttpClient> client(new CHttpClient(std::string()));
    client->SetHost("127.0.0.1");
    client->SetPort(port);
    client->SetRequestDeadline(deadlineMs);
    return client;
}

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

// A hit the host holds costs the run 30 s at most, the shipped deadline every client starts with (the tests below set
// shorter ones of their own): changing it changes what a hit may hold, and this test names it.
TEST(StatisticsBounds, EveryClientStartsWithTheShipped30SecondDeadline)
{
    EXPECT_EQ(30000u, CHttpClient::kRequestDeadlineMs);
    EXPECT_EQ(CHttpClient::kRequestDeadlineMs, CHttpClient(std::string()).RequestDeadline());
}

// A hit never needs another place: a host that redirects it, for good or for now, gets the hit and no more, and the
// place it names gets nothing.
TEST(StatisticsBounds, AHitIsNeverRedirected)
{
    for (const char* status : {"301 Moved Permanently", "302 Found", "303 See Other", "307 Temporary Redirect",
                 "308 Permanent Redirect"}) {
        SCOPED_TRACE(status);
        CHitCollector elsewhere(1);
        int asked = 0;
        LoopbackServer redirecting(
                [&](LoopbackConnection& connection) {
                    ++asked;
                    AnswerWithRedirect(connection, status,
                            "http://127.0.0.1:" + std::to_string(elsewhere.Port()) + "/collect");
                },
                1);
        {
            std::unique_ptr<CHttpClient> client = LocalClient(redirecting.Port());
            client->Post("v=1&t=event&ea=redirect");
            EXPECT_TRUE(client->WaitForPendingRequests(10000)) << "the redirect's answer ended the hit";
        }
        redirecting.Join();
        EXPECT_EQ(1, asked);
        EXPECT_TRUE(elsewhere.Hits().empty()) << "the hit followed the redirect";
    }
}

// A host that takes a hit and answers nothing, or trickles an answer whose head never ends, holds the hit until its
// deadline and no longer; a silent host then sees the connection closed (each of the request's waits has the
// deadline too). Wine's WinINet reads on from a trickling host after the request is closed, so there only the client
// is seen to let go. A hit still on its way when the client goes is cancelled after the client's short grace.
TEST(StatisticsBounds, AHitAHostHoldsEndsByItsDeadline)
{
    const struct {
        const char* what;
        CHoldingHost::Answer answer;
        bool closeSeen;
    } cases[] = {
            {"a host that answers nothing", CHoldingHost::Answer::kNothing, true},
            {"a host that trickles a head that never ends", CHoldingHost::Answer::kTrickle, false},
    };
    // What each case saw, read here: the cases run side by side (each mostly waits for a deadline or the grace), each
    // with a host and a client of its own.
    struct Seen {
        bool ended = false;
        double held = 0;
        bool closed = false;
        int taken = 0;
        double ending = 0;
    };
    Seen seen[2];
    std::thread runs[2];
    for (int i = 0; i < 2; ++i) {
        runs[i] = std::thread([&cases, &seen, i] {
            CHoldingHost host(cases[i].answer);
            std::unique_ptr<CHttpClient> client = LocalClient(host.Port(), 1000);
            const auto start = std::chrono::steady_clock::now();
            client->Post("v=1&t=event&ea=held");
            seen[i].ended = client->WaitForPendingRequests(10000);
            seen[i].held = SecondsSince(start);
            if (cases[i].closeSeen) seen[i].closed = host.WaitForClosed(1);
            seen[i].taken = host.Taken();

            // The client's end: a hit with the whole default deadline ahead is cancelled after the grace.
            client = LocalClient(host.Port());
            client->Post("v=1&t=event&ea=end");
            const auto ending = std::chrono::steady_clock::now();
            client.reset();
            seen[i].ending = SecondsSince(ending);
        });
    }
    for (std::thread& run : runs) run.join();
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_TRUE(seen[i].ended) << "the hit outlived its deadline";
        EXPECT_LE(0.9, seen[i].held) << "the hit ended before its deadline";
        if (cases[i].closeSeen) {
            EXPECT_TRUE(seen[i].closed) << "the connection stayed open";
        }
        EXPECT_EQ(1, seen[i].taken);
        EXPECT_GT(8.0, seen[i].ending) << "the client's end waited for the hit";
    }
}

// A host that keeps connections the client closed at their deadline (as Wine lets a trickling one do) is given no
// more than a few: past them the client sends nothing.
TEST(StatisticsBounds, AHostThatKeepsWhatWasClosedGetsNoMoreThanAFew)
{
    CHoldingHost host(CHoldingHost::Answer::kTrickle);
    std::unique_ptr<CHttpClient> client = LocalClient(host.Port(), 300);
    for (int hit = 0; hit < 3 * CHttpClient::kMostRequestsHeld; ++hit) {
        client->Post("v=1&t=event&ea=kept");
        ASSERT_TRUE(client->WaitForPendingRequests(10000)) << "hit " << hit << " outlived its deadline";
    }
    EXPECT_LE(1, host.Taken());
    EXPECT_GE(CHttpClient::kMostRequestsHeld, host.MostOpen()) << "connections held open at once";
}
