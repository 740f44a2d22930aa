// A scene material's JSON metadata: the material built from a record that
// carries the input as its metadata.

#include "FuzzTarget.h"

#include "Scene/Material/Material.h"
#include "Scene.pb/Scene.pb.h"

namespace TargetMaterialMetadata {

void Run(const std::string& input)
{
    ScenePack::Material record;
    record.set_name("Fuzzed");
    record.set_metadata(input);
    TextureImageMap images;
    Material material(record, images, nullptr);
    material.GetEffectPattern();
}

const Fuzz::Registration Registered(
        {"material-metadata", Fuzz::Format::Text, {"tests/Fuzz/corpus/material-metadata/mix-mode.json"}, Run,
                {"{", "}", "[", "]", "\"diffuseMixMode\"", ":", ",", "\"OVERLAY\"", "\"COLOR\"", "null", "true",
                        "1e999", "\"\\u0000\"", "\\", "//", "/*"},
                64 * 1024});

} // namespace TargetMaterialMetadata
