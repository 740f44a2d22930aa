// The bounded pattern matcher: Lua 5.1's pattern items, captures, %b, %f and
// back-references, every step counted.
#include "Graphics/Lua/LuaPatternMatch.h"

#include "Graphics/Lua/LuaSandbox.h"

#include <cctype>
#include <cstring>

namespace {

constexpr char kEscape = '%';
// Marks a capture whose ')' has not been reached. Real lengths come from s - init and are never
// negative, so neither sentinel can be taken for one.
constexpr ptrdiff_t kUnfinished = -1;
// Marks a "()" capture, which has no text: PushPatternCapture pushes its 1-based offset into the
// subject instead.
constexpr ptrdiff_t kPosition = -2;
// Bytes compared at once count as one step.
constexpr size_t kBytesPerStep = 32;

// Goes through unsigned char because the ctype functions accept only 0 to 255 or EOF, and a plain
// char above 127 may be negative. It also makes set ranges compare as unsigned bytes.
int Byte(char c)
{
    return static_cast<unsigned char>(c);
}

// The added 1 keeps even an empty comparison from being free: 100 bytes cost 1 + 3 = 4 steps.
long CompareSteps(size_t bytes)
{
    return 1 + static_cast<long>(bytes / kBytesPerStep);
}

// The end of the single-character class starting at p.
const char* ClassEnd(PatternMatch& match, const char* p)
{
    const char* start = p;
    switch (*p++) {
    case kEscape:
        if (*p == '\0') luaL_error(match.L, "malformed pattern (ends with '%%')");
        return p + 1;
    case '[':
        if (*p == '^') ++p;
        // The first character of a set is taken literally, even a ']'.
        do {
            if (*p == '\0') luaL_error(match.L, "malformed pattern (missing ']')");
            // The character after '%' is skipped so that "%]" does not close the set. The NUL test
            // keeps p from stepping past the pattern's end; the next round then reports the
            // missing ']'.
            if (*p++ == kEscape && *p != '\0') ++p;
        } while (*p != ']');
        TakePatternSteps(match, p - start);
        return p + 1;
    default:
        return p;
    }
}

// The test runs on the lower-case letter and the complement is applied last. A letter that names
// no class returns early, without complementing, so "%." matches just a '.'.
bool MatchesClass(int c, int letter)
{
    bool result;
    switch (tolower(letter)) {
    case 'a': result = isalpha(c) != 0; break;
    case 'c': result = iscntrl(c) != 0; break;
    case 'd': result = isdigit(c) != 0; break;
    case 'l': result = islower(c) != 0; break;
    case 'p': result = ispunct(c) != 0; break;
    case 's': result = isspace(c) != 0; break;
    case 'u': result = isupper(c) != 0; break;
    case 'w': result = isalnum(c) != 0; break;
    case 'x': result = isxdigit(c) != 0; break;
    case 'z': result = c == 0; break;
    default: return letter == c;
    }
    // An upper-case letter is the complement.
    return islower(letter) ? result : !result;
}

// set points at '[', last at its closing ']'.
bool MatchesSet(int c, const char* set, const char* last)
{
    // The answer to give once a member matches: false for a "[^...]" set. Falling off the end of
    // the loop gives the opposite.
    bool inside = true;
    if (set[1] == '^') {
        inside = false;
        ++set;
    }
    for (const char* p = set + 1; p < last; ++p) {
        if (*p == kEscape) {
            ++p;
            if (MatchesClass(c, Byte(*p))) return inside;
        } else if (p[1] == '-' && p + 2 < last) {
            // A '-' makes a range only with a character after it inside the set: "[a-z]" is a
            // range, while in "[a-]" p + 2 equals last, so 'a' and '-' are each compared
            // literally.
            if (Byte(*p) <= c && c <= Byte(p[2])) return inside;
            p += 2;
        } else if (Byte(*p) == c) {
            return inside;
        }
    }
    return !inside;
}

// Whether character c matches the class [p, classEnd).
bool MatchesSingle(PatternMatch& match, int c, const char* p, const char* classEnd)
{
    switch (*p) {
    case '.': return true;
    case kEscape: return MatchesClass(c, Byte(p[1]));
    case '[':
        // Testing one character may walk the whole set, so the set's length is paid on each test.
        TakePatternSteps(match, classEnd - p);
        return MatchesSet(c, p, classEnd - 1);
    default: return Byte(*p) == c;
    }
}

bool MatchesSingleAt(PatternMatch& match, const char* s, const char* p, const char* classEnd)
{
    // The end is found by pointer, since a subject may hold NUL bytes of its own. The bound is
    // tested first, so no single-character item matches the terminating NUL.
    return s < match.subjectEnd && MatchesSingle(match, Byte(*s), p, classEnd);
}

// Declared ahead because the matching is mutually recursive: the repetition and capture helpers
// call Match for the rest of the pattern, and Match reaches them through MatchItems. A non-null
// result is the end of the whole match, not just of one item.
const char* Match(PatternMatch& match, const char* s, const char* p);

// %bxy at s: the end of the balanced text, or null.
const char* MatchBalance(PatternMatch& match, const char* s, const char* p)
{
    if (p[0] == '\0' || p[1] == '\0') luaL_error(match.L, "unbalanced pattern");
    // No end test is needed: at subjectEnd *s is the terminating NUL, which p[0] cannot be after
    // the check above.
    if (*s != p[0]) return nullptr;
    const char open = p[0];
    const char close = p[1];
    int depth = 1;
    const char* start = s;
    while (++s < match.subjectEnd) {
        // The closing character is tested before the opening one, so with both the same, the next
        // occurrence ends the run. For "%b()" on "(a(b)c)d" the depth goes 1, 2, 1, 0 and the
        // result points at 'd'.
        if (*s == close) {
            if (--depth == 0) {
                TakePatternSteps(match, s - start);
                return s + 1;
            }
        } else if (*s == open) {
            ++depth;
        }
    }
    TakePatternSteps(match, s - start);
    return nullptr;
}

// The longest run of the class first, giving back one character at a time.
const char* MatchGreedy(PatternMatch& match, const char* s, const char* p, const char* classEnd)
{
    ptrdiff_t count = 0;
    while (MatchesSingleAt(match, s + count, p, classEnd)) {
        TakePatternSteps(match, 1);
        ++count;
    }
    // Counts down to 0 so that the empty run is tried too. For "a*ab" on "aaab" the run is 3; "ab"
    // fails after three characters and matches after two.
    for (; count >= 0; --count) {
        if (const char* end = Match(match, s + count, classEnd + 1)) return end;
    }
    return nullptr;
}

// The shortest run of the class that lets the rest match.
const char* MatchLazy(PatternMatch& match, const char* s, const char* p, const char* classEnd)
{
    for (;;) {
        if (const char* end = Match(match, s, classEnd + 1)) return end;
        // Growing the run takes no step of its own, because each round's Match already takes at
        // least one.
        if (!MatchesSingleAt(match, s, p, classEnd)) return nullptr;
        ++s;
    }
}

// Records the capture, then matches the rest of the pattern from inside this call, so that a
// failure can drop the capture again before the caller tries another way.
const char* StartCapture(PatternMatch& match, const char* s, const char* p, ptrdiff_t kind)
{
    // Must come before the writes below, as level indexes the fixed capture array.
    if (match.level >= LUA_MAXCAPTURES) luaL_error(match.L, "too many captures");
    match.capture[match.level].init = s;
    match.capture[match.level].len = kind;
    ++match.level;
    const char* end = Match(match, s, p);
    if (end == nullptr) --match.level;
    return end;
}

// Closes the innermost open capture by searching back from the newest. In "(a(b)c)" the first ')'
// closes capture 1; the second finds that one closed and goes on to capture 0.
const char* EndCapture(PatternMatch& match, const char* s, const char* p)
{
    int open = match.level - 1;
    while (open >= 0 && match.capture[open].len != kUnfinished) --open;
    if (open < 0) luaL_error(match.L, "invalid pattern capture");
    match.capture[open].len = s - match.capture[open].init;
    const char* end = Match(match, s, p);
    // Reopens the capture on failure, so that another attempt can close it at a different place.
    if (end == nullptr) match.capture[open].len = kUnfinished;
    return end;
}

// %1 .. %9: the text of a closed capture again.
const char* MatchBackReference(PatternMatch& match, const char* s, int digit)
{
    const int index = digit - '1';
    // Refuses "%0" (index -1), captures not yet started, and one still open, as in "(a%1)", whose
    // length is not known yet.
    if (index < 0 || index >= match.level || match.capture[index].len == kUnfinished)
        luaL_error(match.L, "invalid capture index");
    const size_t len = static_cast<size_t>(match.capture[index].len);
    TakePatternSteps(match, CompareSteps(len));
    // The remaining length is checked first so that memcmp stays within the subject; memcmp also
    // compares NUL bytes like any others.
    if (static_cast<size_t>(match.subjectEnd - s) >= len && memcmp(match.capture[index].init, s, len) == 0)
        return s + len;
    return nullptr;
}

// %f[set]: where the previous character is outside the set and this one inside.
const char* MatchFrontier(PatternMatch& match, const char* s, const char* p, const char** rest)
{
    if (*p != '[') luaL_error(match.L, "missing '[' after '%%f' in pattern");
    const char* classEnd = ClassEnd(match, p);
    TakePatternSteps(match, classEnd - p);
    // The subject's start counts as preceded by a NUL, and at its end *s reads the terminating
    // NUL. So "%f[%W]" matches at the end of "cat": 't' is outside the set and NUL inside.
    const int previous = s == match.subject ? 0 : Byte(s[-1]);
    if (MatchesSet(previous, p, classEnd - 1) || !MatchesSet(Byte(*s), p, classEnd - 1)) return nullptr;
    *rest = classEnd;
    return s;
}

// One pattern item at a time; items that cannot backtrack loop here instead of
// recursing, so the depth grows only with captures and repetitions.
const char* MatchItems(PatternMatch& match, const char* s, const char* p)
{
    for (;;) {
        TakePatternSteps(match, 1);
        switch (*p) {
        case '(':
            if (p[1] == ')') return StartCapture(match, s, p + 2, kPosition);
            return StartCapture(match, s, p + 1, kUnfinished);
        case ')':
            return EndCapture(match, s, p + 1);
        case '\0':
            return s;
        case '$':
            // '$' is an anchor only as the pattern's last character; elsewhere it falls through to
            // be matched literally.
            if (p[1] == '\0') return s == match.subjectEnd ? s : nullptr;
            break;
        case kEscape:
            if (p[1] == 'b') {
                s = MatchBalance(match, s, p + 2);
                if (s == nullptr) return nullptr;
                // Steps over the four characters of "%bxy"; MatchBalance has made sure that both
                // delimiters exist.
                p += 4;
                continue;
            }
            if (p[1] == 'f') {
                s = MatchFrontier(match, s, p + 2, &p);
                if (s == nullptr) return nullptr;
                continue;
            }
            if (isdigit(Byte(p[1]))) {
                s = MatchBackReference(match, s, Byte(p[1]));
                if (s == nullptr) return nullptr;
                p += 2;
                continue;
            }
            break;
        default:
            break;
        }
        const char* classEnd = ClassEnd(match, p);
        const bool matched = MatchesSingleAt(match, s, p, classEnd);
        switch (*classEnd) {
        case '?':
            // Taking the character is tried first and needs a recursive call to be able to come
            // back. Skipping it is the last choice left, so that continues in this loop.
            if (matched) {
                if (const char* end = Match(match, s + 1, classEnd + 1)) return end;
            }
            p = classEnd + 1;
            continue;
        case '*':
            return MatchGreedy(match, s, p, classEnd);
        case '+':
            // The first character is already matched and stays outside the run MatchGreedy may
            // give back, so at least one is kept.
            return matched ? MatchGreedy(match, s + 1, p, classEnd) : nullptr;
        case '-':
            return MatchLazy(match, s, p, classEnd);
        default:
            if (!matched) return nullptr;
            ++s;
            p = classEnd;
            continue;
        }
    }
}

const char* Match(PatternMatch& match, const char* s, const char* p)
{
    // Too deep a nesting is turned into the usual error by taking the whole budget at once: the
    // outer levels have each taken a step, so the sum is past the limit and TakePatternSteps does
    // not return.
    if (++match.depth > kPatternDepthLimit) TakePatternSteps(match, kPatternStepBudget);
    const char* end = MatchItems(match, s, p);
    --match.depth;
    return end;
}

} // namespace

