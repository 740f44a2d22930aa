// Reading the leaves groups file into groups of the scene's geometry objects.
#include "Leaves/LeavesGroups.h"

#include "App/NamePatternList.h"

std::vector<LeavesGroup> ParseLeavesGroups(
        const std::vector<std::string>& lines, const std::string& listName, const Scene& scene)
{
    std::vector<LeavesGroup> groups;
    LeavesGroup current;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.empty()) continue;
        if (line[0] == '[') {
            // "[" and "[x" name nothing; a longer header loses its first and last character, bracket or not.
            if (line.size() < 3) continue;
            if (!current.objects.empty()) groups.push_back(std::move(current));
            current = LeavesGroup();
            current.name = line.substr(1, line.size() - 2);
            continue;
        }
        for (GeomObject* object : MatchNamePattern(line, static_cast<unsigned>(i + 1), listName, scene))
            current.objects.push_back(object);
    }
    if (!current.objects.empty()) groups.push_back(std::move(current));
    return groups;
}
