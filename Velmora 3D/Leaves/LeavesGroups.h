// The leaves groups file: "[Name]" lines open a group, every other non-empty line is a whole-name pattern whose
// geometry objects join the current group. Groups that matched nothing are dropped.
#pragma once

#include <string>
#include <vector>

class GeomObject;
class Scene;

struct LeavesGroup {
    std::string name;
    std::vector<GeomObject*> objects;
};

// The groups of the file's lines; listName names the file in log lines about damaged patterns.
std::vector<LeavesGroup> ParseLeavesGroups(
        const std::vector<std::string>& lines, const std::string& listName, const Scene& scene);