// Called once for each library call, so the steps add up over all the start positions tried. The
// capture array is left unset, since level 0 means no entry is read.
void BeginPatternMatch(PatternMatch& match, lua_State* L, const char* functionName, const char* subject, size_t size)
{
    match.L = L;
    match.functionName = functionName;
    match.subject = subject;
    match.subjectEnd = subject + size;
    match.level = 0;
    match.steps = 0;
    match.depth = 0;
}

void TakePatternSteps(PatternMatch& match, long steps)
{
    match.steps += steps;
    if (match.steps <= kPatternStepBudget) return;
    // Charged before the error is raised, because luaL_error does not return and the caller's own
    // charge would never be reached.
    ChargePatternSteps(match);
    luaL_error(match.L, "%s: pattern too complex (script \"%s\")", match.functionName, RunningScriptName(match.L));
}

// Clears what an earlier start position left behind but keeps steps, which belong to the whole
// call.
const char* MatchPatternAt(PatternMatch& match, const char* s, const char* pattern)
{
    match.level = 0;
    match.depth = 0;
    return Match(match, s, pattern);
}

const char* FindPlainText(PatternMatch& match, const char* s, size_t size, const char* needle, size_t needleSize)
{
    // An empty needle is found at once; the code below reads needle[0] and needs needleSize - 1
    // not to wrap.
    if (needleSize == 0) return s;
    if (needleSize > size) return nullptr;
    // The last place the needle still fits: with 10 bytes and a needle of 3 that is s + 7, so
    // memchr looks at no more than 8 bytes.
    const char* last = s + (size - needleSize);
    for (const char* at = s; at <= last; ++at) {
        at = static_cast<const char*>(memchr(at, needle[0], static_cast<size_t>(last - at) + 1));
        if (at == nullptr) return nullptr;
        TakePatternSteps(match, CompareSteps(needleSize));
        if (memcmp(at + 1, needle + 1, needleSize - 1) == 0) return at;
    }
    return nullptr;
}

