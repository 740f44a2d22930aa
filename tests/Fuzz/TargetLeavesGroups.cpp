// The leaves groups file ("Leaves.txt"): read through the main storage as the leaves set-up reads it, its headers and
// patterns turned into groups of a small scene's geometry objects.

#include "FuzzTarget.h"

#include "LeavesGroups.h"

#include "Scene/GeomObject.h"
#include "Scene/Scene.h"
#include "Utils/EngineUtils.h"
#include "Utils/Storage/DiskStorage.h"
#include "Utils/Storage/MainStorage.h"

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
    static Storage::CDiskStorage* folder = [] {
        auto* disk = new Storage::CDiskStorage;
        const std::string path = Fuzz::WriteInputFile(std::string(), kListName);
        disk->SetRoot(path.substr(0, path.size() - sizeof(kListName) + 1).c_str());
        Storage::GetMainStorage()->AddStorage(disk, false);
        return disk;
    }();
    (void)folder;
    Fuzz::WriteInputFile(input, kListName);
    std::vector<std::string> lines;
    ReadStringsFile(kListName, lines);
    ParseLeavesGroups(lines, kListName, SmallScene());
}

const Fuzz::Registration Registered({"leaves-groups", Fuzz::Format::Text, {"Velmora 3D/Resources/Leaves.txt"}, Run,
        {"\r\n", "[", "]", "[Leaves]", "_Leaves", ".*", "\\d+", "(", ")", "|", "{2}", "\\"}, 4 * 1024});

} // namespace
