// Skinning real scene meshes: a mesh with two texture sets takes the skinned
// 48-byte layout, tangent frames turn with their bones, and a cloned unit's
// skin follows the clone's own skeleton, not its source's.
#include "MeshRecords.h"
#include "UnitsSceneFixture.h"

#include "Scene/Mesh.h"
#include "Scene/TangentMender.h"
#include "Units/SkeletalAnimationModifier.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using namespace MeshRecords;

namespace {

// Position, three weights, four bone indices, normal, two texture sets.
struct SkinnedVertex {
    float x, y, z;
    float weights[3];
    uint8_t bones[4];
    float nx, ny, nz;
    float u0, v0, u1, v1;
};
const uint32_t SkinnedTwoSetFVF = D3DFVF_XYZB4 | D3DFVF_LASTBETA_UBYTE4 | D3DFVF_NORMAL | D3DFVF_TEX2;

// A 4 x 4 quad on the XY plane wholly bound to bone 0, named boneName.
ScenePack::Mesh SkinnedQuad(const std::string& boneName)
{
    std::vector<SkinnedVertex> vertices;
    for (int i = 0; i < 4; ++i) {
        const float x = float(i & 1) * 4.0f, y = float(i >> 1) * 4.0f;
        vertices.push_back({x, y, 0.0f, {1.0f, 0.0f, 0.0f}, {0, 255, 255, 255}, 0.0f, 0.0f, 1.0f, x / 4.0f, y / 4.0f,
                0.5f + x / 8.0f, 0.25f + y / 8.0f});
    }
    ScenePack::Mesh mesh;
    FillMesh(&mesh, "", SkinnedTwoSetFVF, 4, Bytes(vertices), {0, 2, 1, 1, 2, 3});
    ScenePack::Bone* bone = mesh.add_bone();
    bone->set_name(boneName);
    bone->set_index(0);
    return mesh;
}

D3DXMATRIX Identity()
{
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    return m;
}

const float* VertexAt(const uint8_t* data, int stride, int i)
{
    return reinterpret_cast<const float*>(data + size_t(i) * size_t(stride));
}

// A scene with a bone at the origin and a body skinned to it.
class SkinnedMeshTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetTimerTestingMode();
        GetGlobalTimer()->SetSpeed(0.1f);
        bone = new Object(std::string("Bone"));
        scene.AddObject(bone);
        body = new GeomObject(ObjectRecord("Body", Identity(), {{SkinnedQuad("Bone")}}), &scene);
        scene.AddObject(body);
        scene.GetRoot()->UpdateHierarchy();
        mesh = body->GetMesh(0);
    }
    // One frame of the modifier with the bone placed by the matrix.
    void Skin(const D3DXMATRIX& boneWorld)
    {
        bone->SetWorldMatrix(boneWorld);
        GetGlobalTimer()->Update();
        modifier.Apply(body);
    }

    Scene scene {nullptr};
    Object* bone = nullptr;
    GeomObject* body = nullptr;
    Mesh* mesh = nullptr;
    SkeletalAnimationModifierSSE modifier {&scene};
};

} // namespace

TEST_F(SkinnedMeshTest, AMeshWithTwoTextureSetsTakesTheSkinnedLayoutWithItsOwnVertices)
{
    ASSERT_EQ(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX2, mesh->GetFVF());
    const std::vector<uint8_t> before = mesh->GetVertexData();
    Skin(Identity());
    EXPECT_EQ(uint32_t(SkeletalAnimationModifierSSE::TwoSetSkinnedFVF), mesh->GetFVF());
    EXPECT_EQ(786u, mesh->GetFVF());
    EXPECT_EQ(48, mesh->GetStride());
    ASSERT_EQ(4u * 48u, mesh->GetVertexData().size());
    ASSERT_NE(nullptr, mesh->GetVertexRange());
    EXPECT_EQ(4u * 48u, mesh->GetVertexRange()->GetSize());
    EXPECT_EQ(D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, mesh->GetVertexRange()->GetUsage());
    EXPECT_EQ("Bodymesh00_skeletal", mesh->GetVertexRange()->GetName());
    const uint8_t* drawn = static_cast<const uint8_t*>(mesh->GetVertexRange()->Lock(false));
    for (int i = 0; i < 4; ++i) {
        const float* old = VertexAt(before.data(), 40, i);
        const float* kept = VertexAt(mesh->GetVertexData().data(), 48, i);
        const float* out = VertexAt(drawn, 48, i);
        // Position, normal and both sets as they were; the third set is zero.
        for (int k = 0; k < 10; ++k) EXPECT_FLOAT_EQ(old[k], kept[k]) << "vertex " << i << " float " << k;
        EXPECT_EQ(0.0f, kept[10]);
        EXPECT_EQ(0.0f, kept[11]);
        // With the bone at rest the skinned vertex is the bind pose; the sets stay.
        for (int k = 0; k < 10; ++k) EXPECT_NEAR(old[k], out[k], 1e-5f) << "vertex " << i << " float " << k;
    }

    // Later frames keep the layout: no rebuild, no second replacement.
    CManagedVertexBuffer* range = mesh->GetVertexRange();
    Skin(Identity());
    EXPECT_EQ(range, mesh->GetVertexRange());
    EXPECT_EQ(48, mesh->GetStride());
}

