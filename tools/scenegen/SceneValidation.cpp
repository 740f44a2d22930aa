// Scene checks: names unique, every object with a whole matrix frame, meshes
// whose byte lengths and indices agree with their counts, links that resolve.
#include "SceneValidation.h"

#include <set>

#include "SceneGeometry.h"

namespace scenegen {

namespace {

// The set of names is shared by geometry, lights and cameras, so a light may not reuse a mesh's
// name. It also collects the names that parent links are later looked up in. Each fault is added
// to the list and checking goes on.
void CheckObject(
        const ScenePack::ObjectProperties& object, std::set<std::string>* names, std::vector<std::string>* problems)
{
    const std::string& name = object.name();
    if (name.empty()) problems->push_back("an object has no name");
    if (!names->insert(name).second) problems->push_back("name \"" + name + "\" is used twice");
    if (object.matrixframe_size() == 0) problems->push_back(name + ": no matrix frame");
    for (const ScenePack::MatrixFrame& frame : object.matrixframe())
        if (frame.matrix().values_size() != 16) problems->push_back(name + ": a matrix without 16 values");
}

void CheckMesh(const std::string& owner, const ScenePack::Mesh& mesh, const std::set<std::string>& materials,
        std::vector<std::string>* problems)
{
    if (mesh.vertexformat() != kFvfPosNormalTex1) problems->push_back(owner + ": mesh not in FVF 274");
    // With at most 65535 vertices, the highest valid index is 65534, which fits the 16-bit
    // indices.
    if (mesh.numvertices() <= 0 || mesh.numvertices() > 65535)
        problems->push_back(owner + ": vertex count out of range");
    // The count is compared exactly, so surplus bytes are reported as well as missing ones: 4
    // vertices need 128 bytes.
    if (mesh.vertices().size() != size_t(mesh.numvertices()) * kStridePosNormalTex1)
        problems->push_back(owner + ": vertex bytes do not match the vertex count");
    if (mesh.numindices() % 3 != 0 || mesh.indices().size() != size_t(mesh.numindices()) * 2)
        problems->push_back(owner + ": index bytes do not match the index count");
    // Unsigned bytes keep values above 127 from turning negative when they are combined below.
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(mesh.indices().data());
    // Walks the actual bytes rather than the stated count, so a wrong count cannot lead the loop
    // past the end; an odd last byte is skipped.
    for (size_t i = 0; i + 1 < mesh.indices().size(); i += 2) {
        // The low byte comes first: 0x2C, 0x01 is index 300. The loop stops at the first bad
        // index, giving one message a mesh instead of thousands.
        if (int(bytes[i] | bytes[i + 1] << 8) >= mesh.numvertices()) {
            problems->push_back(owner + ": an index beyond the vertices");
            break;
        }
    }
    if (!materials.count(mesh.materialname())) problems->push_back(owner + ": unknown material " + mesh.materialname());
}

} // namespace

// The passes depend on their order: image names are gathered before the materials that use them,
// materials before the meshes, and all object names before any parent link. An empty result means
// that no check failed.
std::vector<std::string> ValidateScene(const ScenePack::Scene& scene)
{
    std::vector<std::string> problems;
    // A scene lacking required protobuf fields is still checked further, so one run can list its
    // other problems too.
    if (!scene.IsInitialized()) problems.push_back("required fields missing: " + scene.InitializationErrorString());
    std::set<std::string> images, materials, names;
    for (const ScenePack::TextureImage& image : scene.textureimage())
        if (!images.insert(image.name()).second) problems.push_back("image \"" + image.name() + "\" twice");
    for (const ScenePack::Material& material : scene.material()) {
        if (!materials.insert(material.name()).second) problems.push_back("material \"" + material.name() + "\" twice");
        for (const ScenePack::TextureMap& map : material.texturemap())
            for (const std::string& texture : map.texture())
                if (!images.count(texture)) problems.push_back(material.name() + ": unknown image " + texture);
    }
    for (const ScenePack::GeomObject& geom : scene.geomobject()) {
        CheckObject(geom.object(), &names, &problems);
        for (const ScenePack::MeshFrame& frame : geom.meshframe())
            for (const ScenePack::Mesh& mesh : frame.mesh())
                CheckMesh(geom.object().name(), mesh, materials, &problems);
    }
    for (const ScenePack::Light& light : scene.light()) CheckObject(light.object(), &names, &problems);
    for (const ScenePack::Camera& camera : scene.camera()) {
        CheckObject(camera.object(), &names, &problems);
        if (camera.projectionmatrix().values_size() != 16)
            problems.push_back(camera.object().name() + ": projection without 16 values");
    }
    // Runs only after all three kinds of object have been checked, since a parent may be listed
    // after its child or be of another kind, such as a mesh under a camera. Objects without a
    // parent pass.
    auto checkParent = [&](const ScenePack::ObjectProperties& object) {
        if (object.has_parentname() && !names.count(object.parentname()))
            problems.push_back(object.name() + ": unknown parent " + object.parentname());
    };
    for (const ScenePack::GeomObject& geom : scene.geomobject()) checkParent(geom.object());
    for (const ScenePack::Light& light : scene.light()) checkParent(light.object());
    for (const ScenePack::Camera& camera : scene.camera()) checkParent(camera.object());
    return problems;
}

} // namespace scenegen
