// The woodland main scene: every mesh comes from the woodland geometry, placed as its layout says; materials name our
// textures, whose images travel inside the scene file so the player finds them without a texture folder.
#include "WoodlandScene.h"

#include "FallingLeaves.h"
#include "SceneGeometry.h"
#include "WoodlandRays.h"
#include "woodland/WoodlandGeometry.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <vector>

namespace scenegen {

namespace {

const float kPi = 3.14159265f;
const int kTreeVariants = 4;
// Trees nearer than this to the cameras' places and glides carry the full detail.
const float kFullTreeReach = 16.0f;

void SetColor(ScenePack::Color* c, float r, float g, float b, float a = 1.0f)
{
    c->set_r(r);
    c->set_g(g);
    c->set_b(b);
    c->set_a(a);
}

bool ReadFile(const std::string& path, std::string* bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !bytes->empty();
}

// The pixel size of a DDS, JPEG top level, so the record's size matches the image and the loader drops no mip level
// at full texture quality.
bool ImageSize(const std::string& bytes, int* width, int* height)
{
    const unsigned char* b = reinterpret_cast<const unsigned char*>(bytes.data());
    if (bytes.size() > 20 && bytes.compare(0, 4, "DDS ") == 0) {
        *height = int(b[12] | b[13] << 8 | b[14] << 16 | uint32_t(b[15]) << 24);
        *width = int(b[16] | b[17] << 8 | b[18] << 16 | uint32_t(b[19]) << 24);
        return true;
    }
    for (size_t i = 2; i + 9 < bytes.size();) { // JPEG: walk the markers to the frame header
        if (b[i] != 0xFF) return false;
        const int marker = b[i + 1];
        const size_t length = size_t(b[i + 2] << 8 | b[i + 3]);
        if (marker >= 0xC0 && marker <= 0xC2) {
            *height = b[i + 5] << 8 | b[i + 6];
            *width = b[i + 7] << 8 | b[i + 8];
            return true;
        }
        i += 2 + length;
    }
    return false;
}

class Builder {
public:
    Builder(const std::string& folder, std::string* problem) : m_folder(folder), m_problem(problem) { }

    ScenePack::Scene scene;

    // A material with one texture map of `kind` ("Diffuse" or "DiffuseAlpha"); `unlit` glows with its texture.
    // A light map, when named, is a second map on the texture set `lightChannel`.
    void Material(const std::string& name, const std::string& kind, const std::string& image, bool cards,
            bool unlit = false, const std::string& lightMap = std::string(), int lightChannel = 0)
    {
        ScenePack::Material* m = scene.add_material();
        m->set_name(name);
        SetColor(m->mutable_diffuse(), 1, 1, 1);
        SetColor(m->mutable_ambient(), 1, 1, 1);
        SetColor(m->mutable_specular(), 0.05f, 0.05f, 0.05f);
        if (unlit)
            SetColor(m->mutable_emissive(), 1, 1, 1);
        else
            SetColor(m->mutable_emissive(), 0, 0, 0);
        m->set_power(6.0f);
        m->set_twosided(cards);
        if (cards) m->set_alpharef(128);
        ScenePack::TextureMap* map = m->add_texturemap();
        map->set_typename_(kind);
        map->set_texcoordchannel(0);
        map->set_addressmodes(0);
        int width = 0, height = 0;
        Image(image, &width, &height);
        map->set_width(width);
        map->set_height(height);
        map->add_texture(image);
        if (lightMap.empty()) return;
        ScenePack::TextureMap* light = m->add_texturemap();
        light->set_typename_("Light");
        light->set_texcoordchannel(lightChannel);
        light->set_addressmodes(0);
        Image(lightMap, &width, &height);
        light->set_width(width);
        light->set_height(height);
        light->add_texture(lightMap);
    }

    // A cube map of six face images (+X, -X, +Y, -Y, +Z, -Z) reflected by the last material made.
    void Environment(const std::vector<std::string>& faces)
    {
        ScenePack::TextureMap* map = scene.mutable_material(scene.material_size() - 1)->add_texturemap();
        map->set_typename_("Environment");
        map->set_texcoordchannel(0);
        map->set_addressmodes(0);
        int width = 0, height = 0;
        for (const std::string& face : faces) {
            Image(face, &width, &height);
            map->add_texture(face);
        }
        map->set_width(width);
        map->set_height(height);
    }

    template <typename M> void Mesh(ScenePack::MeshFrame* frame, const std::string& material, const M& mesh)
    {
        const std::string fault = woodland::CheckMesh(mesh);
        if (!fault.empty() && m_problem->empty()) *m_problem = "a " + material + " mesh: " + fault;
        AddMeshBytes(frame, material, int(M::Fvf), mesh.vertices.data(), mesh.vertices.size(), sizeof(mesh.vertices[0]),
                mesh.indices);
    }

