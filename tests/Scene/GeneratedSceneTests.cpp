// Our generated main scene, loaded from this program's resources through the
// main storage as the player loads it: its objects, lights, cameras and
// animation are what the generator wrote.
#include "Scene/Camera.h"
#include "Scene/GeomObject.h"
#include "Scene/Light.h"
#include "Scene/Material/Material.h"
#include "Scene/Mesh.h"
#include "Scene/Scene.h"

#include "LogCapture.h"
#include "Utils/Timer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

class GeneratedScene : public ::testing::Test {
protected:
    void SetUp() override
    {
        GetGlobalTimer()->SetTime(0.0f);
        scene.reset(new Scene(nullptr));
        count = scene->ParseSceneFile("Velmora.SSS");
        scene->LoadScene("Velmora.SSS", nullptr);
    }
    std::unique_ptr<Scene> scene;
    int32_t count = 0;
};

TEST_F(GeneratedScene, LoadsFromTheResourcesWithEveryNamedPart)
{
    TestSupport::LogCapture log;
    std::unique_ptr<Scene> again(new Scene(nullptr));
    again->LoadScene("Velmora.SSS", nullptr);
    // Wine's D3DX has no vertex optimiser: those meshes say so and keep their first-use order. Nothing else fails.
    std::istringstream lines(log.Messages());
    for (std::string line; std::getline(lines, line);) {
        if (line.find("FAILED") == std::string::npos) continue;
        EXPECT_NE(std::string::npos, line.find("FAILED to optimize mesh (parent object ")) << line;
    }
    EXPECT_FALSE(log.Contains("matrix frame")) << "every record has a whole matrix frame";
    // 24 images (the grass surface's and the forest floor's light maps and the pond's six cube faces among them) and 25
    // materials; the terrain, grass surface and samples, pond, sky, sun billboards, 53 trees and their 53 crowns, the
    // far forest's rings, 14 rocks, 2 fallen logs, the bat, 8 targets, 2 metre markers, 10 bird-call markers, 10
    // falling leaves and their 2 dummies; 9 cameras; 3 lights. The light and the fountain: 3 images, 4 materials, 15 shafts, 12 ray billboards, the fan's
    // dummy and 8 spikes, the fountain and its 4 water discs.
    EXPECT_EQ(24 + 25 + (9 + 53 + 53 + 1 + 14 + 2 + 1 + 8 + 2 + 10 + 12) + 9 + 3 + (3 + 4 + 15 + 12 + 1 + 8 + 1 + 4),
            count);

    Camera* main = scene->GetCamera("MainCamera01");
    ASSERT_NE(nullptr, main);
    EXPECT_EQ(scene->GetRoot(), main->GetParent());
    EXPECT_EQ(main, scene->GetActiveCamera());
    for (int i = 1; i <= 8; ++i) {
        char camera[32], dummy[32];
        std::snprintf(camera, sizeof(camera), "Camera%02i_01", i);
        std::snprintf(dummy, sizeof(dummy), "Camera_dummy%02i_01", i);
        SCOPED_TRACE(camera);
        EXPECT_NE(nullptr, scene->GetCamera(camera));
        EXPECT_NE(nullptr, scene->GetObject(dummy, Object::Any));
    }
    for (const char* name : {"Ground01", "Grass_Surface01", "Grass_Sample01", "Grass_Sample02", "Grass_Sample03",
                 "Pond01", "Sky01", "bb_Sun01", "bb_Sun02", "Rock01", "Bird01", "FarForest01", "Log01", "Log02"})
        EXPECT_NE(nullptr, scene->GetGeomObject(name)) << name;
    EXPECT_EQ(D3DCOLOR(0xFF525766), scene->GetAmbientColor());
}

