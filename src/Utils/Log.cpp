// The log's sinks, LogPrintf and the crash thread's bounded LogPrintfWithin; see Log.h.
#include "Utils/Log.h"

#include "Utils/AnsiText.h"
#include "Utils/WideText.h"
#include "Utils/FormatString.h"
#include "Utils/LogTimePrefix.h"
#include "Utils/LogUnfinishedMark.h"

#include <cstdarg>

namespace {
const char MaxLinesWarning[] = "WARNING! Maximum lines count was reached. Logging was suspended.\n";

// Guards the shared message buffer and the line-start flags. Recursive so that
// a crash handler logging from a thread that faulted inside LogPrintf does not
// wait on itself; never destroyed, so logging from exit-time destructors works.
std::recursive_mutex& LogFormatLock()
{
    static std::recursive_mutex* pLock = new std::recursive_mutex;
    return *pLock;
}

char MessageBuffer[15000];

const char PassedLockNote[] = " (past the log's lock, which a stopped thread holds)";

// Says in the message's last line that it went past a lock (once).
void NotePassedLock(std::string& strMessage)
{
    if (strMessage.find(PassedLockNote) != std::string::npos) return;
    const bool bLineEnd = !strMessage.empty() && strMessage.back() == '\n';
    strMessage.insert(strMessage.size() - (bLineEnd ? 1 : 0), PassedLockNote);
}

// Tries the lock until it is taken or the bound has passed.
template <typename Lock> bool LockWithin(std::unique_lock<Lock>& Guard, DWORD boundMs)
{
    const DWORD dwStart = GetTickCount();
    while (!Guard.try_lock()) {
        if (GetTickCount() - dwStart >= boundMs) return false;
        Sleep(10);
    }
    return true;
}
} // namespace

bool CLog::WriteWithin(const char* szText, DWORD)
{
    return Write(szText);
}

std::string CLog::GetFileName()
{
    return m_strFileName;
}

CLogFile::~CLogFile()
{
    // The writer's own close: bounded, so that a file that stopped answering does not hold the process's exit.
    SwapWriter(nullptr, std::string());
}

void CLogFile::SwapWriter(std::shared_ptr<CLogWriter> pWriter, const std::string& strFileName)
{
    std::string strOldFileName;
    {
        std::lock_guard<std::recursive_mutex> Guard(m_Lock);
        m_pWriter.swap(pWriter);
        m_pWriterSeen = m_pWriter.get();
        m_bFileOpen = m_pWriter != nullptr;
        strOldFileName = m_strFileName;
        if (m_pWriter) m_strFileName = strFileName;
    }
    if (!pWriter) return;
    const unsigned long long nLost = pWriter->Close(kLogDrainBoundMs);
    if (nLost && !strOldFileName.empty()) MarkLogUnfinished(strOldFileName, nLost);
}

std::shared_ptr<CLogWriter> CLogFile::CurrentWriter()
{
    std::lock_guard<std::recursive_mutex> Guard(m_Lock);
    return m_pWriter;
}

bool CLogFile::OpenFile(const char* szPath)
{
    std::wstring FullPath(65535, L'\0');
    const std::wstring Path = WideFromUtf8(szPath);
    const DWORD nLength = GetFullPathNameW(Path.c_str(), static_cast<DWORD>(FullPath.size()), &FullPath[0], nullptr);
    std::string strFullPath = szPath;
    if (nLength != 0 && nLength < FullPath.size()) {
        FullPath.resize(nLength);
        const std::string strUtf8 = ExactInCodePage(FullPath, CP_UTF8);
        if (!strUtf8.empty()) strFullPath = strUtf8;
    }
    // Opened again at its own path: its own writer lets go of the file first, or the file would be taken for
    // another run's and the log would move to the second name.
    bool bSameFile = false;
    {
        std::lock_guard<std::recursive_mutex> Guard(m_Lock);
        bSameFile = m_pWriter
                && CompareStringOrdinal(
                           WideFromUtf8(m_strFileName).c_str(), -1, WideFromUtf8(strFullPath).c_str(), -1, TRUE)
                        == CSTR_EQUAL;
    }
    if (bSameFile) SwapWriter(nullptr, std::string());
    const auto pWriter = std::make_shared<CLogWriter>(LogFileAt(strFullPath));
    if (!pWriter->WaitForOpen(kLogDrainBoundMs)) return false;
    // An open that has not answered yet is taken for the first name, the one a lone run gets.
    const std::string strOpened = pWriter->OpenedPath();
    if (!strOpened.empty()) strFullPath = strOpened;

    // Said first in the file, and kept in memory with the rest; the note goes only once the file holds the line, so
    // that a run whose file takes nothing either leaves it for the next.
    if (const unsigned long long nLost = ReadLogUnfinishedMark(strFullPath)) {
        pWriter->CarryLoss(nLost, [strFullPath] { RemoveLogUnfinishedMark(strFullPath); });
        std::string strNote = FormatString(
                "WARNING: this log's last run ended unfinished: %s log messages did not reach its file\n",
                LogLossCountText(nLost).c_str());
        LogInsertTimePrefixes(strNote, true);
        std::lock_guard<std::recursive_mutex> Guard(m_Lock);
        m_strText += strNote;
    }
    SwapWriter(pWriter, strFullPath);
    return true;
}

