// A log collector at `LogsRootDir` `\\.\pipe\`: taken only when SYSTEM or an administrator serves it, and never
// connected with more than identification, so that a user's program that made the collector's name first gets no log
// and can't act as whoever's run connected; one that drops the run, or stops reading it, is said in the event log. Wine reports the pipe's
// server process for real, and starts a process with a token the test restricted (CreateProcessAsUser): a collector
// served by a process whose Administrators group is for denying only is a user's program to the real judgement.
#include "ChildProcess.h"
#include "TestFiles.h"

#include "Utils/Log.h"
#include "Utils/LogLossReport.h"
#include "Utils/LogUnfinishedMark.h"
#include "Utils/LogWriter.h"
#include "Utils/ProgramFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr DWORD kServerMs = 10000;
// What a collector in a process of its own serves, and the event it sets once it listens.
const char kCollectorNameVariable[] = "VELMORA_LOG_COLLECTOR";
const char kCollectorReadyVariable[] = "VELMORA_LOG_COLLECTOR_READY";

// One pipe instance at the name, listening from the start and served on a thread of its own. It takes one
// connection and answers it: reading what arrives, after trying to act as the client (ImpersonateNamedPipeClient,
// then the level of the token it got); or dropping it at once, its handle closed or the connection ended; or reading
// the first kStopAfterBytes and then nothing, the connection kept, until the test lets it go (Release), when it
// closes its pipe.
class CollectorStandIn {
public:
    enum class Answer { Reads, ClosesAtOnce, DisconnectsAtOnce, StopsReading };
    static constexpr size_t kStopAfterBytes = 6 * 1024;

    explicit CollectorStandIn(const std::string& name, Answer answer = Answer::Reads)
        : name(name),
          answer(answer),
          pipe(CreateNamedPipeA(name.c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED, PIPE_TYPE_BYTE | PIPE_WAIT, 1,
                  0, 65536, 0, nullptr)),
          answered(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
          stopped(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
          released(CreateEventW(nullptr, TRUE, FALSE, nullptr))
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
        CloseHandle(answered);
        CloseHandle(stopped);
        CloseHandle(released);
    }
    CollectorStandIn(const CollectorStandIn&) = delete;
    CollectorStandIn& operator=(const CollectorStandIn&) = delete;

    bool Made() const { return pipe != INVALID_HANDLE_VALUE; }
    // Once the client's end closed: what the server read. A connection that never came is made here, so that the
    // server's wait ends.
    const std::string& Finish()
    {
        Release();
        if (!server.joinable()) return received;
        if (WaitForSingleObject(answered, 0) != WAIT_OBJECT_0) {
            const HANDLE client
                    = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
            if (client != INVALID_HANDLE_VALUE) CloseHandle(client);
        }
        server.join();
        return received;
    }
    // Waits until the server answered its connection: tried to act as its client, or dropped it.
    bool WaitForAnswer() const { return WaitForSingleObject(answered, kServerMs) == WAIT_OBJECT_0; }
    // Waits until a server that stops reading has read what it reads.
    bool WaitUntilStopped() const { return WaitForSingleObject(stopped, kServerMs) == WAIT_OBJECT_0; }
    // A server that stopped reading closes its pipe.
    void Release() { SetEvent(released); }
    // What the server got: whether ImpersonateNamedPipeClient succeeded and the level of the token it then held.
    bool impersonationTaken = false;
    SECURITY_IMPERSONATION_LEVEL level = SecurityAnonymous;
    std::string received;

private:
    void Serve(bool connected, bool pending)
    {
        DWORD count = 0;
        if (pending) connected = GetOverlappedResult(pipe, &connect, &count, TRUE) != FALSE;
        if (connected && (answer == Answer::ClosesAtOnce || answer == Answer::DisconnectsAtOnce)) {
            if (answer == Answer::DisconnectsAtOnce) {
                DisconnectNamedPipe(pipe);
            } else {
                CloseHandle(pipe);
                pipe = INVALID_HANDLE_VALUE;
            }
            SetEvent(answered);
            return;
        }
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
        SetEvent(answered);
        if (!connected) return;
        char buffer[4096];
        OVERLAPPED read = {};
        read.hEvent = connect.hEvent;
        for (;;) {
            DWORD size = sizeof(buffer);
            if (answer == Answer::StopsReading) {
                if (received.size() >= kStopAfterBytes) break;
                size = DWORD(std::min(kStopAfterBytes - received.size(), sizeof(buffer)));
            }
            ResetEvent(read.hEvent);
            if (!ReadFile(pipe, buffer, size, nullptr, &read) && GetLastError() != ERROR_IO_PENDING) break;
            if (!GetOverlappedResult(pipe, &read, &count, TRUE) || count == 0) break;
            received.append(buffer, count);
        }
        if (answer != Answer::StopsReading) return;
        SetEvent(stopped);
        WaitForSingleObject(released, INFINITE);
        CloseHandle(pipe);
        pipe = INVALID_HANDLE_VALUE;
    }

    std::string name;
    Answer answer;
    HANDLE pipe;
    HANDLE answered;
    HANDLE stopped;
    HANDLE released;
    OVERLAPPED connect = {};
    std::thread server;
};

std::string PipeFolder(const char* what)
{
    return "\\\\.\\pipe\\velmora-log-" + std::string(what) + "-" + std::to_string(GetCurrentProcessId()) + "\\";
}

// This process's token as a primary token of its own; with `denyOnlyAdministrators` the Administrators group is for
// denying only (CreateRestrictedToken), as in a standard user's token or an administrator's filtered one under UAC.
// Wine 8 keeps the group's attributes so (not enabled, for denying only); its filtered token (TokenLinkedToken)
// keeps the group enabled, so it can't stand in.
HANDLE ServerToken(bool denyOnlyAdministrators)
{
    HANDLE own = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_DUPLICATE | TOKEN_QUERY | TOKEN_ASSIGN_PRIMARY, &own))
        return nullptr;
    HANDLE token = nullptr;
    if (denyOnlyAdministrators) {
        BYTE administrators[SECURITY_MAX_SID_SIZE];
        DWORD size = sizeof(administrators);
        SID_AND_ATTRIBUTES denyOnly = {administrators, 0};
        if (!CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, administrators, &size)
                || !CreateRestrictedToken(own, 0, 1, &denyOnly, 0, nullptr, 0, nullptr, &token))
            token = nullptr;
    } else if (!DuplicateTokenEx(own, TOKEN_ALL_ACCESS, nullptr, SecurityImpersonation, TokenPrimary, &token)) {
        token = nullptr;
    }
    CloseHandle(own);
    return token;
}

