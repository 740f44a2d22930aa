// The log file's writer thread and its bounded queue.
#include "Utils/LogWriter.h"

#include "Utils/FormatString.h"
#include "Utils/LogTimePrefix.h"
#include "Utils/OurThread.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace {

// A file handle of the writer thread's own: no C run-time stream knows it, so nothing flushes it at exit.
class CLogHandleOutput final : public LogFileOutput {
public:
    explicit CLogHandleOutput(HANDLE hFile) : m_hFile(hFile) { }
    ~CLogHandleOutput() override { CloseHandle(m_hFile); }
    CLogHandleOutput(const CLogHandleOutput&) = delete;
    CLogHandleOutput& operator=(const CLogHandleOutput&) = delete;

    // The results are ignored: a log that can't be written must not stop the program.
    void Write(const std::string& text) override
    {
        std::string lines;
        lines.reserve(text.size() + text.size() / 32);
        for (const char c : text) {
            if (c == '\n') lines += '\r';
            lines += c;
        }
        for (size_t at = 0; at < lines.size();) {
            DWORD written = 0;
            const DWORD size = static_cast<DWORD>(std::min<size_t>(lines.size() - at, 1 << 20));
            if (!WriteFile(m_hFile, lines.data() + at, size, &written, nullptr) || written == 0) return;
            at += written;
        }
    }

private:
    HANDLE m_hFile;
};

std::chrono::milliseconds Milliseconds(DWORD ms)
{
    return std::chrono::milliseconds(ms);
}

} // namespace

LogFileOpener LogFileAt(const std::string& path)
{
    return [path]() -> std::shared_ptr<LogFileOutput> {
        // Shared as the run-time's streams share a file: a reader may look at the log while it grows.
        const HANDLE hFile = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (hFile == INVALID_HANDLE_VALUE) return nullptr;
        return std::make_shared<CLogHandleOutput>(hFile);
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
    unsigned long long written = 0;        // of those, texts in the file
    unsigned long long dropped = 0;        // texts dropped since the start
    unsigned long long droppedCounted = 0; // of those, texts whose count is in the file
    unsigned long long droppedLast = 0;    // texts dropped since the last one queued
    bool opened = false;
    bool closing = false;
    bool ended = false;
    HANDLE thread = nullptr;

    void Run();
    void Write(LogFileOutput& output, std::unique_lock<std::mutex>& guard);
};

void CLogWriter::Shared::Run()
{
    // Opened, written and released here alone.
    std::shared_ptr<LogFileOutput> output = open();
    std::unique_lock<std::mutex> guard(lock);
    open = nullptr;
    opened = output != nullptr;
    progress.notify_all();
    if (output) Write(*output, guard);
    // Released before the end is told: a close that saw the end waits for nothing more.
    guard.unlock();
    output.reset();
    guard.lock();
    ended = true;
    progress.notify_all();
}

void CLogWriter::Shared::Write(LogFileOutput& output, std::unique_lock<std::mutex>& guard)
{
    bool bLineStart = true;
    for (;;) {
        wake.wait(guard, [this] { return !queue.empty() || droppedLast || closing; });
        if (queue.empty() && !droppedLast) return;
        std::deque<Entry> batch;
        batch.swap(queue);
        queuedBytes = 0;
        // Dropped after the last text queued: counted at the batch's end.
        batch.push_back(Entry {std::string(), droppedLast});
        droppedLast = 0;
        const unsigned long long upTo = queued;
        const unsigned long long droppedUpTo = dropped;
        guard.unlock();
        std::string text;
        for (const Entry& entry : batch) {
            if (entry.droppedBefore) {
                // The count stands where the messages went missing, on a line of its own.
                std::string note = FormatString("WARNING: %llu log messages were dropped: the log file did not take "
                                                "them in time\n",
                        entry.droppedBefore);
                LogInsertTimePrefixes(note, true);
                text += (bLineStart ? "" : "\n") + note;
                bLineStart = true;
            }
            if (entry.text.empty()) continue;
            text += entry.text;
            bLineStart = entry.text.back() == '\n';
        }
        output.Write(text);
        guard.lock();
        written = upTo;
        droppedCounted = droppedUpTo;
        progress.notify_all();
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
    return m_pShared->queued - m_pShared->written + m_pShared->dropped - m_pShared->droppedCounted;
}

void CLogWriter::Queue(const char* szText)
{
    const size_t length = strlen(szText);
    {
        std::lock_guard<std::mutex> guard(m_pShared->lock);
        if (m_pShared->closing || m_pShared->ended) return;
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
            && shared.written >= target;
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
        unwritten = shared.queued - shared.written + shared.dropped - shared.droppedCounted;
        if (!shared.ended) {
            // Left to the file: its handle is the thread's, closed when (if ever) the write returns.
            CloseHandle(thread);
            return unwritten;
        }
    }
    // It ended: only its return is left.
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    return unwritten;
}