void CLogFile::OpenOutput(std::shared_ptr<LogFileOutput> output)
{
    SwapWriter(std::make_shared<CLogWriter>([output] { return output; }), std::string());
}

bool CLogFile::Flush(DWORD boundMs)
{
    const std::shared_ptr<CLogWriter> pWriter = CurrentWriter();
    return !pWriter || pWriter->Flush(boundMs);
}

bool CLogFile::FlushOrNoteUnfinished(DWORD boundMs)
{
    // The crash path: the lock may be held by a thread that stopped for good, and the writer is then taken as it
    // stands (nothing swaps it during a crash).
    std::shared_ptr<CLogWriter> pWriter;
    CLogWriter* pSeen = nullptr;
    {
        std::unique_lock<std::recursive_mutex> Guard(m_Lock, std::defer_lock);
        if (LockWithin(Guard, boundMs))
            pWriter = m_pWriter;
        else
            pSeen = m_pWriterSeen;
    }
    CLogWriter* const pUsed = pWriter ? pWriter.get() : pSeen;
    if (!pUsed || pUsed->Flush(boundMs)) return true;
    const std::string strFileName = pUsed->OpenedPath();
    if (const unsigned long long nLost = pUsed->Unwritten()) {
        if (!strFileName.empty()) MarkLogUnfinished(strFileName, nLost);
        // The process ends next: said where an administrator looks, as a close's loss is.
        pUsed->ReportUnwritten(boundMs);
    }
    return false;
}

void CLogFile::AppendTextLocked(const char* szText)
{
    m_strText += szText;
    if (m_pWriter) m_pWriter->Queue(szText);
}

bool CLogFile::AppendText(const char* szText)
{
    std::lock_guard<std::recursive_mutex> Guard(m_Lock);
    AppendTextLocked(szText);
    return true;
}

bool CLogFile::Write(const char* szText)
{
    std::lock_guard<std::recursive_mutex> Guard(m_Lock);
    if (m_nMaxLines != 0) {
        AppendTextLocked(szText);
        if (m_nMaxLines > 0 && --m_nMaxLines == 0) AppendTextLocked(MaxLinesWarning);
    } else {
        if (m_HeldBack.size() >= m_nHeldBackLimit) m_HeldBack.pop_front();
        m_HeldBack.emplace_back(szText);
    }
    return true;
}

bool CLogFile::WriteWithin(const char* szText, DWORD boundMs)
{
    std::unique_lock<std::recursive_mutex> Guard(m_Lock, std::defer_lock);
    if (LockWithin(Guard, boundMs)) {
        Guard.unlock();
        return Write(szText);
    }
    if (CLogWriter* pWriter = m_pWriterSeen) {
        std::string strText(szText);
        NotePassedLock(strText);
        pWriter->Queue(strText.c_str());
    }
    return false;
}

bool CLogFile::Close()
{
    // What was queued reaches the file first (the restarted process reads it), within the writer's bound.
    SwapWriter(nullptr, std::string());
    return true;
}

std::string CLogFile::GetText()
{
    std::lock_guard<std::recursive_mutex> Guard(m_Lock);
    return m_strText;
}

void CLogFile::SetMaxLines(int nMaxLines)
{
    std::lock_guard<std::recursive_mutex> Guard(m_Lock);
    m_nMaxLines = nMaxLines;
    if (nMaxLines == -1) {
        for (const std::string& strMessage : m_HeldBack) AppendTextLocked(strMessage.c_str());
        m_HeldBack.clear();
    }
}

bool LogPrintf(CLog* pLog, const char* szFormat, ...)
{
    // One lock around format, prefix and write: worker threads log as well.
    std::lock_guard<std::recursive_mutex> Guard(LogFormatLock());

    va_list Args;
    va_start(Args, szFormat);
    int nLength = vsnprintf(MessageBuffer, LogMessageLimit + 1, szFormat, Args);
    va_end(Args);
    if (nLength < 0) MessageBuffer[0] = '\0';

    std::string strMessage(MessageBuffer);
    pLog->SetLineStart(LogInsertTimePrefixes(strMessage, pLog->IsLineStart()));
    return pLog->Write(strMessage.c_str());
}

bool OpenMainLogFile(const char* szPath)
{
    return MainLog.OpenFile(szPath);
}

bool LogPrintfWithin(CLog* pLog, DWORD boundMs, const char* szFormat, ...)
{
    // Formatted in a buffer of its own: the shared one belongs to whoever holds the format lock.
    char Message[LogMessageLimit + 1];
    va_list Args;
    va_start(Args, szFormat);
    if (vsnprintf(Message, sizeof(Message), szFormat, Args) < 0) Message[0] = '\0';
    va_end(Args);

    std::unique_lock<std::recursive_mutex> Guard(LogFormatLock(), std::defer_lock);
    const bool bLocked = LockWithin(Guard, boundMs);
    // A line of its own, even after half a message of a thread that stopped inside a log call.
    std::string strMessage(Message);
    if (!bLocked) NotePassedLock(strMessage);
    const bool bLineStart = LogInsertTimePrefixes(strMessage, true);
    if (!pLog->IsLineStart()) strMessage.insert(0, "\n");
    if (bLocked) pLog->SetLineStart(bLineStart);
    return pLog->WriteWithin(strMessage.c_str(), boundMs) && bLocked;
}
