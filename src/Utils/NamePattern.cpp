// Name patterns from outside compiled for the library's polynomial (non-backtracking) matcher.
#include "Utils/NamePattern.h"

std::regex CompileNamePattern(const std::string& pattern)
{
    return std::regex(pattern, std::regex::ECMAScript | std::regex_constants::__polynomial);
}
