// The log file's writer thread and its bounded queue.
#include "Utils/LogWriter.h"

#include "Utils/FormatString.h"
#include "Utils/LogLossReport.h"
#include "Utils/LogUnfinishedMark.h"
#include "Utils/LogTimePrefix.h"
#include "Utils/OurThread.h"
#include "Utils/OwnLogFile.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace {

// A file handle of the writer thread's own: no C run-time stream knows it, so nothing flushes it at exit.
class CLogHandleOutput final : public LogFileOutput {
public:
    CLogHandleOutput(HANDLE hFile, std::string path, std::string notes)
        : m_hFile(hFile), m_Path(std::move(path)), m_Notes(std::move(notes))
    { }
    ~CLogHandleOutput() override { CloseHandle(m_hFile); }
    CLogHandleOutput(const CLogHandleOutput&) = delete;
    CLogHandleOutput& operator=(const CLogHandleOutput&) = delete;

    // All or nothing: what a refused write left of the text is cut off again, so that no line stands torn in the
    // file and the writer's count of what was lost is exact.
    bool Write(const std::string& text) override
    {
        std::string lines;
        lines.reserve(text.size() + text.size() / 32);
        for (const char c : text) {
            if (c == '\n') lines += '\r';
            lines += c;
        }
        LARGE_INTEGER before = {};
        const bool known = SetFilePointerEx(m_hFile, LARGE_INTEGER(), &before, FILE_CURRENT) != FALSE;
        for (size_t at = 0; at < lines.size();) {
            DWORD written = 0;
            const DWORD size = static_cast<DWORD>(std::min<size_t>(lines.size() - at, 1 << 20));
            const bool took = WriteFile(m_hFile, lines.data() + at, size, &written, nullptr) != FALSE;
            if (!took || written == 0) {
                m_LastError = took ? ERROR_SUCCESS : GetLastError();
                if (known && SetFilePointerEx(m_hFile, before, nullptr, FILE_BEGIN)) SetEndOfFile(m_hFile);
                return false;
            }
            at += written;
        }
        return true;
    }
    std::string Path() const override { return m_Path; }
    std::string OpeningNotes() const override { return m_Notes; }
    // A pipe whose reader closed or disconnected it takes nothing again.
    Refusal LastRefusal() const override
    {
        Refusal refusal;
        refusal.forGood = m_LastError == ERROR_NO_DATA || m_LastError == ERROR_BROKEN_PIPE
                || m_LastError == ERROR_PIPE_NOT_CONNECTED;
        if (m_LastError == ERROR_SUCCESS)
            refusal.why = "its storage took none of them";
        else
            refusal.why = FormatString(
                    refusal.forGood ? "its reader closed it (error %lu)" : "its storage refused them (error %lu)",
                    m_LastError);
        return refusal;
    }

private:
    HANDLE m_hFile;
    DWORD m_LastError = ERROR_SUCCESS;
    std::string m_Path;
    std::string m_Notes;
};

std::chrono::milliseconds Milliseconds(DWORD ms)
{
    return std::chrono::milliseconds(ms);
}

// A note on a line of its own, time-stamped, after whatever the file's last line was.
void AppendNote(std::string& text, bool& lineStart, std::string note)
{
    LogInsertTimePrefixes(note, true);
    text += (lineStart ? "" : "\n") + note;
    lineStart = true;
}

} // namespace

std::string NumberedLogPath(const std::string& path, unsigned n)
{
    if (n <= 1) return path;
    const size_t name = path.find_last_of("\\/") + 1;
    size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot < name) dot = path.size();
    return path.substr(0, dot) + "-" + std::to_string(n) + path.substr(dot);
}

LogFileOpener LogFileAt(const std::string& path)
{
    return [path]() -> std::shared_ptr<LogFileOutput> {
        std::string passedBy;
        for (unsigned n = 1; n <= kLogNamesLimit; ++n) {
            const std::string name = NumberedLogPath(path, n);
            const OwnLogFile file = OpenOwnLogFile(name);
            if (file.handle != INVALID_HANDLE_VALUE)
                return std::make_shared<CLogHandleOutput>(file.handle, name, passedBy);
            passedBy += FormatString("WARNING: the log's name %s was not used: %s\n", name.c_str(), file.why.c_str());
            if (file.folderFailed) break;
        }
        ReportLogLoss(FormatString("This run has no log file: no name of %s could be had, and its messages stay in "
                                   "memory only.\n",
                              path.c_str())
                + passedBy);
        return nullptr;
    };
}

