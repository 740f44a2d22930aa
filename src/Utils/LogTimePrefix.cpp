// The log's time prefix on every line of a message.
#include "Utils/LogTimePrefix.h"

#include <cstdio>

bool LogInsertTimePrefixes(std::string& strMessage, bool bLineStart, const SYSTEMTIME& Time)
{
    char szPrefix[64];
    snprintf(szPrefix, sizeof(szPrefix), "%02u:%02u:%02u:%04u - ", unsigned(Time.wHour), unsigned(Time.wMinute),
            unsigned(Time.wSecond), unsigned(Time.wMilliseconds));

    std::string strResult;
    strResult.reserve(strMessage.size() + 64);
    if (bLineStart) strResult += szPrefix;

    bool bEndsWithNewline = false;
    size_t nStart = 0;
    // A newline with text behind it is followed by a prefix; one that ends the message is not,
    // since the next message brings its own. With bLineStart set, "a\nb\n" gets a prefix before a
    // and before b, and the result is true.
    for (size_t nPos = strMessage.find('\n'); nPos != std::string::npos; nPos = strMessage.find('\n', nStart)) {
        if (nPos + 1 == strMessage.size()) {
            bEndsWithNewline = true;
            break;
        }
        strResult.append(strMessage, nStart, nPos + 1 - nStart);
        strResult += szPrefix;
        nStart = nPos + 1;
    }
    strResult.append(strMessage, nStart, std::string::npos);
    strMessage.swap(strResult);
    return bEndsWithNewline;
}

bool LogInsertTimePrefixes(std::string& strMessage, bool bLineStart)
{
    // Read once for the whole message, so all its lines carry the same time.
    SYSTEMTIME Time;
    GetLocalTime(&Time);
    return LogInsertTimePrefixes(strMessage, bLineStart, Time);
}