// A collector served by a process of its own, a second copy of this program started with the token given
// (LogPipeChild.DISABLED_ServesOneRun): the account the judgement reads is that process's.
class CollectorProcess {
public:
    CollectorProcess(const std::string& pipeName, HANDLE token)
        : output(TempFilePath(("velmora-log-collector-" + std::to_string(GetCurrentProcessId()) + ".txt").c_str())),
          readyName("velmora-log-collector-ready-" + std::to_string(GetCurrentProcessId())),
          ready(CreateEventA(nullptr, TRUE, FALSE, readyName.c_str()))
    {
        DeleteFileA(output.c_str());
        const std::string arguments = ChildTestArguments("LogPipeChild.DISABLED_ServesOneRun");
        std::wstring commandLine = L"\"" + ProgramPathW() + L"\" " + std::wstring(arguments.begin(), arguments.end());
        SetEnvironmentVariableA(ChildOutputVariable, output.c_str());
        SetEnvironmentVariableA(kCollectorNameVariable, pipeName.c_str());
        SetEnvironmentVariableA(kCollectorReadyVariable, readyName.c_str());
        STARTUPINFOW startup = {};
        startup.cb = sizeof(startup);
        if (!CreateProcessAsUserW(
                    token, nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
            process = PROCESS_INFORMATION();
        for (const char* variable : {ChildOutputVariable, kCollectorNameVariable, kCollectorReadyVariable})
            SetEnvironmentVariableA(variable, nullptr);
    }
    ~CollectorProcess()
    {
        if (process.hProcess) {
            if (WaitForSingleObject(process.hProcess, 0) != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 1);
            CloseHandle(process.hThread);
            CloseHandle(process.hProcess);
        }
        CloseHandle(ready);
        DeleteFileA(output.c_str());
    }
    CollectorProcess(const CollectorProcess&) = delete;
    CollectorProcess& operator=(const CollectorProcess&) = delete;

    DWORD Id() const { return process.dwProcessId; }
    // Started, and its pipe listening.
    ::testing::AssertionResult Listening() const
    {
        if (!process.hProcess) return ::testing::AssertionFailure() << "not started (error " << GetLastError() << ")";
        const HANDLE events[] = {ready, process.hProcess};
        const DWORD woken = WaitForMultipleObjects(2, events, FALSE, kServerMs);
        if (woken == WAIT_OBJECT_0) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
                << (woken == WAIT_OBJECT_0 + 1 ? "it ended before its pipe listened" : "its pipe did not listen");
    }
    // Once the run let go of the pipe: what the collector read, after "served: ".
    std::string Received() const
    {
        DWORD exitCode = 1;
        if (WaitForSingleObject(process.hProcess, kServerMs) != WAIT_OBJECT_0) return "the collector did not end";
        GetExitCodeProcess(process.hProcess, &exitCode);
        if (exitCode != 0) return "the collector ended with " + std::to_string(exitCode);
        return ReadWholeFile(output);
    }

private:
    std::string output;
    std::string readyName;
    HANDLE ready;
    PROCESS_INFORMATION process = {};
};

class LogPipe : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetLogLossReporter([this](const std::string& text) { losses.push_back(text); });
    }
    void TearDown() override { SetLogLossReporter(nullptr); }
    std::vector<std::string> losses;
};

