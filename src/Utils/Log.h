// The process log: the sink interface CLog, the file log CLogFile (the whole text in memory, the file written by its
// writer thread), MainLog, the log every part of the program writes to, and LogPrintf, which formats and time-stamps.
#pragma once

#include "Utils/LogWriter.h"

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include <windows.h>

// The sink every log message goes to. Nothing deletes a log through this base,
// so its destructor is protected rather than virtual.
class CLog {
public:
    CLog() = default;

    virtual bool Write(const char* szText) = 0;
    // The crash thread's write: waits at most `boundMs` for locks a stopped thread may hold for good. False when the
    // text could not go the usual way (it may still have reached the file: CLogFile).
    virtual bool WriteWithin(const char* szText, DWORD boundMs);
    virtual bool Close() { return true; }
    virtual std::string GetText() { return std::string(); }
    virtual std::string GetFileName();

    // The next message starts a new line and gets a time prefix.
    bool IsLineStart() const { return m_bLineStart; }
    void SetLineStart(bool bLineStart) { m_bLineStart = bLineStart; }
    bool IsFileOpen() const { return m_bFileOpen; }

protected:
    ~CLog() = default;

    bool m_bLineStart = true;
    bool m_bFileOpen = false;
    std::string m_strFileName;
};

// A log kept whole in memory and, once a file is open, written to it by a
// writer thread (LogWriter.h) that hands every batch to the system: a caller
// never waits for the file, and a close, the exit and the crash path wait a
// bounded time for its last lines. A file that did not take them all then says
// so when it is next opened (LogUnfinishedMark.h).
class CLogFile : public CLog {
public:
    CLogFile() = default;
    CLogFile(const CLogFile&) = delete;
    CLogFile& operator=(const CLogFile&) = delete;
    ~CLogFile();

    bool Write(const char* szText) override;
    // Past the bound on the log's lock the text goes to the file's writer alone (not to the text kept in memory).
    bool WriteWithin(const char* szText, DWORD boundMs) override;
    bool Close() override;
    std::string GetText() override;

    // A positive count suspends logging after that many messages; a negative one
    // means no limit; -1 also writes out the messages held back meanwhile.
    virtual void SetMaxLines(int nMaxLines);

    bool AppendText(const char* szText);

    // Opens (creating or emptying) the file on the writer's thread, each "\n" a carriage return and a line feed,
    // waiting at most kLogDrainBoundMs for the open's answer (a file whose open does not answer by then is taken as
    // open); on failure nothing changes. A file another live log writes is left alone and the next free name taken
    // (LogFileAt). Its first line says so when its last runs left it unfinished; the note goes once that line is in.
    bool OpenFile(const char* szPath);
    // Writes to the output from now on, in place of a file (the tests' stand-in for a file).
    void OpenOutput(std::shared_ptr<LogFileOutput> output);

    // Waits until what was logged before the call is in the file, at most `boundMs`; true when it is (or no file is
    // open).
    bool Flush(DWORD boundMs);
    // The same, and a file that did not take everything by then is noted unfinished for its next open and said in
    // the event log (the crash path and the run's bounded end, whose process ends next).
    bool FlushOrNoteUnfinished(DWORD boundMs);

private:
    void AppendTextLocked(const char* szText);
    // Puts the writer in place under the lock and closes the one it replaces outside it, within its bound.
    void SwapWriter(std::shared_ptr<CLogWriter> pWriter, const std::string& strFileName);
    std::shared_ptr<CLogWriter> CurrentWriter();

    std::shared_ptr<CLogWriter> m_pWriter;
    // The same writer, for WriteWithin past a held lock; it lives as long as m_pWriter holds it (a crash swaps none).
    std::atomic<CLogWriter*> m_pWriterSeen {nullptr};
    std::string m_strText;
    int m_nMaxLines = -1;
    // While logging is suspended (SetMaxLines) the last messages are held back, at most this many: the oldest goes.
    unsigned m_nHeldBackLimit = 10;
    std::deque<std::string> m_HeldBack;
    // Worker threads log too; every access to the text, file and queue holds it.
    std::recursive_mutex m_Lock;
};

extern CLogFile& MainLog;

// The longest formatted message; longer ones are cut to this many characters.
constexpr size_t LogMessageLimit = 14997;

// Formats, time-stamps and writes one message; returns what the log's Write returns.
bool LogPrintf(CLog* pLog, const char* szFormat, ...) __attribute__((format(gnu_printf, 2, 3)));
// The same for the crash thread, which must not wait for good on a lock that a stopped thread (the one that failed
// inside a log call, one stopped for the loader's lock) holds: each lock is waited for at most `boundMs`. False when
// a lock was passed by; the caller says so.
bool LogPrintfWithin(CLog* pLog, DWORD boundMs, const char* szFormat, ...) __attribute__((format(gnu_printf, 3, 4)));

bool OpenMainLogFile(const char* szPath);