TEST_F(GeneratedScene, LightsAndCamerasCarryTheGeneratorsValues)
{
    Light* omni = scene->GetLight("Omni01");
    Light* direct = scene->GetLight("Direct02");
    Light* d01 = scene->GetLight("D01");
    ASSERT_TRUE(omni && direct && d01);
    EXPECT_EQ(D3DLIGHT_POINT, omni->m_Light.Type);
    EXPECT_FLOAT_EQ(60.0f, omni->m_Light.Range);
    EXPECT_FLOAT_EQ(25.0f, omni->m_Light.Position.z);
    EXPECT_EQ(D3DLIGHT_DIRECTIONAL, direct->m_Light.Type);
    EXPECT_FLOAT_EQ(0.22f, direct->m_Light.Diffuse.r);
    EXPECT_LT(direct->GetDirection().z, 0.0f) << "shines downward";
    EXPECT_FLOAT_EQ(0.8f, d01->m_Light.Diffuse.g);
    EXPECT_GT(d01->m_Light.Diffuse.r, d01->m_Light.Diffuse.b) << "a warm sun";
    EXPECT_EQ(3u, scene->GetLights().size());

    // The sun shines from where the sky and the sun billboard show it: low, 215 degrees round from +X.
    const float azimuth = D3DXToRadian(215.0f), elevation = D3DXToRadian(11.0f);
    const D3DXVECTOR3 toSun(
            std::cos(azimuth) * std::cos(elevation), std::sin(azimuth) * std::cos(elevation), std::sin(elevation));
    D3DXVECTOR3 sunRay = d01->GetDirection();
    D3DXVec3Normalize(&sunRay, &sunRay);
    EXPECT_NEAR(-1.0f, D3DXVec3Dot(&sunRay, &toSun), 1e-3f);
    D3DXVECTOR3 glow = *scene->GetGeomObject("bb_Sun01")->GetPosition();
    D3DXVec3Normalize(&glow, &glow);
    EXPECT_NEAR(1.0f, D3DXVec3Dot(&glow, &toSun), 1e-3f);

    Camera* viewpoint = scene->GetCamera("Camera01_01");
    EXPECT_NEAR(0.8f, viewpoint->GetFOV(), 1e-5f);
    EXPECT_NEAR(4.0f / 3.0f, viewpoint->GetAspectRatio(), 1e-5f);
    EXPECT_NEAR(0.2f, viewpoint->GetNearPlane(), 1e-3f);
    EXPECT_NEAR(1000.0f, viewpoint->GetFarPlane(), 1.0f);
    EXPECT_NEAR(15.0f, viewpoint->GetPosition()->x, 1e-3f);
    // The viewpoint looks at its dummy.
    const D3DXVECTOR3 target = *scene->GetObject("Camera_dummy01_01", Object::Any)->GetPosition();
    D3DXVECTOR3 inView;
    D3DXVec3TransformCoord(&inView, &target, &viewpoint->GetViewMatrix());
    viewpoint->UpdateViewMatrix();
    D3DXVec3TransformCoord(&inView, &target, &viewpoint->GetViewMatrix());
    EXPECT_NEAR(0.0f, inView.x, 1e-2f);
    EXPECT_NEAR(0.0f, inView.y, 1e-2f);
    EXPECT_GT(inView.z, 0.0f);
}

TEST_F(GeneratedScene, TheBirdFliesItsCircleOnTheKeyFrameGrid)
{
    GeomObject* bird = scene->GetGeomObject("Bird01");
    ASSERT_NE(nullptr, bird);
    ASSERT_EQ(31u, bird->GetMatrixFrameCount());
    ASSERT_EQ(31u, bird->GetStepTable().size());
    for (int32_t k = 0; k < 31; ++k) EXPECT_EQ(k, bird->GetStepTable()[size_t(k)]);
    EXPECT_NEAR(0.5f, bird->GetKeyTimes()[15], 1e-6f);
    EXPECT_FLOAT_EQ(12.0f, bird->GetPosition()->x) << "at its first key after loading";

    bird->StartAnimation(0, 1000, 1.0f, -1, false, false, 0.0f);
    GetGlobalTimer()->SetTime(0.5f);
    scene->Update();
    EXPECT_NEAR(-12.0f, bird->GetPosition()->x, 1e-3f);
    EXPECT_NEAR(0.0f, bird->GetPosition()->y, 1e-3f);
    EXPECT_FLOAT_EQ(9.0f, bird->GetPosition()->z);
    GetGlobalTimer()->SetTime(0.25f + 1.0f);
    scene->Update();
    EXPECT_NEAR(0.0f, bird->GetPosition()->x, 0.1f) << "a quarter round, second pass";
    EXPECT_NEAR(12.0f, bird->GetPosition()->y, 0.1f);
}

