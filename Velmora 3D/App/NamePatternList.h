// The geometry objects that a list file of name patterns names: one ECMAScript pattern a line, matched against whole
// object names, case-sensitively. A line that is no valid pattern, or far longer than any object name, is logged
// with the list's name and its line number and skipped; the other lines still count. A file's patterns together
// have a budget of matching work: lines past it are skipped with one log line, and a file's log lines are capped.
#pragma once

#include <regex>
#include <string>
#include <vector>

class GeomObject;
class Scene;

// What one file's patterns may cost together: each line its NamePatternCost (the states compiled) times the work of
// compiling it and matching every geometry object's name (kNamePatternCompileWeight plus the names' characters).
// A few dozen ordinary lines against our woodland's two hundred objects, or a few lines at the counted-repetition
// cap against a small scene: a tenth of a second of loading, a second or so in the fuzzer's checked build.
constexpr size_t kNamePatternListBudget = size_t(1) << 21;
// Compiling a state costs about as much as matching it against this many characters of names.
constexpr size_t kNamePatternCompileWeight = 32;
// A file's messages past this many are counted, not logged.
constexpr unsigned kMaxNamePatternListMessages = 100;

// The lines of one list file, matched against one scene.
class NamePatternList {
public:
    NamePatternList(const std::string& listName, const Scene& scene);
    // Logs how many messages about the file were held back.
    ~NamePatternList();
    NamePatternList(const NamePatternList&) = delete;
    NamePatternList& operator=(const NamePatternList&) = delete;

    // The matches of one line's pattern in ascending name order; a refused line (logged with its number) matches
    // nothing. The pattern is compiled once.
    std::vector<GeomObject*> Match(const std::string& pattern, unsigned line);
    // True for the file's first messages; later ones are counted.
    bool Report();

private:
    const std::string m_ListName;
    const Scene& m_Scene;
    size_t m_nBudgetLeft = kNamePatternListBudget;
    // What each state of a line costs: compiling it and matching it against every name.
    size_t m_nStateWeight = kNamePatternCompileWeight;
    bool m_bBudgetSpent = false;
    unsigned m_nReports = 0;
};

// In line order, each line's matches in ascending name order; an object named by two lines is listed twice.
std::vector<GeomObject*> MatchListedGeomObjects(
        const std::vector<std::string>& patterns, const std::string& listName, const Scene& scene);
