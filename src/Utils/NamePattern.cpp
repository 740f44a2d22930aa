// Name patterns from outside compiled for the library's polynomial (non-backtracking) matcher.
#include "Utils/NamePattern.h"

#include <cctype>
#include <cstdlib>

namespace {

// The polynomial matcher unrolls counted repetitions into states: "a{2}{2}{2}…" doubles them per count and
// "(a{999}){999}" makes a million. Object names are short; the product of a pattern's counts stays small.
const unsigned long long kMostUnrolledStates = 4096;

bool HasHugeCounts(const std::string& pattern)
{
    unsigned long long product = 1;
    bool inBrackets = false;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '\\') {
            ++i;
        } else if (inBrackets) {
            inBrackets = c != ']';
        } else if (c == '[') {
            inBrackets = true;
        } else if (c == '{') {
            size_t end = i + 1;
            unsigned long long largest = 0;
            while (end < pattern.size() && pattern[end] != '}') {
                if (std::isdigit(static_cast<unsigned char>(pattern[end]))) {
                    const unsigned long long count = std::strtoull(pattern.c_str() + end, nullptr, 10);
                    if (count > largest) largest = count;
                    while (end < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[end]))) ++end;
                } else {
                    ++end;
                }
            }
            // "{n,}" unrolls n copies and a loop.
            product *= largest + 1;
            if (product > kMostUnrolledStates) return true;
            i = end;
        }
    }
    return false;
}

} // namespace

std::regex CompileNamePattern(const std::string& pattern)
{
    if (HasHugeCounts(pattern)) throw std::regex_error(std::regex_constants::error_complexity);
    return std::regex(pattern, std::regex::ECMAScript | std::regex_constants::__polynomial);
}
