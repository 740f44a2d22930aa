// The second file log's forwarder; see ExternLog.h.
#include "Utils/ExternLog.h"

void CExternLog::ForwardText(void*, int, int, const char* szText)
{
    // Outside text is data, never a format.
    LogPrintf(m_pMainLog, "%s", szText ? szText : "");
}