// Shared by the writer object and its thread: a thread left behind by a close keeps what it works with.
struct CLogWriter::Shared {
    LogFileOpener open;
    std::mutex lock;
    std::condition_variable wake;     // the thread: there is work, or the writer closes
    std::condition_variable progress; // waiting opens, flushes and closes: the file opened, took texts, or the thread
                                      // ended
    // A text, and how many were dropped just before it: the count is written where they went missing.
    struct Entry {
        std::string text;
        unsigned long long droppedBefore;
    };
    std::deque<Entry> queue;
    size_t queuedBytes = 0;
    unsigned long long queued = 0;         // texts queued since the start
    unsigned long long written = 0;        // of those, texts done with: in the file, or refused and counted lost
    unsigned long long dropped = 0;        // texts lost since the start: dropped from the queue or refused
    unsigned long long droppedCounted = 0; // of those, texts whose count is in the file
    unsigned long long droppedLast = 0;    // texts dropped since the last one queued
    unsigned long long refusedUnsaid = 0;  // texts lost in refused batches (and counts that were in them), not said yet
    unsigned long long carried = 0;        // the last run's loss, not said in the file yet
    std::function<void()> carriedSaid;
    std::string goneWhy;    // why the output refused for good: written no more
    std::string refusedWhy; // why the storage refused the last batch it refused
    std::string path;
    bool opened = false;
    bool closing = false;
    bool ended = false;
    bool lossReported = false; // the event log was told of this log's loss (once: by the thread or by a bound)
    HANDLE thread = nullptr;

    void Run();
    void Write(LogFileOutput& output, std::unique_lock<std::mutex>& guard);
    // Writes what is queued, with the notes of what went missing before it; on the thread, the lock held.
    void WriteBatch(LogFileOutput& output, std::unique_lock<std::mutex>& guard, bool& lineStart);
    // What the event log is told once the writing ended: the output went, or its close's write was refused too;
    // empty when the file took everything it could say. The lock held.
    std::string LossReport() const;
    // What the event log is told when a bound of `boundMs` passed with messages still unwritten, the writer held by
    // its output (a collector that stopped reading, a storage that stopped answering); empty when it was told of this
    // log's loss already or nothing is left. Claims the report. The lock held.
    std::string UnansweredReport(DWORD boundMs);
    unsigned long long UnwrittenCount() const { return queued - written + dropped - droppedCounted; }
};

void CLogWriter::Shared::Run()
{
    // Opened, written and released here alone.
    std::shared_ptr<LogFileOutput> output = open();
    std::unique_lock<std::mutex> guard(lock);
    open = nullptr;
    opened = output != nullptr;
    if (output) path = output->Path();
    // The open's own lines come first, a message like any other (what the storage refuses of them is counted).
    std::string notes = output ? output->OpeningNotes() : std::string();
    if (!notes.empty()) {
        LogInsertTimePrefixes(notes, true);
        queuedBytes += notes.size();
        queue.push_front(Entry {std::move(notes), 0});
        ++queued;
    }
    progress.notify_all();
    if (output) Write(*output, guard);
    std::string report;
    if (output && !lossReported) {
        report = LossReport();
        lossReported = !report.empty();
    }
    // Released before the end is told: a close that saw the end waits for nothing more.
    guard.unlock();
    output.reset();
    if (!report.empty()) ReportLogLoss(report);
    guard.lock();
    ended = true;
    progress.notify_all();
}

void CLogWriter::Shared::Write(LogFileOutput& output, std::unique_lock<std::mutex>& guard)
{
    bool lineStart = true;
    for (;;) {
        wake.wait(guard, [this] { return !queue.empty() || droppedLast || closing; });
        // The close's last try at saying what the storage refused, which no later write will.
        if (queue.empty() && !droppedLast) {
            if (refusedUnsaid) WriteBatch(output, guard, lineStart);
            return;
        }
        WriteBatch(output, guard, lineStart);
        if (!goneWhy.empty()) return;
    }
}

