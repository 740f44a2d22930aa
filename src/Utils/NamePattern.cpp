// Name patterns from outside compiled for the library's polynomial (non-backtracking) matcher.
#include "Utils/NamePattern.h"

#include <algorithm>
#include <cctype>

namespace {

// The polynomial matcher unrolls counted repetitions into states: "a{2}{2}{2}…" doubles them per count and
// "(a{999}){999}" makes a million. Object names are at most 256 characters; the product of a pattern's counts stays
// as small. Past a few hundred copies compiling and matching grow faster than the states: "(.?){4095}x" took seconds
// to compile under the heap checks and a tenth of a second for each name it was matched against.
const unsigned long long kMostUnrolledStates = 256;

// Saturates at one past the cap: a count is refused before it multiplies, and the product never wraps.
unsigned long long CountedCopies(const std::string& pattern)
{
    const unsigned long long refused = kMostUnrolledStates + 1;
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
                    // Digit by digit, held at the cap: strtoull saturated at 2^64 - 1 and the product then wrapped.
                    unsigned long long count = 0;
                    for (; end < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[end])); ++end)
                        count = std::min(refused, count * 10 + unsigned(pattern[end] - '0'));
                    largest = std::max(largest, count);
                } else {
                    ++end;
                }
            }
            // "{n,}" unrolls n copies and a loop.
            if (largest >= kMostUnrolledStates) return refused;
            product *= largest + 1;
            if (product > kMostUnrolledStates) return refused;
            i = end;
        }
    }
    return product;
}

} // namespace

size_t NamePatternCost(const std::string& pattern)
{
    // A pattern past the count cap is refused before it is compiled: that costs its length only.
    const unsigned long long copies = CountedCopies(pattern);
    return pattern.size() * size_t(copies > kMostUnrolledStates ? 1 : copies);
}

std::regex CompileNamePattern(const std::string& pattern)
{
    if (pattern.size() > kMaxNamePatternLength || CountedCopies(pattern) > kMostUnrolledStates)
        throw std::regex_error(std::regex_constants::error_complexity);
    return std::regex(pattern, std::regex::ECMAScript | std::regex_constants::__polynomial);
}
