#include "Utils/Log.h"

#include "Utils/LogTimePrefix.h"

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
    SwapWriter(nullptr);
}

std::shared_ptr<CLogWriter> CLogFile::SwapWriter(std::shared_ptr<CLogWriter> pWriter)
{
    std::lock_guard<std::recursive_mutex> Guard(m_Lock);
    m_pWriter.swap(pWriter);
    m_bFileOpen = m_pWriter != nullptr;
    return pWriter;
}

std::shared_ptr<CLogWriter> CLogFile::CurrentWriter()
{
    std::lock_guard<std::recursive_mutex> Guard(m_Lock);
    return m_pWriter;
}

bool CLogFile::OpenFile(const char* szPath)
{
    std::shared_ptr<LogFileOutput> pOutput = OpenLogFileOutput(szPath);
    if (!pOutput) return false;

    std::string strFullPath(65535, '\0');
    DWORD nLength = GetFullPathNameA(szPath, static_cast<DWORD>(strFullPath.size()), &strFullPath[0], nullptr);
    if (nLength == 0 || nLength >= strFullPath.size()) strFullPath = szPath;
    else strFullPath.resize(nLength);
    {
        std::lock_guard<std::recursive_mutex> Guard(m_Lock);
        m_strFileName = strFullPath;
    }
    OpenOutput(std::move(pOutput));
    return true;
}

void CLogFile::OpenOutput(std::shared_ptr<LogFileOutput> output)
{
    SwapWriter(std::make_shared<CLogWriter>(std::move(output)));
}

bool CLogFile::Flush(DWORD boundMs)
{
    const std::shared_ptr<CLogWriter> pWriter = CurrentWriter();
    return !pWriter || pWriter->Flush(boundMs);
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
    SwapWriter(nullptr);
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
