#include "Utils/Log.h"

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
} // namespace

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
    const auto pWriter = std::make_shared<CLogWriter>(LogFileAt(szPath));
    if (!pWriter->WaitForOpen(kLogDrainBoundMs)) return false;

    std::string strFullPath(65535, '\0');
    DWORD nLength = GetFullPathNameA(szPath, static_cast<DWORD>(strFullPath.size()), &strFullPath[0], nullptr);
    if (nLength == 0 || nLength >= strFullPath.size()) strFullPath = szPath;
    else strFullPath.resize(nLength);
    // Said first in the file, and kept in memory with the rest.
    if (const unsigned long long nLost = TakeLogUnfinishedMark(strFullPath)) {
        std::string strNote = FormatString("WARNING: this log's last run ended unfinished: %llu log messages did not "
                                           "reach its file in time\n",
                nLost);
        LogInsertTimePrefixes(strNote, true);
        pWriter->Queue(strNote.c_str());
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
    const std::shared_ptr<CLogWriter> pWriter = CurrentWriter();
    if (!pWriter || pWriter->Flush(boundMs)) return true;
    std::string strFileName;
    {
        std::lock_guard<std::recursive_mutex> Guard(m_Lock);
        strFileName = m_strFileName;
    }
    if (const unsigned long long nLost = pWriter->Unwritten()) {
        if (!strFileName.empty()) MarkLogUnfinished(strFileName, nLost);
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
        if (m_HeldBack.size() >= m_nQueueLimit) m_HeldBack.pop_front();
        m_HeldBack.emplace_back(szText);
    }
    return true;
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

void CExternLog::ForwardText(void*, int, int, const char* szText)
{
    // The text is data, never a format: a '%' in it must not read arguments.
    LogPrintf(m_pMainLog, "%s", szText);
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
