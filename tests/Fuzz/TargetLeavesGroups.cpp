// The leaves groups file ("Leaves.txt"): read through the main storage as the leaves set-up reads it, its headers and
// patterns turned into groups of a small scene's geometry objects, and each group's tuning values made under
// "Leaves.<group>." as the leaves set-up makes them (dotted headers become branches of the tuning tree).

#include "FuzzTarget.h"

#include "Leaves/LeavesGroups.h"

#include "Scene/GeomObject.h"
#include "Scene/Scene.h"
#include "Utils/TuningControl/TuningControl.h"

namespace TargetLeavesGroups {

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
    TuningControl tuning;
    for (const LeavesGroup& group : ParseLeavesGroups(lines, kListName, SmallScene()))
        for (const char* suffix : {".WaveDistort.X", ".Wind.MinScale"})
            tuning.GetValuePtr("Leaves." + group.name + suffix);
}

const Fuzz::Registration Registered({"leaves-groups", Fuzz::Format::Text, {"Velmora 3D/Resources/Leaves.txt"}, Run,
        {"\r\n", "[", "]", "[Leaves]", "_Leaves", ".*", "\\d+", "(", ")", "|", "{2}", "\\", ".", "[x.x.x.x.x]", "(.?)",
                "{255}", "{4095}", "{18446744073709566616}", "Pine\\d+_Leaves\r\nPine\\d+_Leaves\r\n"},
        64 * 1024});

} // namespace TargetLeavesGroups
