// Reading the leaves groups file into groups of the scene's geometry objects.
#include "Leaves/LeavesGroups.h"

#include "Woodland/NamePatternList.h"

#include "Utils/FormatString.h"
#include "Utils/LogMessageBudget.h"

#include <algorithm>
#include <map>
#include <set>

namespace {

// The message that refuses a header's group name, or null: the name becomes the tuning path "Leaves.<name>.…", split
// on its dots into a branch each. Each reason is a kind of fault of its own.
const char* GroupNameFault(const std::string& name)
{
    if (name.size() > kMaxLeavesGroupNameLength)
        return "Error: line %u of \"%s\": the group name is too long (%u characters: \"%s\"); group skipped\n";
    if (size_t(std::count(name.begin(), name.end(), '.')) > kMaxLeavesGroupNameDots)
        return "Error: line %u of \"%s\": the group name has too many dots (%u characters: \"%s\"); group skipped\n";
    return nullptr;
}

} // namespace

std::vector<LeavesGroup> ParseLeavesGroups(
        const std::vector<std::string>& lines, const std::string& listName, const Scene& scene, LeavesListing listing)
{
    NamePatternList patterns(listName, scene);
    std::vector<LeavesGroup> groups;
    LeavesGroup current;
    bool skipping = false;
    // Listed once: the objects placed so far. Listed per match: each line's matches, kept for its repeats.
    std::set<GeomObject*> placed;
    std::map<std::string, std::vector<GeomObject*>> matchesOfLine;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.empty()) continue;
        if (line[0] == '[') {
            // "[" and "[x" name nothing; a longer header loses its first and last character, bracket or not.
            if (line.size() < 3) continue;
            if (!current.objects.empty()) groups.push_back(std::move(current));
            current = LeavesGroup();
            current.name = line.substr(1, line.size() - 2);
            const char* fault = GroupNameFault(current.name);
            skipping = fault != nullptr;
            if (skipping)
                CLogMessageBudget::Log(fault, unsigned(i + 1), listName.c_str(), unsigned(current.name.size()),
                        PrintableText(current.name, 40).c_str());
            continue;
        }
        // Once the matching budget is spent no line matches anything: remembering them would only cost memory.
        if (skipping || patterns.IsBudgetSpent()) continue;
        const auto seen = matchesOfLine.find(line);
        if (seen != matchesOfLine.end()) {
            if (listing == LeavesListing::EveryMatch)
                current.objects.insert(current.objects.end(), seen->second.begin(), seen->second.end());
            continue;
        }
        std::vector<GeomObject*>& matches = matchesOfLine[line];
        matches = patterns.Match(line, static_cast<unsigned>(i + 1));
        for (GeomObject* object : matches)
            if (listing == LeavesListing::EveryMatch || placed.insert(object).second) current.objects.push_back(object);
        // A line met again in the first-match listing adds nothing: its matches need not be kept.
        if (listing == LeavesListing::FirstMatch) matches.clear();
    }
    if (!current.objects.empty()) groups.push_back(std::move(current));
    return groups;
}