void PushPatternCapture(PatternMatch& match, int i, const char* s, const char* e)
{
    if (i >= match.level) {
        // With no captures, only index 0 stands for the whole match, so "%1" in a replacement
        // works without captures and "%2" is an error.
        if (i != 0) luaL_error(match.L, "invalid capture index");
        lua_pushlstring(match.L, s, static_cast<size_t>(e - s));
        return;
    }
    const ptrdiff_t len = match.capture[i].len;
    if (len == kUnfinished) luaL_error(match.L, "unfinished capture");
    if (len == kPosition)
        lua_pushinteger(match.L, match.capture[i].init - match.subject + 1);
    else
        lua_pushlstring(match.L, match.capture[i].init, static_cast<size_t>(len));
}

int PushPatternCaptures(PatternMatch& match, const char* s, const char* e)
{
    // A null s asks for explicit captures only: find pushes the match's two offsets itself and
    // must not get the whole text as well.
    const int count = (match.level == 0 && s != nullptr) ? 1 : match.level;
    luaL_checkstack(match.L, count, "too many captures");
    for (int i = 0; i < count; ++i) PushPatternCapture(match, i, s, e);
    return count;
}

void ChargePatternSteps(PatternMatch& match)
{
    const long steps = match.steps;
    // Charged once, even when the charge itself stops the script.
    match.steps = 0;
    ChargeScriptWork(match.L, steps);
}
