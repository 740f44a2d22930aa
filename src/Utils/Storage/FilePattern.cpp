#include "Utils/Storage/FilePattern.h"

#include "Utils/Log.h"

namespace Storage {

CFilePattern::CFilePattern(const char* szPattern)
{
    try {
        m_Regex.assign(szPattern ? szPattern : "", std::regex::ECMAScript | std::regex::icase);
        m_bValid = true;
    } catch (const std::regex_error&) {
        // A caller's typo must not take the whole loader down.
        LogPrintf(&MainLog, "Error: invalid file name pattern \"%s\"\n", szPattern ? szPattern : "");
    }
}

bool CFilePattern::Matches(const std::string& strName) const
{
    return m_bValid && std::regex_match(strName, m_Regex);
}

} // namespace Storage
