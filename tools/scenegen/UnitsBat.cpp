// The units scene's bat template "Segir01": one wing beat as mesh frames, sharing the woodland's bat material and
// texture, so the clones the player flies look like the woodland's own bat.
#include "UnitsBat.h"

#include "SceneGeometry.h"
#include "woodland/WoodlandGeometry.h"

namespace scenegen {

namespace {

const char kMaterial[] = "Bat";

// Wing angles (radians, up positive) at 0, 250, 500, 750 and 1000 ms: up, level, down, level, up again, so the
// looped animation runs on without a jump.
const float kWingAngles[] = {0.6f, 0.05f, -0.5f, 0.05f, 0.6f};

} // namespace

void AddBatTemplate(ScenePack::Scene* units, const ScenePack::Scene& woodland, std::string* problem)
{
    const ScenePack::Material* material = nullptr;
    for (const ScenePack::Material& m : woodland.material())
        if (m.name() == kMaterial) material = &m;
    if (!material || material->texturemap_size() == 0 || material->texturemap(0).texture_size() == 0) {
        *problem = "the woodland has no textured bat material to share with the units scene";
        return;
    }
    const std::string& imageName = material->texturemap(0).texture(0);
    const ScenePack::TextureImage* image = nullptr;
    for (const ScenePack::TextureImage& i : woodland.textureimage())
        if (i.name() == imageName) image = &i;
    if (!image) {
        *problem = "the woodland lacks the bat image " + imageName;
        return;
    }

    ScenePack::Scene bat;
    *bat.add_material() = *material;
    *bat.add_textureimage() = *image;
    ScenePack::GeomObject* geom = bat.add_geomobject();
    geom->mutable_object()->set_name("Segir01");
    AddFrame(geom->mutable_object(), 0, Identity());
    const int frames = int(sizeof(kWingAngles) / sizeof(kWingAngles[0]));
    for (int k = 0; k < frames; ++k) {
        const woodland::Mesh mesh = woodland::MakeBat(kWingAngles[k]);
        const std::string fault = woodland::CheckMesh(mesh);
        if (!fault.empty()) {
            *problem = "the bat template's mesh: " + fault;
            return;
        }
        ScenePack::MeshFrame* frame = geom->add_meshframe();
        frame->set_time(k * 1000 / (frames - 1));
        AddMeshBytes(frame, kMaterial, int(woodland::Mesh::Fvf), mesh.vertices.data(), mesh.vertices.size(),
                sizeof(mesh.vertices[0]), mesh.indices);
    }
    units->MergeFrom(bat);
}

} // namespace scenegen
