// The sun's rays and the fountain: flat additive shafts along the sunlight, axial billboards along it, a fan of
// spikes round the sun's billboard in the world XZ plane (the player turns it about its Y axis and measures each
// spike's heading in that plane), and a turned-stone fountain with layered water discs.
#include "WoodlandRays.h"

#include "SceneGeometry.h"
#include "woodland/GeometryMath.h"
#include "woodland/WoodlandGeometry.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace scenegen {

namespace {

using woodland::Vec3;

const float kPi = 3.14159265f;

std::string Numbered(const char* format, int i)
{
    char name[48];
    std::snprintf(name, sizeof(name), format, i);
    return name;
}

// A frame whose rows are the local axes and the origin in world space.
Matrix Frame(Vec3 x, Vec3 y, Vec3 z, Vec3 p)
{
    return Matrix {x.x, x.y, x.z, 0, y.x, y.y, y.z, 0, z.x, z.y, z.z, 0, p.x, p.y, p.z, 1};
}

// Toward the sun, and level across its light.
Vec3 SunDirection()
{
    const float a = woodland::SunAzimuthDegrees * kPi / 180.0f, e = woodland::SunElevationDegrees * kPi / 180.0f;
    return woodland::V(std::cos(a) * std::cos(e), std::sin(a) * std::cos(e), std::sin(e));
}

// One flat quad (drawn from both sides by its two-sided material): `length` along `along` from `start`, `width`
// across `side`, facing `normal`; u across 0..1, v from 0 at the far end to `vRepeat` at the near one, or the other
// way round when `outward`.
woodland::Mesh Strip(Vec3 along, Vec3 side, Vec3 normal, float length, float width, float vRepeat,
        const std::string& texture, float start = 0.0f, bool outward = false)
{
    woodland::Mesh m;
    m.texture = texture;
    m.solid = false;
    const Vec3 a = along * start, b = along * (start + length), h = side * (width / 2);
    const float vNear = outward ? 0.0f : vRepeat, vFar = outward ? vRepeat : 0.0f;
    woodland::AddVertex(m, a - h, normal, 0, vNear);
    woodland::AddVertex(m, b - h, normal, 0, vFar);
    woodland::AddVertex(m, b + h, normal, 1, vFar);
    woodland::AddVertex(m, a + h, normal, 1, vNear);
    woodland::AddQuad(m, 0, 1, 2, 3);
    return m;
}

// A surface of revolution about Z from a profile of (radius, height) points, flat-shaded per profile segment, its
// faces toward the side the profile's left hand points to (outward going up, upward going in).
woodland::Mesh Lathe(const std::vector<std::pair<float, float>>& profile, int sides, const std::string& texture)
{
    woodland::Mesh m;
    m.texture = texture;
    for (size_t k = 0; k + 1 < profile.size(); ++k) {
        const float r0 = profile[k].first, z0 = profile[k].second;
        const float r1 = profile[k + 1].first, z1 = profile[k + 1].second;
        const float dr = r1 - r0, dz = z1 - z0, len = std::sqrt(dr * dr + dz * dz);
        const float nr = dz / len, nz = -dr / len;
        const size_t base = m.vertices.size();
        for (int s = 0; s <= sides; ++s) {
            const float a = 2 * kPi * float(s) / float(sides), c = std::cos(a), sn = std::sin(a);
            const float u = 3.0f * float(s) / float(sides);
            woodland::AddVertex(m, woodland::V(c * r0, sn * r0, z0), woodland::V(c * nr, sn * nr, nz), u, z0);
            woodland::AddVertex(m, woodland::V(c * r1, sn * r1, z1), woodland::V(c * nr, sn * nr, nz), u, z1);
        }
        for (int s = 0; s < sides; ++s) {
            const size_t a = base + size_t(2 * s), b = a + 1, c = a + 2, d = a + 3;
            // Each triangle turned to face the way its normals point.
            const size_t tris[2][3] = {{a, b, d}, {a, d, c}};
            for (const auto& t : tris) {
                const woodland::Vertex274 &p = m.vertices[t[0]], &q = m.vertices[t[1]], &r = m.vertices[t[2]];
                const Vec3 e1 = woodland::V(q.px - p.px, q.py - p.py, q.pz - p.pz);
                const Vec3 e2 = woodland::V(r.px - p.px, r.py - p.py, r.pz - p.pz);
                const Vec3 n = woodland::V(p.nx + q.nx + r.nx, p.ny + q.ny + r.ny, p.nz + q.nz + r.nz);
                if (woodland::Dot(woodland::Cross(e1, e2), n) > 0)
                    woodland::AddTriangle(m, t[0], t[1], t[2]);
                else
                    woodland::AddTriangle(m, t[0], t[2], t[1]);
            }
        }
    }
    return m;
}

class Adder {
public:
    Adder(ScenePack::Scene* scene, std::string* problem) : m_scene(scene), m_problem(problem) { }

