// Lua 5.1's pattern language with a bound on its work. The library's own
// matcher backtracks in C, where the instruction count never reaches, so a
// crafted pattern could hold a script state for minutes; this one counts its
// steps and stops the call past a budget.
#pragma once

#include <lua.hpp>

#include <cstddef>

// Steps one pattern call (a find, one step of a gmatch, a whole gsub) may take
// before it fails with "pattern too complex". A step is one character test,
// one replacement character or a few dozen bytes compared at once.
constexpr long kPatternStepBudget = 4000000;
// Pattern items one match may hold open at once: each is a native stack frame.
constexpr int kPatternDepthLimit = 200;

struct PatternCapture {
    const char* init;
    ptrdiff_t len;
};

// One call's matching state. It holds nothing with a destructor: Lua errors
// leave through it by longjmp.
struct PatternMatch {
    lua_State* L;
    const char* functionName; // "string.find", named by the error
    const char* subject;
    const char* subjectEnd; // points at the string's terminating NUL
    int level;
    PatternCapture capture[LUA_MAXCAPTURES];
    long steps;
    int depth;
};

void BeginPatternMatch(PatternMatch& match, lua_State* L, const char* functionName, const char* subject,
        size_t size);

// Counts steps; past the budget the call fails with "pattern too complex".
void TakePatternSteps(PatternMatch& match, long steps);

// Where a match of pattern (NUL-terminated, without a leading anchor) starting
// at s ends, or null. Resets the captures first.
const char* MatchPatternAt(PatternMatch& match, const char* s, const char* pattern);

// The first occurrence of needle in [s, s + size), or null.
const char* FindPlainText(PatternMatch& match, const char* s, size_t size, const char* needle, size_t needleSize);

// Pushes capture i; with no captures, capture 0 is the whole match [s, e).
void PushPatternCapture(PatternMatch& match, int i, const char* s, const char* e);
// Pushes every capture (or the whole match when there are none and s is set);
// returns how many.
int PushPatternCaptures(PatternMatch& match, const char* s, const char* e);

// Charges the call's steps to the running script's instruction budget.
void ChargePatternSteps(PatternMatch& match);
