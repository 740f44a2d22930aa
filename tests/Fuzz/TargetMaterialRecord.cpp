// Material records of scene files: one serialized material charged against a scene file's budget and, when it fits,
// built as the scene builds it (colours, maps and their texture names, sizes, metadata) without a texture cache.

#include "FuzzTarget.h"

#include "Scene.pb/Scene.pb.h"
#include "Scene/Material/Material.h"
#include "Scene/SceneRecordCharges.h"
#include "Utils/LoadBudget.h"

namespace TargetMaterialRecord {

void Run(const std::string& input)
{
    ScenePack::Material record;
    if (!record.ParsePartialFromString(input)) return;
    CLoadBudget budget("fuzzed.SSS");
    if (!ChargeRecord(budget, record)) return;
    TextureImageMap images;
    Material material(record, images, nullptr);
    material.GetEffectPattern();
}

const Fuzz::Registration Registered({"material-record", Fuzz::Format::Binary,
        {"tests/Fuzz/corpus/material-record/woodland-forestground.bin",
                "tests/Fuzz/corpus/material-record/woodland-pondwater.bin"},
        Run, {"Diffuse", "DiffuseAlpha", "Environment", "Light", "Bump", "Specular", "Projection", "\"diffuseMixMode\""}, 64 * 1024});

} // namespace TargetMaterialRecord
