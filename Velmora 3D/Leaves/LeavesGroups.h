// The leaves groups file: "[Name]" lines open a group, every other non-empty line is a whole-name pattern whose
// geometry objects join the current group. Groups that matched nothing are dropped. An object joins the first group
// that names it. A group whose name is too long or holds too many dots is skipped with a log line.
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

// The groups of the file's lines; listName names the file in log lines about damaged patterns.
std::vector<LeavesGroup> ParseLeavesGroups(
        const std::vector<std::string>& lines, const std::string& listName, const Scene& scene);
