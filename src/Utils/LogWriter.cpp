// The log file's writer thread and its bounded queue.
#include "Utils/LogWriter.h"

#include "Utils/FormatString.h"
#include "Utils/LogTimePrefix.h"
#include "Utils/OurThread.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>

namespace {

class CLogStreamOutput final : public LogFileOutput {
public:
    explicit CLogStreamOutput(std::FILE* pFile) : m_pFile(pFile) { }
    ~CLogStreamOutput() override { std::fclose(m_pFile); }
    CLogStreamOutput(const CLogStreamOutput&) = delete;
    CLogStreamOutput& operator=(const CLogStreamOutput&) = delete;

    // The results are ignored: a log that can't be written must not stop the program.
    void Write(const std::string& text) override
    {
        std::fwrite(text.data(), 1, text.size(), m_pFile);
        std::fflush(m_pFile);
    }

private:
    std::FILE* m_pFile;
};

std::chrono::milliseconds Milliseconds(DWORD ms)
{
    return std::chrono::milliseconds(ms);
}

} // namespace

std::shared_ptr<LogFileOutput> OpenLogFileOutput(const char* szPath)
{
    std::FILE* pFile = std::fopen(szPath, "w+");
    if (!pFile) return nullptr;
    return std::make_shared<CLogStreamOutput>(pFile);
}

// Shared by the writer object and its thread: a thread left behind by a close keeps what it works with.
struct CLogWriter::Shared {
    std::shared_ptr<LogFileOutput> output;
    std::mutex lock;
    std::condition_variable wake;     // the thread: there is work, or the writer closes
    std::condition_variable progress; // waiting flushes and closes: texts were written, or the thread ended
    std::deque<std::string> queue;
    size_t queuedBytes = 0;
    unsigned long long queued = 0;  // texts queued since the start
    unsigned long long written = 0; // of those, texts in the file
    unsigned dropped = 0;           // texts dropped since the last count reached the file
    bool closing = false;
    bool ended = false;
    HANDLE thread = nullptr;

    void Run();
};

void CLogWriter::Shared::Run()
{
    bool bLineStart = true;
    std::unique_lock<std::mutex> guard(lock);
    for (;;) {
        wake.wait(guard, [this] { return !queue.empty() || dropped || closing; });
        if (queue.empty() && !dropped) break;
        std::string text;
        for (const std::string& message : queue) text += message;
        queue.clear();
        queuedBytes = 0;
        const unsigned droppedNow = dropped;
        dropped = 0;
        const unsigned long long upTo = queued;
        guard.unlock();
        if (!text.empty()) bLineStart = text.back() == '\n';
        if (droppedNow) {
            // The count stands where the messages went missing, on a line of its own.
            std::string note = FormatString(
                    "WARNING: %u log messages were dropped: the log file did not take them in time\n", droppedNow);
            LogInsertTimePrefixes(note, true);
            text += (bLineStart ? "" : "\n") + note;
            bLineStart = true;
        }
        output->Write(text);
        guard.lock();
        written = upTo;
        progress.notify_all();
    }
    ended = true;
    progress.notify_all();
}

CLogWriter::CLogWriter(std::shared_ptr<LogFileOutput> output) : m_pShared(std::make_shared<Shared>())
{
    m_pShared->output = std::move(output);
    std::shared_ptr<Shared> shared = m_pShared;
    m_pShared->thread = StartOurThread([shared] { shared->Run(); });
}

CLogWriter::~CLogWriter()
{
    Close(kLogDrainBoundMs);
}

void CLogWriter::Queue(const char* szText)
{
    const size_t length = strlen(szText);
    {
        std::lock_guard<std::mutex> guard(m_pShared->lock);
        if (m_pShared->closing) return;
        if (m_pShared->queuedBytes + length > kLogQueueLimitBytes) {
            ++m_pShared->dropped;
            return;
        }
        m_pShared->queue.emplace_back(szText, length);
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

void CLogWriter::Close(DWORD boundMs)
{
    Shared& shared = *m_pShared;
    {
        std::unique_lock<std::mutex> guard(shared.lock);
        if (!shared.thread) return;
        shared.closing = true;
        shared.wake.notify_one();
        shared.progress.wait_for(guard, Milliseconds(boundMs), [&shared] { return shared.ended; });
        if (!shared.ended) {
            CloseHandle(shared.thread);
            shared.thread = nullptr;
            return;
        }
    }
    WaitForSingleObject(shared.thread, INFINITE);
    CloseHandle(shared.thread);
    shared.thread = nullptr;
}