// The objects the player's set-up steps look up by name: every viewpoint frames its target well inside the view,
// from a few metres away at least; the scale markers lie one metre apart; ten bird-call markers sit up in the trees.
TEST_F(GeneratedScene, HoldsTheNamedObjectsThePlayersSetUpLooksFor)
{
    for (int i = 1; i <= 8; ++i) {
        char camera[32], dummy[32];
        std::snprintf(camera, sizeof(camera), "Camera%02i_01", i);
        std::snprintf(dummy, sizeof(dummy), "Camera_dummy%02i_01", i);
        SCOPED_TRACE(camera);
        Camera* viewpoint = scene->GetCamera(camera);
        Object* target = scene->GetObject(dummy, Object::Any);
        ASSERT_TRUE(viewpoint && target);
        viewpoint->UpdateViewMatrix();
        D3DXVECTOR3 inView;
        D3DXVec3TransformCoord(&inView, target->GetPosition(), &viewpoint->GetViewMatrix());
        EXPECT_GT(inView.z, 5.0f);
        EXPECT_LT(inView.z, 60.0f);
        EXPECT_NEAR(0.0f, inView.x, 1e-2f);
        EXPECT_NEAR(0.0f, inView.y, 1e-2f);
    }

    Object* meter1 = scene->GetObject("Dummy_meter01", Object::Any);
    Object* meter2 = scene->GetObject("Dummy_meter02", Object::Any);
    ASSERT_TRUE(meter1 && meter2);
    const D3DXVECTOR3 apart = *meter2->GetPosition() - *meter1->GetPosition();
    EXPECT_NEAR(1.0f, D3DXVec3Length(&apart), 1e-5f);

    const std::vector<Object*> calls = scene->GetObjectsMatching("Dummy_birdsound[0-9]{2}");
    ASSERT_EQ(10u, calls.size());
    for (Object* call : calls) {
        EXPECT_GT(call->GetPosition()->z, 4.0f) << call->GetName() << " up in a tree";
        const float fromCentre = std::hypot(call->GetPosition()->x, call->GetPosition()->y);
        EXPECT_GT(fromCentre, 20.0f) << call->GetName() << " round the clearing, not in it";
        EXPECT_LT(fromCentre, 40.0f) << call->GetName();
    }

    const size_t pines = scene->GetGeomObjectsMatching("Pine[0-9]+").size();
    const size_t birches = scene->GetGeomObjectsMatching("Birch[0-9]+").size();
    EXPECT_GE(pines, 15u);
    EXPECT_GE(birches, 15u);
    EXPECT_EQ(53u, pines + birches);
}

// The tree cards, the crowns' and the far forest's, are single faces under a two-sided material: the device draws
// each card from both sides, so a back copy of a card would draw its alpha-tested edge twice over the same pixels
// (and double the cards in the file), and a one-sided material would hide every card seen from behind.
TEST_F(GeneratedScene, TreeCardsAreSingleFacedUnderATwoSidedMaterial)
{
    std::vector<GeomObject*> crowns = scene->GetGeomObjectsMatching("(Pine|Birch)[0-9]+_Leaves");
    ASSERT_EQ(53u, crowns.size());
    const std::vector<GeomObject*> rings = scene->GetGeomObjectsMatching("FarForest[0-9]+");
    ASSERT_EQ(1u, rings.size());
    crowns.insert(crowns.end(), rings.begin(), rings.end());
    for (GeomObject* crown : crowns) {
        SCOPED_TRACE(crown->GetName());
        ASSERT_EQ(1u, crown->GetMeshCount());
        const Mesh* mesh = crown->GetMesh(0u);
        ASSERT_NE(nullptr, mesh->GetMaterial());
        EXPECT_TRUE(mesh->GetMaterial()->IsTwoSided());
        ASSERT_GT(mesh->GetTriangleCount(), 0);
        // A triangle by its corners' positions, whichever way round it runs.
        std::set<std::array<std::array<float, 3>, 3>> faces;
        int repeated = 0;
        for (int32_t t = 0; t < mesh->GetTriangleCount(); ++t) {
            std::array<std::array<float, 3>, 3> corners;
            for (int c = 0; c < 3; ++c) {
                const size_t at = size_t(mesh->GetIndex(t * 3 + c)) * size_t(mesh->GetStride());
                std::memcpy(corners[size_t(c)].data(), &mesh->GetVertexData()[at], sizeof(float) * 3);
            }
            std::sort(corners.begin(), corners.end());
            if (!faces.insert(corners).second) ++repeated;
        }
        EXPECT_EQ(0, repeated) << "triangles drawn twice";
    }
}

} // namespace

