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

// What one file's patterns may cost together (NamePatternCost): a few hundred ordinary lines, or a handful of
// patterns at the counted-repetition cap.
constexpr size_t kNamePatternListBudget = 1 << 16;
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
    bool m_bBudgetSpent = false;
    unsigned m_nReports = 0;
};

// In line order, each line's matches in ascending name order; an object named by two lines is listed twice.
std::vector<GeomObject*> MatchListedGeomObjects(
        const std::vector<std::string>& patterns, const std::string& listName, const Scene& scene);
