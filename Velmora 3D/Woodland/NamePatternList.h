// The geometry objects that a list file of name patterns names: one ECMAScript pattern a line, matched against whole
// object names, case-sensitively. A line that is no valid pattern, or far longer than any object name, is logged
// with the list's name and its line number and skipped; the other lines still count. A file's patterns together
// have a budget of matching work: lines past it are skipped with one log line; each kind of message about a file is
// logged once, then counted.
#pragma once

#include <regex>
#include <string>
#include <vector>

#include "Utils/LogMessageBudget.h"

class GeomObject;
class Scene;

// What one file's patterns may cost together, in matched states: compiling a line costs its compile states
// (MeasureNamePattern) and kNamePatternLineStates, each kNamePatternCompileWeight; matching it costs its states times
// the characters of every geometry object's name, and kNamePatternNameWeight a name. A few dozen ordinary lines
// against our woodland's two hundred objects, or a few lines at the counted-repetition cap against a small scene: a
// tenth of a second of loading, a second or so in the fuzzer's checked build.
constexpr size_t kNamePatternListBudget = size_t(1) << 21;
// Compiling a state costs about as much as matching it against this many characters of names.
constexpr size_t kNamePatternCompileWeight = 32;
// What every line costs besides its states: reading, compiling and refusing a pattern of one character.
constexpr size_t kNamePatternLineStates = 16;
// Each name matched costs the matcher's set-up besides its characters.
constexpr size_t kNamePatternNameWeight = 64;

// The lines of one list file, matched against one scene.
class NamePatternList {
public:
    // While the list lives, messages about the file are counted per kind (the file's other readers' too).
    NamePatternList(const std::string& listName, const Scene& scene);
    NamePatternList(const NamePatternList&) = delete;
    NamePatternList& operator=(const NamePatternList&) = delete;

    // The matches of one line's pattern in ascending name order; a refused line (logged with its number) matches
    // nothing. The pattern is compiled once.
    std::vector<GeomObject*> Match(const std::string& pattern, unsigned line);
    // True once a line asked for more matching than was left: every later line matches nothing.
    bool IsBudgetSpent() const { return m_bBudgetSpent; }

private:
    const std::string m_ListName;
    const Scene& m_Scene;
    size_t m_nBudgetLeft = kNamePatternListBudget;
    // What a line's states cost against the scene's names, and what matching it costs besides its states.
    size_t m_nStateWeight = 0;
    size_t m_nMatchSetUp = 0;
    bool m_bBudgetSpent = false;
    CLogMessageBudget m_Messages;
};

// In line order, each line's matches in ascending name order; an object named by two lines is listed twice.
std::vector<GeomObject*> MatchListedGeomObjects(
        const std::vector<std::string>& patterns, const std::string& listName, const Scene& scene);