namespace {

// A triangle in world space with its corners' first texture coordinates.
struct WorldTriangle {
    D3DXVECTOR3 a, b, c;
    float va, vb, vc;
};

struct WorldObject {
    D3DXVECTOR3 centre;
    float radius = 0;
    bool farCards = false;
    std::vector<WorldTriangle> triangles;
};

WorldObject InWorld(GeomObject* object, bool farCards)
{
    WorldObject out;
    out.farCards = farCards;
    D3DXVECTOR3 low(1e9f, 1e9f, 1e9f), high(-1e9f, -1e9f, -1e9f);
    for (unsigned m = 0; m < object->GetMeshCount(); ++m) {
        const Mesh* mesh = object->GetMesh(m);
        const size_t stride = size_t(mesh->GetStride());
        auto corner = [&](int index, D3DXVECTOR3* p, float* v) {
            const uint8_t* at = &mesh->GetVertexData()[size_t(mesh->GetIndex(index)) * stride];
            D3DXVECTOR3 local;
            std::memcpy(&local, at, sizeof(local));
            std::memcpy(v, at + 28, sizeof(float)); // position, normal, then u and v of the first set
            D3DXVec3TransformCoord(p, &local, &object->GetWorldMatrix());
            D3DXVec3Minimize(&low, &low, p);
            D3DXVec3Maximize(&high, &high, p);
        };
        for (int32_t t = 0; t < mesh->GetTriangleCount(); ++t) {
            WorldTriangle w;
            corner(t * 3, &w.a, &w.va);
            corner(t * 3 + 1, &w.b, &w.vb);
            corner(t * 3 + 2, &w.c, &w.vc);
            out.triangles.push_back(w);
        }
    }
    out.centre = (low + high) * 0.5f;
    const D3DXVECTOR3 half = (high - low) * 0.5f;
    out.radius = D3DXVec3Length(&half);
    return out;
}

// Distance along the ray to the triangle, or a negative number; `v` gets the texture's v at the hit.
float Hit(const D3DXVECTOR3& from, const D3DXVECTOR3& dir, const WorldTriangle& t, float* v)
{
    const D3DXVECTOR3 e1 = t.b - t.a, e2 = t.c - t.a;
    D3DXVECTOR3 p, q;
    D3DXVec3Cross(&p, &dir, &e2);
    const float det = D3DXVec3Dot(&e1, &p);
    if (std::fabs(det) < 1e-9f) return -1;
    const D3DXVECTOR3 s = from - t.a;
    const float u = D3DXVec3Dot(&s, &p) / det;
    if (u < 0 || u > 1) return -1;
    D3DXVec3Cross(&q, &s, &e1);
    const float w = D3DXVec3Dot(&dir, &q) / det;
    if (w < 0 || u + w > 1) return -1;
    *v = t.va + (t.vb - t.va) * u + (t.vc - t.va) * w;
    return D3DXVec3Dot(&e2, &q) / det;
}

// The ground's height from the terrain mesh, whose vertices lie on a square grid.
class GroundHeights {
public:
    explicit GroundHeights(const Mesh& ground)
    {
        const size_t stride = size_t(ground.GetStride());
        std::vector<D3DXVECTOR3> points(ground.GetVertexCount());
        for (size_t i = 0; i < points.size(); ++i) {
            std::memcpy(&points[i], &ground.GetVertexData()[i * stride], sizeof(D3DXVECTOR3));
            m_low = std::min(m_low, points[i].x);
            m_high = std::max(m_high, points[i].x);
        }
        m_cells = int(std::lround(std::sqrt(double(points.size())))) - 1;
        m_heights.assign(size_t(m_cells + 1) * size_t(m_cells + 1), 0.0f);
        for (const D3DXVECTOR3& p : points) m_heights[Slot(Cell(p.x), Cell(p.y))] = p.z;
    }
    bool Inside(float x, float y) const { return x > m_low && x < m_high && y > m_low && y < m_high; }
    float At(float x, float y) const
    {
        const float fx = (x - m_low) / Step(), fy = (y - m_low) / Step();
        const int i = std::min(m_cells - 1, int(fx)), j = std::min(m_cells - 1, int(fy));
        const float tx = fx - float(i), ty = fy - float(j);
        const float bottom = m_heights[Slot(i, j)] * (1 - tx) + m_heights[Slot(i + 1, j)] * tx;
        const float top = m_heights[Slot(i, j + 1)] * (1 - tx) + m_heights[Slot(i + 1, j + 1)] * tx;
        return bottom * (1 - ty) + top * ty;
    }

private:
    float Step() const { return (m_high - m_low) / float(m_cells); }
    int Cell(float c) const { return int(std::lround((c - m_low) / Step())); }
    size_t Slot(int i, int j) const { return size_t(j) * size_t(m_cells + 1) + size_t(i); }
    float m_low = 1e9f, m_high = -1e9f;
    int m_cells = 0;
    std::vector<float> m_heights;
};

} // namespace

