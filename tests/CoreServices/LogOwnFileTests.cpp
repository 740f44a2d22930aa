// The log writes only a file of its own: whatever stands at a log name (a link to a user's file, a second name of one,
// a link to nothing or to a folder, a folder, a read-only file) is left as it was and passed by for the next name, and
// the file the run takes says so first; a run that can have no name at all says so in the event log. Under Wine a
// Unix link inside drive_c stands in for a Windows link (Wine opens through a link to a file whatever the flags say,
// so only where the opened file lies tells it), and a Unix hard link is one file under two names to Wine as well.
#include "UnixCommand.h"

#include "Utils/Log.h"
#include "Utils/LogLossReport.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>
#include <vector>

namespace {

const char kOwnFileTimePrefix[] = "[0-9]{2}:[0-9]{2}:[0-9]{2}:[0-9]{4} - ";
constexpr DWORD kOwnFileWriteMs = 10000;
const char kUsersNotes[] = "the user's own notes\r\n";

std::wstring WideAscii(const std::string& path)
{
    return std::wstring(path.begin(), path.end());
}

// The file's lines without their time prefixes; a line without one is kept whole, marked.
std::vector<std::string> LinesWithoutPrefixes(const std::string& file)
{
    std::vector<std::string> lines;
    const std::regex prefix(std::string("^") + kOwnFileTimePrefix);
    for (size_t start = 0, end; (end = file.find("\r\n", start)) != std::string::npos; start = end + 2) {
        const std::string line = file.substr(start, end - start);
        std::smatch match;
        lines.push_back(std::regex_search(line, match, prefix) ? line.substr(match.length()) : "NO PREFIX: " + line);
    }
    return lines;
}

std::string NameNotUsedLine(const std::string& name, const std::string& why)
{
    return "WARNING: the log's name " + name + " was not used: " + why;
}

// The event log's stand-in for one test: what a run without a log file reported.
class ReportedLosses {
public:
    ReportedLosses()
    {
        SetLogLossReporter([this](const std::string& text) { texts.push_back(text); });
    }
    ~ReportedLosses() { SetLogLossReporter(nullptr); }
    ReportedLosses(const ReportedLosses&) = delete;
    ReportedLosses& operator=(const ReportedLosses&) = delete;
    std::vector<std::string> texts;
};

class LogNames : public ::testing::Test {
protected:
    std::string Log() const { return logs.File("Velmora.log"); }
    std::string Numbered(int n) const { return logs.File("Velmora-" + std::to_string(n) + ".log"); }
    // What was planted at the first name goes; links by Unix: Windows' deletion of a link Wine shows would delete
    // what it leads to.
    void RemovePlanted() const
    {
        const DWORD attributes = GetFileAttributesA(Log().c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)
                && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
            RemoveDirectoryA(Log().c_str());
        else
            RunUnix({"/bin/rm", "-f", UnixPath(WideAscii(Log()))});
    }

