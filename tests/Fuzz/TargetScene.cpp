// Scene files: parsed and loaded through the main storage into a scene, which
// then runs one frame and is deleted.

#include "FuzzTarget.h"

#include "Scene/Scene.h"

namespace TargetScene {

void Run(const std::string& input)
{
    Fuzz::LetStorageOpenAbsolutePaths();
    const std::string path = Fuzz::WriteInputFile(input, "scene.SSS");
    Scene scene(nullptr);
    // Inputs of at most 256 KB: a tenth of the player's count still lets two-byte records run over it, and keeps a
    // run short under guarded memory.
    scene.SetLoadBudget(CLoadBudget::DefaultBytes, CLoadBudget::DefaultRecords / 10);
    scene.LoadScene(path, nullptr);
    scene.Update();
    scene.GetObjectsMatching(".*");
}

const Fuzz::Registration Registered({"scene", Fuzz::Format::Binary,
        {"Velmora 3D/Resources/Scene/units.SSS", "Velmora 3D/Resources/Scene/Velmora.SSS"}, Run, {}, 256 * 1024});

} // namespace TargetScene