    ScenePack::GeomObject* Geom(const std::string& name, const Matrix& m)
    {
        ScenePack::GeomObject* geom = scene.add_geomobject();
        geom->mutable_object()->set_name(name);
        AddFrame(geom->mutable_object(), 0, m);
        return geom;
    }

private:
    void Image(const std::string& name, int* width, int* height)
    {
        for (const ScenePack::TextureImage& image : scene.textureimage())
            if (image.name() == name) {
                ImageSize(image.data(), width, height);
                return;
            }
        std::string bytes;
        if (!ReadFile(m_folder + name, &bytes) || !ImageSize(bytes, width, height)) {
            if (m_problem->empty()) *m_problem = "cannot read the texture image " + m_folder + name;
            return;
        }
        ScenePack::TextureImage* image = scene.add_textureimage();
        image->set_name(name);
        image->set_data(bytes);
    }

    std::string m_folder;
    std::string* m_problem;
};

// Rotation about Z, uniform scale, then the position.
Matrix Place(float rotation, float scale, float x, float y, float z)
{
    Matrix m = RotationZ(rotation, x, y, z);
    for (int i = 0; i < 12; ++i) m[size_t(i)] *= scale;
    return m;
}

Vec3 SunDirection()
{
    const float a = woodland::SunAzimuthDegrees * kPi / 180.0f, e = woodland::SunElevationDegrees * kPi / 180.0f;
    return Vec3 {std::cos(a) * std::cos(e), std::sin(a) * std::cos(e), std::sin(e)};
}

std::string Numbered(const char* format, int i)
{
    char name[48];
    std::snprintf(name, sizeof(name), format, i);
    return name;
}

} // namespace

ScenePack::Scene WoodlandScene(const std::string& textureFolder, std::string* problem)
{
    using namespace woodland;
    Builder b(textureFolder, problem);

    // The floor's tiling detail under its large scale: a light map over the whole terrain on its second texture set.
    b.Material("ForestGround", "Diffuse", "ForestGround01.dds", false, false, "ForestFloor_Light.jpg", 1);
    // The grass is planted over this surface (which the player does not draw) and lit by its light map.
    b.Material("GrassGround", "Diffuse", "Moss01.dds", false, false, "Grass_Surface01_Light.jpg");
    b.Material("GrassBlades", "DiffuseAlpha", "GrassBlades01.dds", true);
    b.Material("PineBark", "Diffuse", "PineBark01.dds", false);
    b.Material("BirchBark", "Diffuse", "BirchBark01.dds", false);
    b.Material("Leaves", "DiffuseAlpha", "Leaves01.dds", true);
    b.Material("Rock", "Diffuse", "Rock01.dds", false);
    // The water mirrors the sky whatever the light: its texture holds the colours seen, thinning out over the shallow
    // bed along the shore, and it reflects the sky and the trees round it as seen from its middle.
    b.Material("PondWater", "DiffuseAlpha", "PondWater01.dds", false, true);
    b.Environment({"PondSky0.jpg", "PondSky1.jpg", "PondSky2.jpg", "PondSky3.jpg", "PondSky4.jpg", "PondSky5.jpg"});
    b.Material("Sky", "Diffuse", "Sky01.jpg", false, true);
    b.Material("SunGlow", "DiffuseAlpha", "SunGlow01.dds", true, true);
    b.Material("SunHalo", "DiffuseAlpha", "SunHalo01.dds", true, true);
    b.Material("Bat", "DiffuseAlpha", "Bat01.dds", true);
    b.Material("FarForest", "DiffuseAlpha", "FarForest01.dds", true);
    b.Material("FernFronds", "DiffuseAlpha", "Fern01.dds", true);
    b.Material("LogBark", "Diffuse", "LogBark01.dds", false);

    b.Mesh(b.Geom("Ground01", Identity())->add_meshframe(), "ForestGround", MakeTerrain());
    b.Mesh(b.Geom("Grass_Surface01", Identity())->add_meshframe(), "GrassGround", MakeGrassSurface());
    // The grass samples stand aside at the origin; the grass set-up plants copies of them over the surface: two
    // tufts of grass, and a fern that grows by its own density picture along the clearing's edge.
    for (int i = 1; i <= 2; ++i)
        b.Mesh(b.Geom(Numbered("Grass_Sample%02i", i), Identity())->add_meshframe(), "GrassBlades",
                MakeGrassTuft(uint32_t(40 + i), 0.35f + 0.12f * float(i)));
    b.Mesh(b.Geom("Grass_Sample03", Identity())->add_meshframe(), "FernFronds", MakeFern(43, 1.15f));
    b.Mesh(b.Geom("Pond01", Translation(PondX, PondY, WaterLevel))->add_meshframe(), "PondWater",
            MakeWaterDisc(PondRadius * 1.3f));
    b.Mesh(b.Geom("Sky01", Identity())->add_meshframe(), "Sky", MakeSkyDome(SkyRadius));

    // The sun's glow and halo just inside the dome, where its texture paints the low sun, turned toward the clearing.
    const Vec3 sun = SunDirection();
    const float turn = SunAzimuthDegrees * kPi / 180.0f + kPi / 2;
    const float sunDistance = SkyRadius * 0.9f;
    b.Mesh(b.Geom("bb_Sun01", RotationZ(turn, sun.x * sunDistance, sun.y * sunDistance, sun.z * sunDistance))
                    ->add_meshframe(),
            "SunGlow", MakeBillboardQuad(38.0f, 38.0f, false, "SunGlow01.dds"));
    b.Mesh(b.Geom("bb_Sun02",
                    RotationZ(turn, sun.x * (sunDistance - 2), sun.y * (sunDistance - 2), sun.z * (sunDistance - 2)))
                    ->add_meshframe(),
            "SunHalo", MakeBillboardQuad(120.0f, 120.0f, false, "SunHalo01.dds"));

    // Four variants of each kind, each grown full and light; the trees the cameras pass within `kFullTreeReach` of are
    // full, the rest, only ever seen across the clearing or between nearer trunks, light.
    std::vector<Tree> pines[2], birches[2];
    for (const TreeDetail detail : {TreeDetail::Full, TreeDetail::Light})
        for (int v = 0; v < kTreeVariants; ++v) {
            pines[int(detail)].push_back(MakePine(uint32_t(10 + v), 16.0f + float(v) * 1.5f, detail));
            birches[int(detail)].push_back(MakeBirch(uint32_t(20 + v), 12.0f + float(v) * 1.5f, detail));
        }
    int pineCount = 0, birchCount = 0;
    for (const TreePlacement& t : PlaceTrees(260, kTreeVariants)) {
        if (std::sqrt(t.x * t.x + t.y * t.y) > TreeReach) continue;
        const bool pine = t.species == Species::Pine;
        const int detail = int(DistanceToCameraPaths(t.x, t.y) < kFullTreeReach ? TreeDetail::Full : TreeDetail::Light);
        const Tree& tree = pine ? pines[detail][size_t(t.variant)] : birches[detail][size_t(t.variant)];
        const std::string name = pine ? Numbered("Pine%02i", ++pineCount) : Numbered("Birch%02i", ++birchCount);
        ScenePack::MeshFrame* frame = b.Geom(name, Place(t.rotation, t.scale, t.x, t.y, t.z))->add_meshframe();
        b.Mesh(frame, pine ? "PineBark" : "BirchBark", tree.wood);
        // The crown is an object of its own, "Pine01_Leaves", which the swaying leaves take over (Leaves.txt).
        b.Mesh(b.Geom(name + "_Leaves", Place(t.rotation, t.scale, t.x, t.y, t.z))->add_meshframe(), "Leaves",
                MakeSwayingLeaves(tree.leaves));
    }
    b.Mesh(b.Geom("FarForest01", Identity())->add_meshframe(), "FarForest", MakeFarForest());
    // The fallen logs lie where the layout puts them, in world coordinates.
    for (size_t i = 0; i < std::size(FallenLogs); ++i)
        b.Mesh(b.Geom(Numbered("Log%02i", int(i) + 1), Identity())->add_meshframe(), "LogBark",
                MakeFallenLog(FallenLogs[i], uint32_t(70 + i)));
    int rockCount = 0;
    for (const RockPlacement& r : PlaceRocks(14))
        b.Mesh(b.Geom(Numbered("Rock%02i", ++rockCount), RotationZ(r.rotation, r.x, r.y, r.z))->add_meshframe(), "Rock",
                MakeRock(r.seed, r.radius));

    // A bat circling over the clearing, one round a second, a key every thirtieth.
    ScenePack::GeomObject* bat = b.Geom("Bird01", Identity());
    bat->mutable_object()->clear_matrixframe();
    bat->mutable_object()->set_animtimestart(0);
    bat->mutable_object()->set_animtimeend(1000);
    for (int k = 0; k <= 30; ++k) {
        const float angle = 2.0f * kPi * float(k) / 30.0f;
        AddFrame(bat->mutable_object(), int(std::lround(k * 1000.0 / 30.0)),
                RotationZ(angle, 12.0f * std::cos(angle), 12.0f * std::sin(angle), 9.0f));
    }
    b.Mesh(bat->add_meshframe(), "Bat", MakeBat(0.3f));
    AddFallingLeaves(
            &b.scene,
            [&b](const std::string& name, const std::string& image) { b.Material(name, "DiffuseAlpha", image, true); },
            problem);

    AddRaysAndFountain(&b.scene, [&b](auto&&... a) { b.Material(a...); }, problem);

    // Viewpoints: the player's camera under the root, each viewpoint with its target.
    const Matrix projection = PerspectiveFov(0.8f, 4.0f / 3.0f, 0.2f, 1000.0f);
    auto addCamera = [&](const std::string& name, const Matrix& world) {
        ScenePack::Camera* camera = b.scene.add_camera();
        camera->mutable_object()->set_name(name);
        AddFrame(camera->mutable_object(), 0, world);
        SetMatrix(camera->mutable_projectionmatrix(), projection);
    };
    auto eyeOf = [](const Viewpoint& v) { return Vec3 {v.eyeX, v.eyeY, v.eyeHeight + TerrainHeight(v.eyeX, v.eyeY)}; };
    addCamera("MainCamera01", LookFrom(eyeOf(Viewpoints[0]), Vec3 {Viewpoints[0].atX, Viewpoints[0].atY, Viewpoints[0].atZ}));
    for (int i = 1; i <= 8; ++i) {
        const Viewpoint& v = Viewpoints[i - 1];
        addCamera(Numbered("Camera%02i_01", i), LookFrom(eyeOf(v), Vec3 {v.atX, v.atY, v.atZ}));
        b.Geom(Numbered("Camera_dummy%02i_01", i), Translation(v.atX, v.atY, v.atZ));
    }
    // The scale reference: two markers one metre apart at the clearing's centre.
    b.Geom("Dummy_meter01", Translation(0, 0, TerrainHeight(0, 0)));
    b.Geom("Dummy_meter02", Translation(1, 0, TerrainHeight(0, 0)));
    // Bird calls come from high in the nearest trees around the clearing, all round.
    std::vector<TreePlacement> perches;
    for (const TreePlacement& t : PlaceTrees(260, kTreeVariants))
        if (std::sqrt(t.x * t.x + t.y * t.y) < 34.0f) perches.push_back(t);
    for (int i = 1; i <= 10 && !perches.empty(); ++i) {
        // Spread the calls round the clearing: the perch nearest each tenth of a turn.
        const float a = 2.0f * kPi * float(i) / 10.0f;
        const TreePlacement* best = &perches[0];
        float bestScore = 1e9f;
        for (const TreePlacement& t : perches) {
            const float dx = t.x - 28.0f * std::cos(a), dy = t.y - 28.0f * std::sin(a);
            if (dx * dx + dy * dy < bestScore) {
                bestScore = dx * dx + dy * dy;
                best = &t;
            }
        }
        b.Geom(Numbered("Dummy_birdsound%02i", i), Translation(best->x, best->y, best->z + 10.0f * best->scale));
    }

    // The low warm sun from the sky's bright side, a cool fill from the open sky opposite, and a faint warm bounce
    // light over the clearing.
    auto addLight
            = [&](const std::string& name, ScenePack::Light::Type type, const Matrix& m, float r, float g, float bl) {
                  ScenePack::Light* light = b.scene.add_light();
                  light->mutable_object()->set_name(name);
                  AddFrame(light->mutable_object(), 0, m);
                  light->set_type(type);
                  SetColor(light->mutable_diffuse(), r, g, bl);
                  SetColor(light->mutable_specular(), r, g, bl);
                  SetColor(light->mutable_ambient(), 0, 0, 0);
                  if (type != ScenePack::Light::DIRECTIONAL) {
                      light->set_range(60.0f);
                      light->set_attenconst(1.0f);
                  }
              };
    addLight("Omni01", ScenePack::Light::POINT, Translation(0, 0, 25), 0.18f, 0.15f, 0.11f);
    addLight("Direct02", ScenePack::Light::DIRECTIONAL, LookFrom(Vec3 {0, 0, 0}, Vec3 {sun.x, sun.y, -1.2f}), 0.22f,
            0.27f, 0.36f);
    addLight("D01", ScenePack::Light::DIRECTIONAL, LookFrom(Vec3 {0, 0, 0}, Vec3 {-sun.x, -sun.y, -sun.z}), 1.0f, 0.8f,
            0.56f);
    SetColor(b.scene.mutable_environment()->mutable_ambient(), 0.32f, 0.34f, 0.4f);
    return b.scene;
}

} // namespace scenegen
