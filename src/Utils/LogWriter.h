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
    // Writes the text and hands it to the system at once; may take as long as the storage does.
    virtual void Write(const std::string& text) = 0;
};

// Opens the writer's output, first thing on the writer's thread; null when it can't be opened.
using LogFileOpener = std::function<std::shared_ptr<LogFileOutput>()>;

// The file at the path, opened (created or emptied) with the system's CreateFile and written with WriteFile, each
// "\n" a carriage return and a line feed.
LogFileOpener LogFileAt(const std::string& path);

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
    // Queues the text and returns at once. Past the queue's limit the text is dropped and counted; the count is
    // written as a line of its own where the texts went missing, before the next text that reaches the file.
    void Queue(const char* szText);
    // Waits until everything queued before the call is in the file, at most `boundMs`; true when it is.
    bool Flush(DWORD boundMs);
    // How many messages the file has not taken yet (dropped ones included).
    unsigned long long Unwritten();
    // Ends the thread once the file took what is queued, waiting at most `boundMs`. Returns how many messages the
    // file had not taken then (dropped ones included): 0 when the log is finished. A thread still held by the file
    // is left to finish on its own (with the file and its texts); the process's end ends it.
    unsigned long long Close(DWORD boundMs);

private:
    struct Shared;
    std::shared_ptr<Shared> m_pShared;
};
