// The geometry objects that a list file of name patterns names: one ECMAScript pattern a line, matched against whole
// object names, case-sensitively. A line that is no valid pattern, or far longer than any object name, is logged
// with the list's name and its line number and skipped; the other lines still count.
#pragma once

#include <string>
#include <vector>

class GeomObject;
class Scene;

// Patterns longer than this are refused: object names are short, and a pattern of this size is damage, not a name.
constexpr size_t kMaxNamePatternLength = 256;

// The matches of one line's pattern in ascending name order; a refused line (logged with its number) matches nothing.
std::vector<GeomObject*> MatchNamePattern(
        const std::string& pattern, unsigned line, const std::string& listName, const Scene& scene);
// In line order, each line's matches in ascending name order; an object named by two lines is listed twice.
std::vector<GeomObject*> MatchListedGeomObjects(
        const std::vector<std::string>& patterns, const std::string& listName, const Scene& scene);