TEST_F(SkinnedMeshTest, TangentFramesTurnWithTheirBone)
{
    mesh->PrepareTangents();
    ASSERT_TRUE(mesh->HasTangentStream());
    const size_t count = mesh->GetTangentStream()->GetSize() / sizeof(TangentFrameRecord);
    ASSERT_EQ(size_t(mesh->GetVertexCount()), count);
    std::vector<TangentFrameRecord> rest(count);
    std::memcpy(rest.data(), mesh->GetTangentStream()->Lock(false), count * sizeof(TangentFrameRecord));
    Skin(Identity());

    D3DXMATRIX turn;
    D3DXMatrixRotationZ(&turn, D3DX_PI / 2.0f);
    Skin(turn);
    const TangentFrameRecord* frames = static_cast<const TangentFrameRecord*>(mesh->GetTangentStream()->Lock(false));
    const uint8_t* drawn = static_cast<const uint8_t*>(mesh->GetVertexRange()->Lock(false));
    for (size_t i = 0; i < count; ++i) {
        D3DXVECTOR3 tangent, binormal, position;
        D3DXVec3TransformNormal(&tangent, reinterpret_cast<const D3DXVECTOR3*>(rest[i].tangent), &turn);
        D3DXVec3TransformNormal(&binormal, reinterpret_cast<const D3DXVECTOR3*>(rest[i].binormal), &turn);
        D3DXVec3TransformCoord(&position,
                reinterpret_cast<const D3DXVECTOR3*>(VertexAt(mesh->GetVertexData().data(), mesh->GetStride(), int(i))),
                &turn);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(tangent[k], frames[i].tangent[k], 1e-5f) << "vertex " << i;
            EXPECT_NEAR(binormal[k], frames[i].binormal[k], 1e-5f) << "vertex " << i;
            EXPECT_NEAR(position[k], VertexAt(drawn, mesh->GetStride(), int(i))[k], 1e-4f) << "vertex " << i;
        }
        EXPECT_EQ(rest[i].one, frames[i].one) << "the fourth floats are kept";
        EXPECT_EQ(rest[i].w, frames[i].w);
    }
    // A tangent along +X now runs along +Y.
    EXPECT_GT(std::fabs(rest[0].tangent[0]), 0.5f);
}

namespace {

class ClonedSkinTest : public TestSupport::UnitsSceneTest {
protected:
    // "DeerDummy" holding the skinned body "Deer" and its bone "DeerBone".
    void AddSkinnedDeer()
    {
        auto* dummy = new Object(std::string("DeerDummy"));
        auto* deerBone = new Object(std::string("DeerBone"));
        auto* body = new GeomObject(ObjectRecord("Deer", Identity(), {{SkinnedQuad("DeerBone")}}), &scene);
        dummy->AddChild(deerBone);
        dummy->AddChild(body);
        scene.AddObject(dummy);
        scene.AddObject(deerBone);
        scene.AddObject(body);
        ASSERT_NE(nullptr, manager->AddUnit("DeerDummy", "Deer", "Doe"));
    }
};

} // namespace

TEST_F(ClonedSkinTest, ACloneSkinsToItsOwnSkeleton)
{
    AddSkinnedDeer();
    int run = 0;
    for (bool ownMeshes : {true, false}) {
        const std::string postfix = "_" + std::to_string(++run);
        manager->SetCloneUnitMeshes(ownMeshes);
        CUnit* clone = manager->Clone("Doe", postfix);
        ASSERT_NE(nullptr, clone) << postfix;
        Object* cloneBone = scene.GetObject("DeerBone" + postfix, Object::Any);
        ASSERT_NE(nullptr, cloneBone) << postfix;
        EXPECT_EQ("DeerBone" + postfix, clone->GetGeometry()->GetMesh(0)->GetBone(0).name);
        EXPECT_EQ("DeerBone", scene.GetGeomObject("Deer")->GetMesh(0)->GetBone(0).name) << "the source keeps its own";

        SkeletalAnimationModifierSSE skin(&scene);
        scene.GetRoot()->UpdateHierarchy();
        NextFrame();
        skin.Apply(clone->GetGeometry());
        EXPECT_EQ(cloneBone, skin.GetBone(0)) << postfix;
    }
}
