// A log collector at `LogsRootDir` `\\.\pipe\`: taken only when SYSTEM or an administrator serves it, and never
// connected with more than identification, so that a user's program that made the collector's name first gets no log
// and can't act as whoever's run connected. Wine reports the pipe's server process for real; the account is judged
// through a stand-in where Wine can't make one (every program here runs as an administrator).
#include "Utils/Log.h"
#include "Utils/LogLossReport.h"
#include "Utils/PipeServerAccount.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

constexpr DWORD kServerMs = 10000;

// One pipe instance at the name, listening from the start and served on a thread of the test's: it takes one
// connection, tries to act as the client (ImpersonateNamedPipeClient, then the level of the token it got) and reads
// what arrives.
class CollectorStandIn {
public:
    explicit CollectorStandIn(const std::string& name)
        : name(name),
          pipe(CreateNamedPipeA(name.c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED, PIPE_TYPE_BYTE | PIPE_WAIT, 1,
                  0, 65536, 0, nullptr)),
          impersonated(CreateEventW(nullptr, TRUE, FALSE, nullptr))
    {
        if (pipe == INVALID_HANDLE_VALUE) return;
        // Listening before any client comes: a run that connects, writes and closes at once still finds it.
        connect.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        const bool connected = ConnectNamedPipe(pipe, &connect) || GetLastError() == ERROR_PIPE_CONNECTED;
        const bool pending = !connected && GetLastError() == ERROR_IO_PENDING;
        server = std::thread([this, connected, pending] { Serve(connected, pending); });
    }
    ~CollectorStandIn()
    {
        Finish();
        if (pipe != INVALID_HANDLE_VALUE) CloseHandle(pipe);
        if (connect.hEvent) CloseHandle(connect.hEvent);
        CloseHandle(impersonated);
    }
    CollectorStandIn(const CollectorStandIn&) = delete;
    CollectorStandIn& operator=(const CollectorStandIn&) = delete;

    bool Made() const { return pipe != INVALID_HANDLE_VALUE; }
    // Once the client's end closed: what the server read. A connection that never came is made here, so that the
    // server's wait ends.
    const std::string& Finish()
    {
        if (!server.joinable()) return received;
        if (WaitForSingleObject(impersonated, 0) != WAIT_OBJECT_0) {
            const HANDLE client
                    = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
            if (client != INVALID_HANDLE_VALUE) CloseHandle(client);
        }
        server.join();
        return received;
    }
    // Waits until the server tried to act as its client.
    bool WaitForImpersonation() const { return WaitForSingleObject(impersonated, kServerMs) == WAIT_OBJECT_0; }
    // What the server got: whether ImpersonateNamedPipeClient succeeded and the level of the token it then held.
    bool impersonationTaken = false;
    SECURITY_IMPERSONATION_LEVEL level = SecurityAnonymous;
    std::string received;

private:
    void Serve(bool connected, bool pending)
    {
        DWORD count = 0;
        if (pending) connected = GetOverlappedResult(pipe, &connect, &count, TRUE) != FALSE;
        if (connected && ImpersonateNamedPipeClient(pipe)) {
            impersonationTaken = true;
            HANDLE token = nullptr;
            if (OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token)) {
                DWORD size = 0;
                GetTokenInformation(token, TokenImpersonationLevel, &level, sizeof(level), &size);
                CloseHandle(token);
            }
            RevertToSelf();
        }
        SetEvent(impersonated);
        if (!connected) return;
        char buffer[4096];
        OVERLAPPED read = {};
        read.hEvent = connect.hEvent;
        for (;;) {
            ResetEvent(read.hEvent);
            if (!ReadFile(pipe, buffer, sizeof(buffer), nullptr, &read) && GetLastError() != ERROR_IO_PENDING) break;
            if (!GetOverlappedResult(pipe, &read, &count, TRUE) || count == 0) break;
            received.append(buffer, count);
        }
    }

    std::string name;
    HANDLE pipe;
    HANDLE impersonated;
    OVERLAPPED connect = {};
    std::thread server;
};

