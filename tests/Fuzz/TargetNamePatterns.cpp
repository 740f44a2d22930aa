// Name-pattern list files ("custom_ambient_objects.txt" and the like): read through the main storage as the scene
// set-up reads them, each line compiled and matched against the names of a small scene's geometry objects.

#include "FuzzTarget.h"

#include "Woodland/NamePatternList.h"

#include "Scene/GeomObject.h"
#include "Scene/Scene.h"

#include <memory>

namespace TargetNamePatterns {

const char kListName[] = "fuzz_name_patterns.txt";

Scene& SmallScene()
{
    static Scene* scene = [] {
        Scene* made = new Scene(nullptr);
        for (const char* name : {"Seagull01", "Unit_PigeonBodyMesh01", "Unit_PigeonWingsMesh01", "Pine01", "Rock 02",
                     "Sky01", "bb_Sun01", "a.b"})
            made->AddObject(new GeomObject(std::string(name)));
        return made;
    }();
    return *scene;
}

void Run(const std::string& input)
{
    const std::vector<std::string> lines = Fuzz::ReadInputAsStringsFile(input, kListName);
    MatchListedGeomObjects(lines, kListName, SmallScene());
}

const Fuzz::Registration Registered({"name-patterns", Fuzz::Format::Text,
        {"Velmora 3D/Resources/Lists/custom_ambient_objects.txt"}, Run,
        {"\r\n", ".*", "(", ")", "[", "]", "{2}", "\\", "|", "*?", "+", "^", "$", "(?:", "\\d", "[0-9]"}, 4 * 1024});

} // namespace TargetNamePatterns