// The collector in a process of its own, judged by the system from that process's token: a user's program (the
// Administrators group for denying only) is passed by and said, the loss reported once no name is left, and it
// receives nothing; an administrator's account, as Wine gives its services (Wine has no SYSTEM account to give),
// gets the log.
TEST_F(LogPipe, TheServersOwnTokenDecidesWhetherItGetsTheLog)
{
    struct ServerAccount {
        const char* what;
        bool denyOnlyAdministrators;
        bool taken;
    };
    const ServerAccount accounts[] = {
            {"a user's program", true, false},
            {"a service's account", false, true},
    };
    for (const ServerAccount& account : accounts) {
        SCOPED_TRACE(account.what);
        losses.clear();
        const std::string log = PipeFolder(account.taken ? "service" : "user") + "Velmora.log";
        const HANDLE token = ServerToken(account.denyOnlyAdministrators);
        ASSERT_NE(nullptr, token) << GetLastError();
        CollectorProcess collector(log, token);
        CloseHandle(token);
        ASSERT_TRUE(collector.Listening());
        {
            CLogFile file;
            EXPECT_EQ(account.taken, file.OpenFile(log.c_str()));
            LogPrintf(&file, "a line of the run\n");
            file.Close();
        }
        const std::string received = collector.Received();
        if (account.taken) {
            EXPECT_TRUE(losses.empty()) << losses.front();
            EXPECT_NE(std::string::npos, received.find("served: ")) << received;
            EXPECT_NE(std::string::npos, received.find("a line of the run")) << received;
            continue;
        }
        ASSERT_EQ(1u, losses.size());
        EXPECT_NE(std::string::npos,
                losses[0].find("WARNING: the log's name " + log + " was not used: its server (process "
                        + std::to_string(collector.Id())
                        + ") runs as a user's account, not as SYSTEM or an administrator\n"))
                << losses[0];
        EXPECT_EQ("served: ", received) << "the user's program received the log";
    }
}

// The collector's side of the test above, in the process the test started with the account to judge: serves one run
// and writes what it read.
TEST(LogPipeChild, DISABLED_ServesOneRun)
{
    const char* name = std::getenv(kCollectorNameVariable);
    const char* readyName = std::getenv(kCollectorReadyVariable);
    ASSERT_TRUE(name && readyName && !ChildOutputPath().empty());
    CollectorStandIn collector(name);
    ASSERT_TRUE(collector.Made()) << GetLastError();
    const HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, readyName);
    ASSERT_NE(nullptr, ready) << GetLastError();
    SetEvent(ready);
    CloseHandle(ready);
    ASSERT_TRUE(collector.WaitForAnswer()) << "no run connected";
    WriteWholeFile(ChildOutputPath(), "served: " + collector.Finish());
}

