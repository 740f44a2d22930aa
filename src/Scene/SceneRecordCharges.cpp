// The loading budget's charge for each kind of scene record.
#include "Scene/SceneRecordCharges.h"

#include "Scene.pb/Scene.pb.h"
#include "Scene/GeomObject.h"
#include "Scene/Light.h"
#include "Scene/Object.h"

#include <algorithm>

namespace {

// Fixed costs with the heap blocks each kind makes besides its own object.
const uint64_t kMaterialBytes = 4096;
const uint64_t kMapBytes = 512;
const uint64_t kObjectBytes = 2048;
const uint64_t kMeshBytes = 1024;
const uint64_t kNameBytes = 64;     // a map entry or a string besides its characters
const uint64_t kKeyFrameBytes = 64; // a mesh key frame and its time

uint64_t KeyTrackBytes(const ScenePack::ObjectProperties& record)
{
    // The step table and each key matrix with its time.
    return Object::CountKeySteps(record) * sizeof(int32_t) + uint64_t(record.matrixframe_size()) * 96
            + record.name().size() + record.parentname().size() + 2 * kNameBytes;
}

} // namespace

bool ChargeRecord(CLoadBudget& budget, const ScenePack::TextureImage& record)
{
    // The bytes stay in the parsed file; the image map names them.
    return budget.Charge("texture image", kNameBytes + record.name().size());
}

bool ChargeRecord(CLoadBudget& budget, const ScenePack::Material& record)
{
    uint64_t bytes = kMaterialBytes + record.name().size() + record.metadata().size();
    for (const ScenePack::TextureMap& map : record.texturemap()) {
        bytes += kMapBytes + map.typename_().size();
        for (const std::string& texture : map.texture()) bytes += kNameBytes + texture.size();
    }
    return budget.Charge("material", bytes, 1 + uint64_t(record.texturemap_size()));
}

bool ChargeRecord(CLoadBudget& budget, const ScenePack::Light& record)
{
    uint64_t bytes = kObjectBytes + KeyTrackBytes(record.object());
    const int names = std::min(record.excludedobject_size(), kMaxExcludedNames);
    for (int i = 0; i < names; ++i) bytes += kNameBytes + record.excludedobject(i).size();
    return budget.Charge("light", bytes);
}

bool ChargeRecord(CLoadBudget& budget, const ScenePack::GeomObject& record)
{
    uint64_t bytes = kObjectBytes + KeyTrackBytes(record.object());
    uint64_t records = 1;
    const bool animated = record.meshframe_size() >= 2;
    for (int c = 0; c < record.meshframe_size(); ++c) {
        const ScenePack::MeshFrame& frame = record.meshframe(c);
        if (animated) bytes += kKeyFrameBytes;
        const int meshes = std::min(frame.mesh_size(), kMaxMeshesPerFrame);
        for (int m = 0; m < meshes; ++m) {
            const ScenePack::Mesh& mesh = frame.mesh(m);
            const uint64_t data = mesh.vertices().size() + mesh.indices().size();
            if (c == 0) {
                // The mesh's own copy, its device buffers, and a material when the scene has none of its name.
                bytes += kMeshBytes + 2 * data + kMaterialBytes + mesh.materialname().size();
                records += 2;
            }
            if (animated) {
                bytes += kMeshBytes + data; // the key frame's software copy
                ++records;
            }
        }
    }
    return budget.Charge("object", bytes, records);
}

bool ChargeRecord(CLoadBudget& budget, const ScenePack::Camera& record)
{
    return budget.Charge("camera", kObjectBytes + KeyTrackBytes(record.object()));
}