    ScenePack::GeomObject* Geom(const std::string& name, const Matrix& m, const char* parent = nullptr)
    {
        ScenePack::GeomObject* geom = m_scene->add_geomobject();
        geom->mutable_object()->set_name(name);
        if (parent) geom->mutable_object()->set_parentname(parent);
        AddFrame(geom->mutable_object(), 0, m);
        return geom;
    }

    void Mesh(ScenePack::GeomObject* geom, const std::string& material, const woodland::Mesh& mesh)
    {
        const std::string fault = woodland::CheckMesh(mesh);
        if (!fault.empty() && m_problem->empty()) *m_problem = "a " + material + " mesh: " + fault;
        ScenePack::MeshFrame* frame = geom->meshframe_size() ? geom->mutable_meshframe(0) : geom->add_meshframe();
        AddMeshBytes(frame, material, int(woodland::Mesh::Fvf), mesh.vertices.data(), mesh.vertices.size(),
                sizeof(mesh.vertices[0]), mesh.indices);
    }

private:
    ScenePack::Scene* m_scene;
    std::string* m_problem;
};

void AddShafts(Adder& add)
{
    const Vec3 sun = SunDirection();
    const Vec3 up = woodland::V(0, 0, 1);
    const Vec3 across = woodland::Normalize(woodland::Cross(up, sun)); // level, across the light
    const Vec3 toward = woodland::Normalize(woodland::V(sun.x, sun.y, 0));
    woodland::Random random(515);
    // Flat shafts: each a plane holding the light's direction, standing upright across it, from the ground in the
    // clearing up towards the sun through the trees.
    for (int i = 1; i <= 15; ++i) {
        const float lateral = random.Range(-34.0f, 34.0f), depth = random.Range(-8.0f, 22.0f);
        const Vec3 foot = across * lateral + toward * depth;
        const float z = woodland::TerrainHeight(foot.x, foot.y) - 0.6f;
        const Vec3 origin = woodland::V(foot.x, foot.y, z);
        const float length = random.Range(45.0f, 70.0f), width = random.Range(2.5f, 6.0f);
        const Vec3 side = woodland::Cross(sun, across);
        add.Mesh(add.Geom(Numbered("Ray%02i", i), Frame(side, sun, across, origin)), "LightShaft_Static",
                Strip(woodland::V(0, 1, 0), woodland::V(1, 0, 0), woodland::V(0, 0, 1), length, width, length / 12.0f,
                        "LightRay01.dds"));
    }
    // Ray billboards: their Z axis along the light, so each turns about it to face the camera.
    for (int i = 1; i <= 12; ++i) {
        const float lateral = random.Range(-22.0f, 22.0f), depth = random.Range(0.0f, 26.0f);
        const Vec3 foot = across * lateral + toward * depth;
        const Vec3 origin = woodland::V(foot.x, foot.y, woodland::TerrainHeight(foot.x, foot.y) - 0.4f);
        const float length = random.Range(30.0f, 55.0f), width = random.Range(1.5f, 3.5f);
        const Vec3 x = across, z = sun, y = woodland::Cross(z, x);
        add.Mesh(add.Geom(Numbered("bb_Ray%02i", i), Frame(x, y, z, origin)), "LightShaft_Fading",
                Strip(woodland::V(0, 0, 1), woodland::V(1, 0, 0), woodland::V(0, 1, 0), length, width, 1.0f,
                        "LightShaft02.dds"));
    }
}

void AddFan(Adder& add)
{
    // Just before the sun's billboards; the dummy only moves there, so its turn is a turn about the world's Y axis
    // and the spikes lie in the world XZ plane.
    const Vec3 sun = SunDirection();
    const float distance = woodland::SkyRadius * 0.9f - 4.0f;
    add.Geom("Dummy_Sunray01", Translation(sun.x * distance, sun.y * distance, sun.z * distance));
    woodland::Random random(909);
    for (int j = 1; j <= 8; ++j) {
        const float angle = (float(j - 1) * 45.0f + random.Range(-12.0f, 12.0f)) * kPi / 180.0f;
        // Row-vector rotation about Y: the spike's Z axis points along (sin, 0, cos).
        const float c = std::cos(angle), s = std::sin(angle);
        const Matrix turn {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1};
        const float length = random.Range(50.0f, 85.0f), width = random.Range(9.0f, 14.0f);
        add.Mesh(add.Geom(Numbered("Sunray01_%02i", j), turn, "Dummy_Sunray01"), "LightShaft_Fan",
                Strip(woodland::V(0, 0, 1), woodland::V(1, 0, 0), woodland::V(0, 1, 0), length, width, 1.0f,
                        "SunSpike01.dds", 4.0f, true));
    }
}

void AddFountain(Adder& add)
{
    // West of the pond, in sight across the clearing.
    const float x = -3.5f, y = -2.5f, z = woodland::TerrainHeight(x, y) - 0.05f;
    const std::vector<std::pair<float, float>> stone
            = {{1.35f, -0.1f}, {1.35f, 0.45f}, {1.3f, 0.52f}, {1.15f, 0.52f}, {1.15f, 0.15f}, {0.26f, 0.15f},
                    {0.2f, 0.85f}, {0.56f, 1.02f}, {0.56f, 1.1f}, {0.48f, 1.1f}, {0.05f, 0.98f}};
    add.Mesh(add.Geom("Fountain01", Translation(x, y, z)), "Rock", Lathe(stone, 40, "Rock01.dds"));
    struct Water {
        float height, radius;
    };
    // The basin's water and a second layer over it, the bowl's water and its second layer; the layers turn apart.
    const Water waters[4] = {{0.42f, 1.14f}, {0.43f, 1.02f}, {1.07f, 0.47f}, {1.075f, 0.4f}};
    for (int i = 0; i < 4; ++i)
        add.Mesh(add.Geom(Numbered("Fontan_flat_water%02i", i + 1), Translation(x, y, z + waters[i].height)),
                "FountainWater", woodland::MakeWaterDisc(waters[i].radius));
}

} // namespace

void AddRaysAndFountain(ScenePack::Scene* scene, const MaterialMaker& material, std::string* problem)
{
    // Ray materials are named "LightShaft_...": the player draws them with the effect whose alpha it fades.
    material("LightShaft_Static", "DiffuseAlpha", "LightRay01.dds", true, true);
    material("LightShaft_Fading", "DiffuseAlpha", "LightShaft02.dds", true, true);
    material("LightShaft_Fan", "DiffuseAlpha", "SunSpike01.dds", true, true);
    material("FountainWater", "DiffuseAlpha", "PondWater01.dds", false, false);
    Adder add(scene, problem);
    AddShafts(add);
    AddFan(add);
    AddFountain(add);
}

} // namespace scenegen