// The forest closes every view: from each viewpoint, all round at every 2 degrees, the line of sight that just
// clears the ground's skyline (half a degree over the highest ground in that direction) meets a tree of the scene or
// the opaque body of a far-forest card within 120 m, so no horizon shows bare hill against the sky. A far card counts
// only on the lower half of its strip of the picture, which the far-treeline picture paints solid (above it the tree
// tops are cut out against the sky).
TEST_F(GeneratedScene, TheTreeLineClosesEveryViewpointsHorizon)
{
    scene->GetRoot()->UpdateHierarchy();
    GeomObject* ground = scene->GetGeomObject("Ground01");
    ASSERT_TRUE(ground && ground->GetMeshCount() == 1);
    const GroundHeights heights(*ground->GetMesh(0u));
    std::vector<WorldObject> forest;
    for (GeomObject* tree : scene->GetGeomObjectsMatching("(Pine|Birch)[0-9]+(_Leaves)?"))
        forest.push_back(InWorld(tree, false));
    for (GeomObject* cards : scene->GetGeomObjectsMatching("FarForest[0-9]+")) forest.push_back(InWorld(cards, true));
    ASSERT_GT(forest.size(), 100u);
    const float reach = 120.0f;
    for (int i = 1; i <= 8; ++i) {
        char name[32];
        std::snprintf(name, sizeof(name), "Camera%02i_01", i);
        SCOPED_TRACE(name);
        Camera* viewpoint = scene->GetCamera(name);
        ASSERT_NE(nullptr, viewpoint);
        const D3DXVECTOR3 eye = *viewpoint->GetPosition();
        int open = 0;
        std::string where;
        for (int degrees = 0; degrees < 360; degrees += 2) {
            const float a = D3DXToRadian(float(degrees));
            const float dx = std::cos(a), dy = std::sin(a);
            float skyline = -1.0f;
            for (float s = 1.0f; heights.Inside(eye.x + dx * s, eye.y + dy * s); s += 0.5f)
                skyline = std::max(skyline, (heights.At(eye.x + dx * s, eye.y + dy * s) - eye.z) / s);
            const float elevation = std::atan(skyline) + D3DXToRadian(0.5f);
            const D3DXVECTOR3 dir(dx * std::cos(elevation), dy * std::cos(elevation), std::sin(elevation));
            bool closed = false;
            for (const WorldObject& object : forest) {
                // Past the object's bounding sphere, or beyond the reach: no triangle of it can be met.
                const D3DXVECTOR3 toCentre = object.centre - eye;
                const float along = D3DXVec3Dot(&toCentre, &dir);
                const float apart = D3DXVec3LengthSq(&toCentre) - along * along;
                if (apart > object.radius * object.radius || along + object.radius < 0 || along - object.radius > reach)
                    continue;
                for (const WorldTriangle& t : object.triangles) {
                    float v = 0;
                    const float d = Hit(eye, dir, t, &v);
                    if (d <= 0 || d > reach) continue;
                    // A far card's strip: the top half of the picture or the bottom half, each solid from its middle.
                    const float strip = v < 0.5f ? v * 2 : v * 2 - 1;
                    if (object.farCards && strip < 0.55f) continue;
                    closed = true;
                    break;
                }
                if (closed) break;
            }
            if (!closed) {
                ++open;
                where += " " + std::to_string(degrees);
            }
        }
        EXPECT_EQ(0, open) << "bare horizon at degrees" << where;
    }
}
