// Name patterns that come from files and scripts (object, material and effect names in lists, scene hooks and unit
// scripts), compiled so that matching them costs time in proportion to the name and the pattern. The library's
// default matcher backtracks: a pattern with nested repetitions such as ".**x" or "(a*)*b" takes exponential time on
// a name that fails, hours for a short name. The polynomial matcher has no back-references, and it unrolls counted
// repetitions: a pattern with a back-reference, or whose counts multiply past 256, is refused like any other invalid
// pattern.
#pragma once

#include <regex>
#include <string>

// Patterns longer than this are refused: object names are short, and a pattern of this size is damage, not a name
// (the library's compiler recurses once per term: a pattern of some thousand characters overflows the stack).
constexpr size_t kMaxNamePatternLength = 256;

// What a pattern costs, for lists that budget many patterns. A pattern CompileNamePattern refuses for its counts
// costs its length.
struct NamePatternCost {
    // Its length with counted repetitions unrolled: the states a name's characters pass through.
    size_t states = 0;
    // The same plus each character class ("[a-z]", "\d"), for which the compiler fills a table of every character
    // at a heap block or two each: about 500 blocks a class, as many as several hundred unrolled states.
    size_t compileStates = 0;
};
NamePatternCost MeasureNamePattern(const std::string& pattern);

// Throws std::regex_error for a pattern that is not a valid ECMAScript expression, is longer than
// kMaxNamePatternLength, or has back-references or huge counted repetitions.
std::regex CompileNamePattern(const std::string& pattern);

// Whether a pattern from CompileNamePattern matches the whole name. Use this, not std::regex_match: the matcher's
// bookkeeping per state and character comes from a pool of the call instead of the heap (a pattern at the count cap
// made tens of thousands of heap blocks for one name).
bool MatchesNamePattern(const std::string& name, const std::regex& pattern);
