// Ten autumn leaves for the leaf falls: small cards of our falling-leaf picture folded a little along the midrib, so
// that a tumbling leaf shows its shape from every side, in ten sizes and tints from pale gold to crimson and rust.
// They wait under the clearing's ground, out of sight; the falls show clones of them.
#include "FallingLeaves.h"

#include "SceneGeometry.h"
#include "woodland/GeometryMath.h"

#include <cstdio>

namespace scenegen {

namespace {

const char kLeafImage[] = "FallingLeaf01.dds";

struct LeafLook {
    float width, height; // metres, before the falls' own scale
    float fold;          // radians each half rises from the flat card
    float r, g, b;       // tint over the yellow leaf picture
};

// Gold, amber, orange, scarlet, crimson, rust, lemon, ochre, copper and a last late-summer green-gold.
const LeafLook kLooks[10] = {
        {0.46f, 0.54f, 0.30f, 1.00f, 1.00f, 1.00f},
        {0.40f, 0.48f, 0.40f, 1.00f, 0.80f, 0.58f},
        {0.48f, 0.56f, 0.25f, 1.00f, 0.62f, 0.40f},
        {0.42f, 0.48f, 0.35f, 1.00f, 0.45f, 0.30f},
        {0.38f, 0.46f, 0.45f, 0.95f, 0.32f, 0.26f},
        {0.50f, 0.56f, 0.20f, 0.78f, 0.50f, 0.32f},
        {0.40f, 0.50f, 0.35f, 1.00f, 1.00f, 0.78f},
        {0.44f, 0.50f, 0.30f, 0.92f, 0.86f, 0.55f},
        {0.46f, 0.54f, 0.40f, 0.92f, 0.56f, 0.40f},
        {0.42f, 0.46f, 0.28f, 0.86f, 1.00f, 0.62f},
};

// The leaf in the XY plane, stalk towards -Y, centred: its left and right halves each a double-sided card rising by
// the fold angle from the midrib.
woodland::Mesh MakeFoldedLeaf(const LeafLook& look)
{
    using woodland::V;
    woodland::Mesh m;
    m.texture = kLeafImage;
    m.solid = false;
    const float c = std::cos(look.fold), s = std::sin(look.fold), hw = look.width / 2, hh = look.height / 2;
    const woodland::Vec3 up = V(0, look.height, 0);
    // Left half: from its raised outer edge down to the midrib.
    woodland::AddCard(m, V(-hw * c / 2, -hh, hw * s / 2), up, V(hw * c, 0, -hw * s), V(s, 0, c), 0.0f, 0.5f, 0, 1,
            woodland::CardFaces::Both);
    woodland::AddCard(m, V(hw * c / 2, -hh, hw * s / 2), up, V(hw * c, 0, hw * s), V(-s, 0, c), 0.5f, 1.0f, 0, 1,
            woodland::CardFaces::Both);
    return m;
}

void AddObject(ScenePack::Scene* scene, const std::string& name, const Matrix& m, const woodland::Mesh* mesh,
        const std::string& material)
{
    ScenePack::GeomObject* geom = scene->add_geomobject();
    geom->mutable_object()->set_name(name);
    AddFrame(geom->mutable_object(), 0, m);
    if (mesh)
        AddMeshBytes(geom->add_meshframe(), material, int(woodland::Mesh::Fvf), mesh->vertices.data(),
                mesh->vertices.size(), sizeof(mesh->vertices[0]), mesh->indices);
}

std::string Numbered(const char* format, int i)
{
    char name[48];
    std::snprintf(name, sizeof(name), format, i);
    return name;
}

void Tint(ScenePack::Color* c, const LeafLook& look, float level)
{
    c->set_r(look.r * level);
    c->set_g(look.g * level);
    c->set_b(look.b * level);
    c->set_a(1.0f);
}

} // namespace

void AddFallingLeaves(ScenePack::Scene* scene, const CardMaterialMaker& addCardMaterial, std::string* problem)
{
    for (int i = 1; i <= 10; ++i) {
        const LeafLook& look = kLooks[i - 1];
        const std::string material = Numbered("FallingLeaf%02i", i);
        addCardMaterial(material, kLeafImage);
        for (ScenePack::Material& record : *scene->mutable_material())
            if (record.name() == material) {
                Tint(record.mutable_diffuse(), look, 1.0f);
                Tint(record.mutable_ambient(), look, 1.0f);
                // Thin leaves glow a little with the light through them, even with their back to the sun.
                Tint(record.mutable_emissive(), look, 0.3f);
            }
        const woodland::Mesh leaf = MakeFoldedLeaf(look);
        const std::string fault = woodland::CheckMesh(leaf);
        if (!fault.empty() && problem->empty()) *problem = "the falling leaf " + material + ": " + fault;
        // In a row 20 m under the clearing.
        AddObject(scene, Numbered("Falling%02i", i), Translation(float(i) - 5.5f, 0.0f, -20.0f), &leaf, material);
    }
    // The far fall's 140 x 140 x 40 m box over the whole wood, from the ground to twice the trees' height; the near
    // fall's 50 m cube over the clearing, where every viewpoint stands.
    AddObject(scene, "Dummy_falling01", Translation(0.0f, 0.0f, 18.0f), nullptr, std::string());
    AddObject(scene, "Dummy_falling02", Translation(2.0f, 2.0f, 24.0f), nullptr, std::string());
}

} // namespace scenegen