// A collector that takes the run's connection and drops it, its pipe closed or the connection ended, at once or under a
// write that waited on it (it had stopped reading): the run writes to it no more and says so in the event log, once,
// with the system's word for how it went and what was lost; the run's text stays in memory. (Wine still tells a
// dropped pipe's server process, so the open is taken and the first write finds the pipe gone.)
TEST_F(LogPipe, ACollectorThatDropsTheRunIsSaidInTheEventLog)
{
    struct Drop {
        const char* what;
        const char* folder;
        CollectorStandIn::Answer answer;
        DWORD error;          // what the write that found it gone was told
        unsigned linesBefore; // lines logged before it went (the drop under a write: enough to fill its pipe)
    };
    const Drop drops[] = {
            {"closes at once", "closes", CollectorStandIn::Answer::ClosesAtOnce, ERROR_NO_DATA, 1},
            {"disconnects at once", "disconnects", CollectorStandIn::Answer::DisconnectsAtOnce,
                    ERROR_PIPE_NOT_CONNECTED, 1},
            {"closes under a waiting write", "waiting", CollectorStandIn::Answer::StopsReading, ERROR_BROKEN_PIPE,
                    2000},
    };
    for (const Drop& drop : drops) {
        SCOPED_TRACE(drop.what);
        losses.clear();
        const std::string log = PipeFolder(drop.folder) + "Velmora.log";
        CollectorStandIn collector(log, drop.answer);
        ASSERT_TRUE(collector.Made()) << GetLastError();
        CLogFile file;
        ASSERT_TRUE(file.OpenFile(log.c_str()));
        ASSERT_TRUE(collector.WaitForAnswer());
        for (unsigned i = 1; i <= drop.linesBefore; ++i)
            LogPrintf(&file, "line %u the collector never takes, long enough to fill its pipe when it stops reading\n",
                    i);
        if (drop.answer == CollectorStandIn::Answer::StopsReading) {
            ASSERT_TRUE(collector.WaitUntilStopped());
            // The run's write waits on the pipe, and the collector closes it then.
            EXPECT_FALSE(file.Flush(500)) << "the collector took the rest";
            collector.Release();
        }
        EXPECT_FALSE(file.Flush(kServerMs));
        LogPrintf(&file, "a line after it went\n");
        file.Close();
        EXPECT_NE(std::string::npos, file.GetText().find("a line after it went")) << file.GetText();
        ASSERT_EQ(1u, losses.size());
        const std::string said = "This run's log " + log + " stopped taking messages: its reader closed it (error "
                + std::to_string(drop.error) + "); ";
        ASSERT_EQ(said, losses[0].substr(0, said.size())) << losses[0];
        const unsigned long long lost = std::stoull(losses[0].substr(said.size()));
        // Those of the write it refused (the collector read some of a waiting one), and none of those before.
        EXPECT_GE(lost, 1u);
        EXPECT_LE(lost, drop.linesBefore);
        EXPECT_EQ(said + std::to_string(lost)
                        + " log messages did not reach it, and the run's later messages stay in memory only.\n",
                losses[0]);
        RemoveLogUnfinishedMark(log);
    }
}

// A collector that reads the first 6 KB and then nothing, keeping the connection: the run's writes wait on it, and
// when the log's close has waited its bound, or the run's bounded end (and the crash path) its own, the event log says
// what the collector had not taken, once; the run's text stays in memory.
TEST_F(LogPipe, ACollectorThatStopsReadingIsSaidInTheEventLogWhenTheLogEnds)
{
    const struct {
        const char* what;
        bool boundedEnd;
        DWORD boundMs;
    } ends[] = {
            {"the log's close", false, kLogDrainBoundMs},
            {"the run's bounded end, then the close", true, 500},
    };
    for (const auto& end : ends) {
        SCOPED_TRACE(end.what);
        losses.clear();
        const std::string log = PipeFolder(end.boundedEnd ? "stops-bounded" : "stops") + "Velmora.log";
        CollectorStandIn collector(log, CollectorStandIn::Answer::StopsReading);
        ASSERT_TRUE(collector.Made()) << GetLastError();
        {
            CLogFile file;
            ASSERT_TRUE(file.OpenFile(log.c_str()));
            // Far past what the pipe holds unread (64 KB) and what the collector reads.
            for (int i = 1; i <= 2000; ++i)
                LogPrintf(&file, "line %d of a run whose collector stopped reading, long enough to fill its pipe\n", i);
            ASSERT_TRUE(collector.WaitUntilStopped());
            EXPECT_FALSE(file.Flush(500)) << "the collector took the rest";
            EXPECT_TRUE(losses.empty()) << losses.front();
            if (end.boundedEnd) {
                EXPECT_FALSE(file.FlushOrNoteUnfinished(end.boundMs));
            }
            file.Close();
            EXPECT_NE(std::string::npos, file.GetText().find("line 2000 of a run")) << "kept in memory";
        }
        ASSERT_EQ(1u, losses.size());
        const std::string said = "This run's log " + log + " held the run's last ";
        ASSERT_EQ(said, losses[0].substr(0, said.size())) << losses[0];
        const unsigned long long held = std::stoull(losses[0].substr(said.size()));
        EXPECT_GT(held, 0u);
        EXPECT_LE(held, 2000u);
        EXPECT_EQ(said + std::to_string(held)
                        + " log messages unwritten when the log ended: its writes had not returned within "
                        + std::to_string(end.boundMs)
                        + " ms (a reader that stopped reading, a storage that stopped answering), and what it had not "
                          "taken is lost.\n",
                losses[0]);
        // Let go, the collector closes its pipe under the write that waited: that loss was said already.
        EXPECT_EQ(CollectorStandIn::kStopAfterBytes, collector.Finish().size());
        EXPECT_EQ(1u, losses.size());
        RemoveLogUnfinishedMark(log);
    }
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
        ASSERT_TRUE(collector.WaitForAnswer());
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
        ASSERT_TRUE(collector.WaitForAnswer());
        file.Close();
    }
    collector.Finish();
    if (collector.impersonationTaken) {
        EXPECT_LE(collector.level, SecurityIdentification) << "the server could act as the run's user";
    }
}

} // namespace