std::string CLogWriter::Shared::UnansweredReport(DWORD boundMs)
{
    const unsigned long long lost = UnwrittenCount();
    if (ended || lossReported || !lost) return std::string();
    lossReported = true;
    const std::string log = path.empty() ? std::string("This run's log") : "This run's log " + path;
    return FormatString("%s held the run's last %llu log messages unwritten when the log ended: its writes had not "
                        "returned within %lu ms (a reader that stopped reading, a storage that stopped answering), "
                        "and what it had not taken is lost.\n",
            log.c_str(), lost, static_cast<unsigned long>(boundMs));
}

std::string CLogWriter::Shared::LossReport() const
{
    const unsigned long long lost = UnwrittenCount();
    const std::string log = path.empty() ? std::string("This run's log") : "This run's log " + path;
    if (!goneWhy.empty())
        return FormatString("%s stopped taking messages: %s; %llu log messages did not reach it, and the run's later "
                            "messages stay in memory only.\n",
                log.c_str(), goneWhy.c_str(), lost);
    if (refusedUnsaid)
        return FormatString("%s did not take the run's last %llu log messages: %s up to the log's close.\n",
                log.c_str(), lost, refusedWhy.c_str());
    return std::string();
}

void CLogWriter::Shared::WriteBatch(LogFileOutput& output, std::unique_lock<std::mutex>& guard, bool& lineStart)
{
    std::deque<Entry> batch;
    batch.swap(queue);
    queuedBytes = 0;
    // Dropped after the last text queued: counted at the batch's end.
    batch.push_back(Entry {std::string(), droppedLast});
    droppedLast = 0;
    const unsigned long long upTo = queued;
    const unsigned long long droppedUpTo = dropped;
    const unsigned long long refused = refusedUnsaid;
    const unsigned long long carriedLoss = carried;
    guard.unlock();
    bool atStart = lineStart;
    std::string text;
    if (carriedLoss)
        AppendNote(text, atStart,
                FormatString("WARNING: this log's last run ended unfinished: %s log messages did not reach its file\n",
                        LogLossCountText(carriedLoss).c_str()));
    if (refused)
        AppendNote(text, atStart,
                FormatString("WARNING: %llu log messages were lost: the log file's storage refused them\n", refused));
    unsigned long long texts = 0, countsInBatch = 0;
    for (const Entry& entry : batch) {
        if (entry.droppedBefore) {
            // The count stands where the messages went missing, on a line of its own.
            AppendNote(text, atStart,
                    FormatString("WARNING: %llu log messages were dropped: the log file did not take them in time\n",
                            entry.droppedBefore));
            countsInBatch += entry.droppedBefore;
        }
        if (entry.text.empty()) continue;
        ++texts;
        text += entry.text;
        atStart = entry.text.back() == '\n';
    }
    const bool taken = output.Write(text);
    const LogFileOutput::Refusal refusal = taken ? LogFileOutput::Refusal() : output.LastRefusal();
    std::function<void()> said;
    guard.lock();
    written = upTo;
    if (taken) {
        lineStart = atStart;
        droppedCounted = droppedUpTo;
        refusedUnsaid -= refused;
        if (carriedLoss) {
            carried = 0;
            said.swap(carriedSaid);
        }
    } else {
        // Lost, each text and each count the batch held: said by the next write the storage takes, or, where none
        // will (a pipe its reader closed, a storage that refuses up to the close), in the event log.
        dropped += texts;
        refusedUnsaid += texts + countsInBatch;
        refusedWhy = refusal.why.empty() ? std::string("its storage refused them") : refusal.why;
        if (refusal.forGood) goneWhy = refusedWhy;
    }
    progress.notify_all();
    if (said) {
        guard.unlock();
        said();
        guard.lock();
    }
}

