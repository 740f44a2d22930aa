// The log file's writer: a bounded queue of messages that a thread of its own writes to the file, so that a log call
// never waits for the file's storage (a log folder on a share that stopped answering, a disk spinning up). The file
// is the writer thread's alone: the thread opens it, writes it with the system's own calls (no C run-time stream,
// which the run-time's exit would flush again) and closes it; no other thread ever touches it.
#pragma once

#include <windows.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

// Where the writer's texts go: the log's file, or a test's stand-in. Opened, written and released on the writer's
// thread only.
class LogFileOutput {
public:
    virtual ~LogFileOutput() = default;
    // Writes the text and hands it to the system at once; may take as long as the storage does. False when the storage
    // refused it (a full disk, a quota, a drive taken away): then none of it is in the file.
    virtual bool Write(const std::string& text) = 0;
    // The file written, for its notes; empty for a stand-in.
    virtual std::string Path() const { return std::string(); }
    // What the open has to say first in the file (the names it passed by, and why), one line each, without time
    // prefixes; empty when nothing.
    virtual std::string OpeningNotes() const { return std::string(); }
    // Why the last write was refused, in words for the event log ("its storage refused them (error 112)"), and
    // whether for good: a pipe whose reader closed it takes no write again, while a full disk may free.
    struct Refusal {
        std::string why;
        bool forGood = false;
    };
    virtual Refusal LastRefusal() const { return Refusal(); }
};

// Opens the writer's output, first thing on the writer's thread; null when it can't be opened.
using LogFileOpener = std::function<std::shared_ptr<LogFileOutput>()>;

// The file at the full path (UTF-8), created or emptied, written with WriteFile, each "\n" a carriage return and a
// line feed. It is this writer's alone: others may read it while it grows, nobody else may write it. Each name is
// opened as a file of the log's own (OwnLogFile.h: no link at the name followed, nothing emptied before the object
// opened is judged a plain file with one name); a name that is not, and one another live log writes (its process
// holds it open), is passed by for the next, "NAME-2.EXT" up to "NAME-9.EXT", so that two runs at once (a screensaver
// run started during the wallpaper's) each keep a whole log and nobody's file is written through a name planted in a
// folder all users write. The file taken says first which names it passed by and why; when none can be had, the
// Application event log says so (LogLossReport.h) and the opener gives nothing. A pipe (a collector of logs) that
// closes on the run is written to no more, and the event log says so the same way.
LogFileOpener LogFileAt(const std::string& path);
// The n-th name of a log (1 is the path itself): "C:\Logs\Velmora-2.log".
std::string NumberedLogPath(const std::string& path, unsigned n);
constexpr unsigned kLogNamesLimit = 9;

// How much text the queue holds at most. A healthy disk takes a run's whole log at once; past this the file has
// fallen that far behind, and newer messages are dropped and counted rather than held in memory without end.
constexpr size_t kLogQueueLimitBytes = 1 << 20;
// How long an open, a close, the process's exit and the crash path wait for the file.
constexpr DWORD kLogDrainBoundMs = 2000;

class CLogWriter {
public:
    // Starts the thread, which opens the output.
    explicit CLogWriter(LogFileOpener open);
    // Closes within kLogDrainBoundMs.
    ~CLogWriter();
    CLogWriter(const CLogWriter&) = delete;
    CLogWriter& operator=(const CLogWriter&) = delete;

    // Waits at most `boundMs` for the output's open: false when it could not be opened (the thread has ended), true
    // when it is open or its open has not answered yet (what is queued waits for it).
    bool WaitForOpen(DWORD boundMs);
    // The file the writer opened; empty while its open has not answered, or for a stand-in.
    std::string OpenedPath();
    // The count the file's last run lost (its note, LogUnfinishedMark.h): said first in the file, and `said` called
    // once a write reached the file with it. Before the first text is queued.
    void CarryLoss(unsigned long long lost, std::function<void()> said);
    // Queues the text and returns at once. Past the queue's limit the text is dropped and counted; the count is
    // written as a line of its own where the texts went missing, before the next text that reaches the file. A batch
    // the storage refused is counted the same way, and said by the next write the storage takes (or the close's).
    // The file can't say what it never takes: an output refused for good (its reader closed the pipe) is written no
    // more, what the close's write is still refused is lost, and so is what an output that holds its writes (a reader
    // that stopped reading) has not taken when the close's bound passes; each is said in the event log
    // (LogLossReport.h), once, and the texts queued after an output went are counted lost.
    void Queue(const char* szText);
    // Waits until everything queued before the call was written or refused, at most `boundMs`; true when it is in the
    // file and no lost message is left unsaid there.
    bool Flush(DWORD boundMs);
    // How many messages the file has not taken yet, and of the lost ones (dropped, or refused by the storage) how
    // many it has not been told of.
    unsigned long long Unwritten();
    // Says in the event log, once, that the messages still unwritten were not taken within `boundMs` (the writer held
    // by its output), unless the event log was told of this log's loss already or none is left: for an end that
    // waited that long and goes on without them (Close does it itself).
    void ReportUnwritten(DWORD boundMs);
    // Ends the thread once the file took what is queued, waiting at most `boundMs`. Returns how many messages the
    // file had not taken then (dropped ones included): 0 when the log is finished. A thread still held by the file
    // is left to finish on its own (with the file and its texts); the process's end ends it, and the event log is
    // told what it held (ReportUnwritten).
    unsigned long long Close(DWORD boundMs);

private:
    struct Shared;
    std::shared_ptr<Shared> m_pShared;
};