    TestSupport::ScratchFolder logs {"log-names"};
    TestSupport::ScratchFolder users {"log-names-user"};
};

// Each thing planted at the first name: its target keeps what it held (or stays missing), the run's log goes to the
// second name, which says first why the first was not used, then holds the run's lines.
TEST_F(LogNames, WhatIsNoFileOfTheLogsOwnIsPassedByAndSaid)
{
    const std::string notes = users.File("notes.txt"), missing = users.File("missing.txt");
    const std::string folder = users.Path().substr(0, users.Path().size() - 1);
    const auto link = [this](const std::string& target, const char* kind) {
        return RunUnix({"/bin/ln", kind, UnixPath(WideAscii(target)), UnixPath(WideAscii(Log()))});
    };
    const struct {
        const char* what;
        std::function<bool()> plant;
        const char* why; // how the note's reason starts
        bool keepsNotes; // what the name reads holds the user's notes, untouched
    } cases[] = {
            {"a link to a user's file", [&] { return link(notes, "-s"); }, "it leads elsewhere (", true},
            {"a second name of a user's file", [&] { return link(notes, "-P"); },
                    "it is one file under 2 names (a hard link)", true},
            {"a link to a file that isn't there", [&] { return link(missing, "-s"); },
                    "what stands there opens as no file", false},
            {"a link to a folder (a junction's stand-in)", [&] { return link(folder, "-s"); },
                    "it is a link, junction or other reparse point", false},
            {"a folder", [&] { return CreateDirectoryA(Log().c_str(), nullptr) != FALSE; }, "it is a folder", false},
            {"a read-only file",
                    [&] {
                        return logs.Write("Velmora.log", kUsersNotes)
                                && SetFileAttributesA(Log().c_str(), FILE_ATTRIBUTE_READONLY);
                    },
                    "it is read-only", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(users.Write("notes.txt", kUsersNotes));
        ASSERT_TRUE(c.plant()) << "planted";
        {
            CLogFile log;
            EXPECT_TRUE(log.OpenFile(Log().c_str()));
            EXPECT_EQ(Numbered(2), log.GetFileName());
            LogPrintf(&log, "a line of the run\n");
            EXPECT_TRUE(log.Flush(kOwnFileWriteMs));
            log.Close();
        }
        EXPECT_EQ(kUsersNotes, users.Read("notes.txt")) << "the user's file was written";
        if (c.keepsNotes) {
            EXPECT_EQ(kUsersNotes, logs.Read("Velmora.log")) << "what stands at the name was written";
        }
        EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(missing.c_str())) << "a file was made through the link";
        const std::vector<std::string> lines = LinesWithoutPrefixes(logs.Read("Velmora-2.log"));
        EXPECT_EQ(2u, lines.size()) << logs.Read("Velmora-2.log");
        if (lines.size() == 2) {
            EXPECT_EQ(0u, lines[0].find(NameNotUsedLine(Log(), c.why))) << lines[0];
            EXPECT_EQ("a line of the run", lines[1]);
        }

        SetFileAttributesA(Log().c_str(), FILE_ATTRIBUTE_NORMAL);
        RemovePlanted();
        DeleteFileA(Numbered(2).c_str());
        DeleteFileA(notes.c_str());
        DeleteFileA(missing.c_str());
    }
}

// Every name held open by other programs: the run has no file, none of the files is emptied, and the event log says
// so, name by name. A folder that isn't there fails every name alike: said once.
TEST_F(LogNames, ARunThatCanHaveNoNameSaysSoInTheEventLog)
{
    std::vector<HANDLE> held;
    for (int n = 1; n <= int(kLogNamesLimit); ++n) {
        const std::string name = n == 1 ? Log() : Numbered(n);
        ASSERT_TRUE(logs.Write(name.substr(logs.Path().size()), "held " + std::to_string(n)));
        held.push_back(CreateFileA(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_NE(INVALID_HANDLE_VALUE, held.back()) << name;
    }
    {
        const ReportedLosses reported;
        CLogFile log;
        EXPECT_FALSE(log.OpenFile(Log().c_str()));
        EXPECT_FALSE(log.IsFileOpen());
        ASSERT_EQ(1u, reported.texts.size());
        std::string expected = "This run has no log file: no name of " + Log()
                + " could be had, and its messages stay in memory only.\n";
        for (int n = 1; n <= int(kLogNamesLimit); ++n)
            expected += NameNotUsedLine(n == 1 ? Log() : Numbered(n),
                                "another program holds it open (another run's log, as a rule)")
                    + "\n";
        EXPECT_EQ(expected, reported.texts[0]);
    }
    for (int n = 1; n <= int(kLogNamesLimit); ++n) {
        CloseHandle(held[n - 1]);
        EXPECT_EQ("held " + std::to_string(n),
                logs.Read(n == 1 ? "Velmora.log" : "Velmora-" + std::to_string(n) + ".log"))
                << "emptied";
    }

    const ReportedLosses reported;
    const std::string nowhere = logs.File("no such folder\\Velmora.log");
    CLogFile log;
    EXPECT_FALSE(log.OpenFile(nowhere.c_str()));
    ASSERT_EQ(1u, reported.texts.size());
    EXPECT_EQ("This run has no log file: no name of " + nowhere
                    + " could be had, and its messages stay in memory only.\n"
                    + NameNotUsedLine(nowhere, "its folder can't be reached (error 3)") + "\n",
            reported.texts[0]);
}

// The event log itself, no stand-in: the report is taken, and read back where the log keeps its records (Windows).
// Wine's keeps none, its count of records staying 0 after the report was taken (it prints the text to its debug
// channel "eventlog"): nothing to read back, a listed skip.
TEST(LogLossReport, TheEventLogTakesTheReportForReal)
{
    SetLogLossReporter(nullptr);
    const std::string text = "This run has no log file: a test's report " + std::to_string(GetCurrentProcessId()) + "-"
            + std::to_string(GetTickCount()) + ".\nWARNING: second line\n";
    ASSERT_TRUE(ReportLogLoss(text));

    const HANDLE log = OpenEventLogW(nullptr, L"Application");
    ASSERT_NE(nullptr, log);
    DWORD records = 0;
    const bool counted = GetNumberOfEventLogRecords(log, &records) != FALSE;
    const DWORD countError = GetLastError();
    if (counted && records == 0) {
        CloseEventLog(log);
        GTEST_SKIP() << "the event log keeps no records here: it took the report and holds none to read back";
    }
    ASSERT_TRUE(counted) << "the event log's records can't be counted (error " << countError << ")";
    // The newest first: ours is among the last few.
    std::vector<BYTE> buffer(0x10000);
    bool found = false;
    DWORD read = 0, needed = 0;
    std::wstring wanted = L"This run has no log file: a test's report ";
    const std::string tag = text.substr(text.find("report ") + 7, text.find('.') - text.find("report ") - 7);
    wanted += std::wstring(tag.begin(), tag.end()) + L".\r\nWARNING: second line\r\n";
    while (!found
            && ReadEventLogW(log, EVENTLOG_SEQUENTIAL_READ | EVENTLOG_BACKWARDS_READ, 0, buffer.data(),
                    DWORD(buffer.size()), &read, &needed)) {
        for (DWORD at = 0; at < read && !found;) {
            const auto* record = reinterpret_cast<const EVENTLOGRECORD*>(buffer.data() + at);
            const auto* source = reinterpret_cast<const wchar_t*>(record + 1);
            if (record->EventType == EVENTLOG_WARNING_TYPE && (record->EventID & 0xFFFF) == 1
                    && std::wstring(source) == L"Velmora 3D Screensaver" && record->NumStrings == 1)
                found = std::wstring(reinterpret_cast<const wchar_t*>(buffer.data() + at + record->StringOffset))
                        == wanted;
            at += record->Length;
        }
    }
    CloseEventLog(log);
    EXPECT_TRUE(found) << "the event log keeps " << records << " records, none of them ours";
}

} // namespace