std::string PipeFolder(const char* what)
{
    return "\\\\.\\pipe\\velmora-log-" + std::string(what) + "-" + std::to_string(GetCurrentProcessId()) + "\\";
}

class LogPipe : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetLogLossReporter([this](const std::string& text) { losses.push_back(text); });
    }
    void TearDown() override
    {
        SetLogLossReporter(nullptr);
        SetPipeServerJudge(nullptr);
    }
    std::vector<std::string> losses;
};

// A pipe a program of the user's serves (made here, judged a user's through the stand-in): passed by, said, and the
// loss reported once no name is left; nothing reaches the server.
TEST_F(LogPipe, AUsersPipeGetsNoLog)
{
    const std::string log = PipeFolder("user") + "Velmora.log";
    CollectorStandIn collector(log);
    ASSERT_TRUE(collector.Made()) << GetLastError();
    std::vector<DWORD> asked;
    SetPipeServerJudge([&](DWORD serverProcessId, HANDLE) {
        asked.push_back(serverProcessId);
        return "its server (process " + std::to_string(serverProcessId) + ") runs as a user's program";
    });
    {
        CLogFile file;
        EXPECT_FALSE(file.OpenFile(log.c_str()));
        LogPrintf(&file, "a line of the user's run\n");
        file.Close();
    }
    ASSERT_EQ(std::vector<DWORD> {GetCurrentProcessId()}, asked) << "the pipe's server is this process";
    ASSERT_EQ(1u, losses.size());
    EXPECT_NE(std::string::npos,
            losses[0].find("WARNING: the log's name " + log + " was not used: its server (process "
                    + std::to_string(GetCurrentProcessId()) + ") runs as a user's program\n"))
            << losses[0];
    EXPECT_EQ("", collector.Finish()) << "the user's program received the log";
}

// The system's own judgement of a server Wine runs as an administrator (this process): the collector is taken and
// gets the log.
TEST_F(LogPipe, AnAdministratorsCollectorGetsTheLog)
{
    const std::string log = PipeFolder("admin") + "Velmora.log";
    CollectorStandIn collector(log);
    ASSERT_TRUE(collector.Made()) << GetLastError();
    {
        CLogFile file;
        ASSERT_TRUE(file.OpenFile(log.c_str()));
        LogPrintf(&file, "a line for the collector\n");
        file.Close();
    }
    EXPECT_TRUE(losses.empty());
    EXPECT_NE(std::string::npos, collector.Finish().find("a line for the collector")) << collector.Finish();
}

// Whoever serves the pipe learns at most who connected (identification), never acts as the run's user. Wine gives a
// pipe's server the client's full impersonation whatever the client asks: a client of the test's own asking for
// anonymity tells.
TEST_F(LogPipe, ItsServerMayIdentifyTheRunsUserButNeverActAsThem)
{
    {
        const std::string probe = PipeFolder("probe") + "Velmora.log";
        CollectorStandIn collector(probe);
        ASSERT_TRUE(collector.Made()) << GetLastError();
        const HANDLE client = CreateFileA(probe.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                SECURITY_SQOS_PRESENT | SECURITY_ANONYMOUS, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, client) << GetLastError();
        ASSERT_TRUE(collector.WaitForImpersonation());
        CloseHandle(client);
        collector.Finish();
        if (collector.impersonationTaken && collector.level > SecurityAnonymous)
            GTEST_SKIP() << "the platform gives a pipe's server more than its client allows";
    }
    const std::string log = PipeFolder("level") + "Velmora.log";
    CollectorStandIn collector(log);
    ASSERT_TRUE(collector.Made()) << GetLastError();
    {
        CLogFile file;
        ASSERT_TRUE(file.OpenFile(log.c_str()));
        ASSERT_TRUE(collector.WaitForImpersonation());
        file.Close();
    }
    collector.Finish();
    if (collector.impersonationTaken) {
        EXPECT_LE(collector.level, SecurityIdentification) << "the server could act as the run's user";
    }
}

} // namespace
