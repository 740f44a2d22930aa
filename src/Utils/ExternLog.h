// CExternLog: a second file log that holds the main log's address and hands texts on to it; its one instance,
// ExternLog, is built at start-up, before the main log, and nothing writes to it.
#pragma once

#include "Utils/Log.h"

class CExternLog final : public CLogFile {
public:
    explicit CExternLog(CLogFile* pMainLog) : m_pMainLog(pMainLog) { }

    CLogFile* GetMainLog() const { return m_pMainLog; }

    // Hands the text on to the main log, time-stamped; the first three arguments are not used. The text is logged
    // as it stands: a '%' in it reads no arguments.
    void ForwardText(void* pContext, int nLevel, int nCode, const char* szText);

private:
    CLogFile* const m_pMainLog;
};

// Built before MainLog and holding its address (StartupGlobals.h).
extern CExternLog& ExternLog;
