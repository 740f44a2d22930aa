// The leaves groups file: "[Name]" lines open a group, every other non-empty line is a whole-name pattern whose
// geometry objects join the current group. Groups that matched nothing are dropped. How an object several lines name
// is listed is the reader's choice (LeavesListing). A group whose name is too long or holds too many dots is skipped
// with a log line.
#pragma once

#include <string>
#include <vector>

class GeomObject;
class Scene;

// A group's name is a part of its tuning values' names: short, and split into few branches.
constexpr size_t kMaxLeavesGroupNameLength = 64;
constexpr size_t kMaxLeavesGroupNameDots = 3;

struct LeavesGroup {
    std::string name;
    std::vector<GeomObject*> objects;
};

// How the groups list an object that several lines of the file match.
enum class LeavesListing {
    // Once, in the first group that names it: the woodland's leaves, whose values a second group would only fight
    // over.
    FirstMatch,
    // Once for every line that matches it, as the file says: the leaf controller's own groups file. Adding the second
    // listing finds the object already made leaves and gone from the scene, and says so.
    EveryMatch,
};

// The groups of the file's lines; listName names the file in log lines about damaged patterns. A line met before is
// not matched again: it adds nothing (FirstMatch) or its matches again (EveryMatch).
std::vector<LeavesGroup> ParseLeavesGroups(const std::vector<std::string>& lines, const std::string& listName,
        const Scene& scene, LeavesListing listing = LeavesListing::FirstMatch);
