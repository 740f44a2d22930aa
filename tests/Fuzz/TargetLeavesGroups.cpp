// The leaves groups file ("Leaves.txt"): read through the main storage as the leaves set-up reads it, its headers and
// patterns turned into groups of a small scene's geometry objects.

#include "FuzzTarget.h"

#include "Leaves/LeavesGroups.h"

#include "Scene/GeomObject.h"
#include "Scene/Scene.h"

namespace {

const char kListName[] = "fuzz_leaves_groups.txt";

Scene& SmallScene()
{
    static Scene* scene = [] {
        Scene* made = new Scene(nullptr);
        for (const char* name : {"Pine01_Leaves", "Birch01_Leaves", "Birch02_Leaves", "Pine01", "[Birch]", "Sky01"})
            made->AddObject(new GeomObject(std::string(name)));
        return made;
    }();
    return *scene;
}

void Run(const std::string& input)
{
    const std::vector<std::string> lines = Fuzz::ReadInputAsStringsFile(input, kListName);
    ParseLeavesGroups(lines, kListName, SmallScene());
}

const Fuzz::Registration Registered({"leaves-groups", Fuzz::Format::Text, {"Velmora 3D/Resources/Leaves.txt"}, Run,
        {"\r\n", "[", "]", "[Leaves]", "_Leaves", ".*", "\\d+", "(", ")", "|", "{2}", "\\"}, 4 * 1024});

} // namespace
