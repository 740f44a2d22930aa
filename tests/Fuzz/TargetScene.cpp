// Scene files: parsed and loaded through the main storage into a scene, which
// then runs one frame and is deleted.

#include "FuzzTarget.h"

#include "Scene/Scene.h"
#include "Utils/Storage/DiskStorage.h"
#include "Utils/Storage/MainStorage.h"

namespace {

void Run(const std::string& input)
{
    // Absolute paths open through a disk storage without a root.
    static Storage::CDiskStorage* anywhere = [] {
        Storage::CDiskStorage* storage = new Storage::CDiskStorage;
        Storage::GetMainStorage()->AddStorage(storage, false);
        return storage;
    }();
    (void)anywhere;
    const std::string path = Fuzz::WriteInputFile(input, "scene.SSS");
    Scene scene(nullptr);
    scene.LoadScene(path, nullptr);
    scene.Update();
    scene.GetObjectsMatching(".*");
}

const Fuzz::Registration Registered({"scene", Fuzz::Format::Binary,
        {"Velmora 3D/Resources/Scene/units.SSS", "Velmora 3D/Resources/Scene/Velmora.SSS"}, Run, {}, 256 * 1024});

} // namespace
