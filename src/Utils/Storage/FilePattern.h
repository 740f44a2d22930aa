#pragma once

#include <regex>
#include <string>

namespace Storage {

// The name pattern of FindFiles: an ECMAScript regular expression compiled
// case-insensitive that has to match a whole name.
class CFilePattern {
public:
    explicit CFilePattern(const char* szPattern);

    // False when the pattern is not a valid expression; it then matches nothing.
    bool IsValid() const { return m_bValid; }
    bool Matches(const std::string& strName) const;

private:
    std::regex m_Regex;
    bool m_bValid = false;
};

} // namespace Storage
