// The log file's writer: a bounded queue of messages that a thread of its own writes to the file, so that a log call
// never waits for the file's storage (a log folder on a share that stopped answering, a disk spinning up).
#pragma once

#include <windows.h>

#include <cstddef>
#include <memory>
#include <string>

// Where the writer's texts go: the log's file, or a test's stand-in. Called on the writer's thread only.
class LogFileOutput {
public:
    virtual ~LogFileOutput() = default;
    // Writes the text and hands it to the system at once; may take as long as the storage does.
    virtual void Write(const std::string& text) = 0;
};

// The file opened (created or emptied) in text mode, each "\n" a carriage return and a line feed; null when it can't
// be opened.
std::shared_ptr<LogFileOutput> OpenLogFileOutput(const char* szPath);

// How much text the queue holds at most. A healthy disk takes a run's whole log at once; past this the file has
// fallen that far behind, and newer messages are dropped and counted rather than held in memory without end.
constexpr size_t kLogQueueLimitBytes = 1 << 20;
// How long a close, the process's exit and the crash path wait for the file to take what is queued.
constexpr DWORD kLogDrainBoundMs = 2000;

class CLogWriter {
public:
    explicit CLogWriter(std::shared_ptr<LogFileOutput> output);
    // Closes within kLogDrainBoundMs.
    ~CLogWriter();
    CLogWriter(const CLogWriter&) = delete;
    CLogWriter& operator=(const CLogWriter&) = delete;

    // Queues the text and returns at once. Past the queue's limit the text is dropped and counted; the count is
    // written as a line of its own once the file took what was queued before.
    void Queue(const char* szText);
    // Waits until everything queued before the call is in the file, at most `boundMs`; true when it is.
    bool Flush(DWORD boundMs);
    // Ends the thread once the file took what is queued, waiting at most `boundMs`; a thread still held by the file
    // then is left to finish on its own (with the file and its texts), and the process's end ends it.
    void Close(DWORD boundMs);

private:
    struct Shared;
    std::shared_ptr<Shared> m_pShared;
};