CLogWriter::CLogWriter(LogFileOpener open) : m_pShared(std::make_shared<Shared>())
{
    m_pShared->open = std::move(open);
    std::shared_ptr<Shared> shared = m_pShared;
    const HANDLE thread = StartOurThread([shared] { shared->Run(); });
    const std::lock_guard<std::mutex> guard(m_pShared->lock);
    m_pShared->thread = thread;
    // No thread: nothing opens the file, and the log stays in memory.
    if (!thread) m_pShared->ended = true;
}

CLogWriter::~CLogWriter()
{
    Close(kLogDrainBoundMs);
}

bool CLogWriter::WaitForOpen(DWORD boundMs)
{
    Shared& shared = *m_pShared;
    std::unique_lock<std::mutex> guard(shared.lock);
    shared.progress.wait_for(guard, Milliseconds(boundMs), [&shared] { return shared.opened || shared.ended; });
    return shared.opened || !shared.ended;
}

unsigned long long CLogWriter::Unwritten()
{
    const std::lock_guard<std::mutex> guard(m_pShared->lock);
    return m_pShared->UnwrittenCount();
}

void CLogWriter::ReportUnwritten(DWORD boundMs)
{
    std::string report;
    {
        const std::lock_guard<std::mutex> guard(m_pShared->lock);
        report = m_pShared->UnansweredReport(boundMs);
    }
    if (!report.empty()) ReportLogLoss(report);
}

void CLogWriter::Queue(const char* szText)
{
    const size_t length = strlen(szText);
    {
        std::lock_guard<std::mutex> guard(m_pShared->lock);
        if (m_pShared->closing) return;
        // The output went for good: nothing writes the text any more.
        if (m_pShared->ended) {
            ++m_pShared->dropped;
            return;
        }
        if (m_pShared->queuedBytes + length > kLogQueueLimitBytes) {
            ++m_pShared->dropped;
            ++m_pShared->droppedLast;
            return;
        }
        m_pShared->queue.push_back(Shared::Entry {std::string(szText, length), m_pShared->droppedLast});
        m_pShared->droppedLast = 0;
        m_pShared->queuedBytes += length;
        ++m_pShared->queued;
    }
    m_pShared->wake.notify_one();
}

bool CLogWriter::Flush(DWORD boundMs)
{
    std::unique_lock<std::mutex> guard(m_pShared->lock);
    const unsigned long long target = m_pShared->queued;
    Shared& shared = *m_pShared;
    return shared.progress.wait_for(
                   guard, Milliseconds(boundMs), [&shared, target] { return shared.written >= target || shared.ended; })
            && shared.written >= target && shared.dropped == shared.droppedCounted;
}

std::string CLogWriter::OpenedPath()
{
    const std::lock_guard<std::mutex> guard(m_pShared->lock);
    return m_pShared->path;
}

void CLogWriter::CarryLoss(unsigned long long lost, std::function<void()> said)
{
    const std::lock_guard<std::mutex> guard(m_pShared->lock);
    m_pShared->carried = lost;
    m_pShared->carriedSaid = std::move(said);
    // Said at once, not with the first message: an empty entry wakes the thread and counts as no message.
    if (lost) m_pShared->queue.push_back(Shared::Entry {std::string(), 0});
    m_pShared->wake.notify_one();
}

unsigned long long CLogWriter::Close(DWORD boundMs)
{
    Shared& shared = *m_pShared;
    HANDLE thread = nullptr;
    unsigned long long unwritten = 0;
    {
        std::unique_lock<std::mutex> guard(shared.lock);
        if (!shared.thread) return 0;
        thread = shared.thread;
        shared.thread = nullptr;
        shared.closing = true;
        shared.wake.notify_one();
        shared.progress.wait_for(guard, Milliseconds(boundMs), [&shared] { return shared.ended; });
        // Nothing is left when the thread ended with the file open; an open that failed late leaves it all.
        unwritten = shared.UnwrittenCount();
        if (!shared.ended) {
            // Left to the file: its handle is the thread's, closed when (if ever) the write returns. What it holds is
            // lost with the process, and said where the file can't say it.
            const std::string report = shared.UnansweredReport(boundMs);
            guard.unlock();
            CloseHandle(thread);
            if (!report.empty()) ReportLogLoss(report);
            return unwritten;
        }
    }
    // It ended: only its return is left.
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    return unwritten;
}
