// Mesh skinning: the bone-info stream made from the blend data, bone indices
// and bones the mesh can't use, the bone lookup with its bind-pose offsets,
// and the per-bone matrices handed to the shader.
#include "Scene/Mesh.h"

#include <gtest/gtest.h>

#include <LogCapture.h>

#include <cstring>
#include <memory>
#include <vector>

#include "MeshRecords.h"
#include "Scene/GeomObject.h"
#include "Scene/Scene.h"

using namespace MeshRecords;
using TestSupport::LogCapture;

namespace {

// Position, three weights, four bone indices, normal, one texture set.
struct BlendedVertex {
    // The bytes go into the record as they are, so the fields must follow the vertex format
    // exactly: 12 bytes of position, 12 of weights, 4 of indices, 12 of normal and 8 of texture
    // coordinates, 48 in all.
    float x, y, z;
    float weights[3];
    uint8_t bones[4];
    float nx, ny, nz, u, v;
};
// XYZB4 makes room for four blend values after the position; LASTBETA_UBYTE4 turns the last into
// four byte indices, which leaves three float weights.
const uint32_t BlendedFVF = D3DFVF_XYZB4 | D3DFVF_LASTBETA_UBYTE4 | D3DFVF_NORMAL | D3DFVF_TEX1;

struct BoneInfo {
    // Copied straight out of the vertex buffer, so it must match the stream's 16-byte record:
    // three weights, then four indices.
    float weights[3];
    uint8_t bones[4];
};

// A triangle whose vertices carry the given blend data, with named bones (name, index).
ScenePack::Mesh SkinnedTriangle(
        const std::vector<BlendedVertex>& vertices, const std::vector<std::pair<std::string, int>>& bones)
{
    ScenePack::Mesh mesh;
    // The indices are fixed, so at least three vertices must be passed.
    FillMesh(&mesh, "", BlendedFVF, int32_t(vertices.size()), Bytes(vertices), {0, 1, 2});
    for (const auto& bone : bones) {
        ScenePack::Bone* record = mesh.add_bone();
        record->set_name(bone.first);
        // The index is given apart from the position in the list, so a test can name a bone whose
        // index is out of range.
        record->set_index(bone.second);
    }
    return mesh;
}

BlendedVertex Vertex(float x, std::initializer_list<float> weights, std::initializer_list<int> bones)
{
    // Slots that aren't given keep weight 0 and index 255, which marks an unused influence. The
    // lists may hold at most three weights and four bones; longer ones would write past the
    // arrays.
    BlendedVertex v = {x, 0, 0, {0, 0, 0}, {255, 255, 255, 255}, 0, 0, 1, 0, 0};
    int i = 0;
    for (float w : weights) v.weights[i++] = w;
    i = 0;
    for (int b : bones) v.bones[i++] = uint8_t(b);
    return v;
}

std::vector<BoneInfo> ReadBoneInfo(Mesh* mesh)
{
    CManagedVertexBuffer* buffer = mesh->GetBoneInfoBuffer();
    // No buffer gives an empty list, so a missing stream fails the callers' size checks before any
    // record is read.
    std::vector<BoneInfo> records(buffer ? buffer->GetElementCount() : 0);
    if (buffer) std::memcpy(records.data(), buffer->Lock(false), records.size() * sizeof(BoneInfo));
    return records;
}

void ExpectMatrixNear(const D3DXMATRIX& expected, const D3DXMATRIX& actual)
{
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(expected[i], actual[i], 1e-5f) << "element " << i;
}

void ExpectVectorNear(const D3DXVECTOR4& expected, const D3DXVECTOR4& actual)
{
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(expected[i], actual[i], 1e-5f) << "component " << i;
}

D3DXMATRIX Identity()
{
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    return m;
}

class MeshSkinningTest : public ::testing::Test {
protected:
    MeshSkinningTest() : scene(nullptr) { }

    // A skinned object in the scene; its first mesh.
    Mesh* AddSkinned(const ScenePack::Mesh& mesh, const D3DXMATRIX& world = Identity())
    {
        // The matrix becomes the object's first frame, which is also its bind pose. The object is
        // handed to the scene and the tests never delete it; the mesh returned belongs to it.
        GeomObject* object = new GeomObject(ObjectRecord("Body", world, {{mesh}}), &scene);
        scene.AddObject(object);
        // The parent matrix is identity, so the world matrix starts out equal to the frame.
        object->UpdateWorldMatrix(Identity());
        return object->GetMesh(0);
    }
    Object* AddBone(const std::string& name, const D3DXMATRIX& bind, Object* parent = nullptr)
    {
        Object* bone = new Object(name);
        // Frame 0 is what the bind pose is built from. With a parent, the parent's frame is
        // multiplied in as well.
        bone->AddMatrixFrame(0, bind);
        if (parent) parent->AddChild(bone);
        scene.AddObject(bone);
        return bone;
    }

    Scene scene;
};

} // namespace

TEST_F(MeshSkinningTest, TheBoneInfoStreamDropsEmptyAndUnknownInfluences)
{
    // Has to exist before the mesh is made and bone mode goes on, or the line checked at the end
    // could be missed.
    const LogCapture log;
    Mesh* mesh = AddSkinned(SkinnedTriangle(
            {Vertex(0, {1.0f, 0.3f, 0.2f}, {2, 255, 255, 255}), Vertex(1, {0.5f, 0.5f, 0.0f}, {0, 1, 255, 255}),
                    Vertex(2, {0.6f, 0.4f, 0.0f}, {1, 7, 255, 255})},
            {{"Hip", 0}, {"Knee", 1}, {"Foot", 2}}));
    // The blend data is read with the mesh, while the stream made from it waits for bone mode.
    ASSERT_EQ(3u, mesh->GetBlendRecords().size());
    EXPECT_EQ(nullptr, mesh->GetBoneInfoBuffer()) << "made when bone mode goes on";
    mesh->SetBoneMode(true);
    EXPECT_TRUE(mesh->IsBoneMode());
    const std::vector<BoneInfo> info = ReadBoneInfo(mesh);
    ASSERT_EQ(3u, info.size());
    struct Expected {
        float weights[3];
        uint8_t bones[4];
    };
    // A dropped influence leaves weight 0 and index 0, so its slot still names a valid bone. The
    // remaining weights are not scaled up: vertex 2 keeps 0.6 and vertex 0 loses the 0.3 and 0.2
    // that hang on index 255.
    const Expected expected[] = {
            {{1.0f, 0.0f, 0.0f}, {2, 0, 0, 0}}, {{0.5f, 0.5f, 0.0f}, {0, 1, 0, 0}},
            {{0.6f, 0.0f, 0.0f}, {1, 0, 0, 0}}, // bone 7 is past the three bones: dropped
    };
    for (size_t v = 0; v < 3; ++v) {
        SCOPED_TRACE(v);
        for (int j = 0; j < 3; ++j) EXPECT_FLOAT_EQ(expected[v].weights[j], info[v].weights[j]);
        for (int j = 0; j < 4; ++j) EXPECT_EQ(expected[v].bones[j], info[v].bones[j]);
    }
    EXPECT_TRUE(log.Contains("bone index 7 of vertex 2 is past its 3 bones"));
}

TEST_F(MeshSkinningTest, BoneModeSwitchesCullingOffEvenWithoutBlendData)
{
    // A quad without weights or bone indices: the culling change must not depend on there being a
    // stream to build.
    Mesh* mesh = AddSkinned(Quad(0, 0, 1, 1));
    ASSERT_TRUE(mesh->GetCulling());
    mesh->SetBoneMode(true);
    EXPECT_FALSE(mesh->GetCulling());
    EXPECT_EQ(nullptr, mesh->GetBoneInfoBuffer());
}

TEST_F(MeshSkinningTest, RenamedBonesAreLookedUpAgain)
{
    Mesh* mesh = AddSkinned(SkinnedTriangle(
            {Vertex(0, {1}, {0}), Vertex(1, {1}, {1}), Vertex(2, {1}, {1})}, {{"Hip", 0}, {"Knee", 1}}));
    mesh->ResolveBones();
    // True although neither bone is in the scene: the flag tells that the lookup ran, not that it
    // found anything.
    EXPECT_TRUE(mesh->AreBonesResolved());
    mesh->AppendBoneNameSuffix("_2");
    EXPECT_EQ("Hip_2", mesh->GetBone(0).name);
    EXPECT_EQ("Knee_2", mesh->GetBone(1).name);
    EXPECT_FALSE(mesh->AreBonesResolved());
    // Sets the flag again, so the next check shows what the rename does and not what the suffix
    // left behind.
    mesh->ResolveBones();
    mesh->RenameBone("Elbow", "Wrist");
    EXPECT_EQ("Hip_2", mesh->GetBone(0).name);
    EXPECT_FALSE(mesh->AreBonesResolved()) << "a rename that matches nothing still looks the bones up again";
    mesh->RenameBone("Knee_2", "Shin");
    EXPECT_EQ("Shin", mesh->GetBone(1).name);
    // With an empty remapping an index comes back unchanged, even one past the mesh's two bones.
    EXPECT_EQ(5u, mesh->RemapBoneIndex(5)) << "no remapping without entries";
}

TEST_F(MeshSkinningTest, BonesResolveToSceneObjectsWithBindPoseOffsets)
{
    const D3DXMATRIX bodyBind = Translation(0, 0, 5);
    // Two ways for a bone to stay unresolved: Ghost has a valid index but no object of that name,
    // while Broken has index 9 in a list of four.
    Mesh* mesh = AddSkinned(SkinnedTriangle(
                                    {
                                            Vertex(0, {1}, {0}),
                                            Vertex(1, {1}, {1}),
                                            Vertex(2, {1}, {2}),
                                    },
                                    {{"Hip", 0}, {"Knee", 1}, {"Ghost", 2}, {"Broken", 9}}),
            bodyBind);
    // Both bones join the scene before ResolveBones, which looks them up there by name.
    Object* hip = AddBone("Hip", Translation(1, 0, 0));
    // The knee's bind pose is its own first frame times the hip's.
    Object* knee = AddBone("Knee", Translation(0, 2, 0), hip);

    const LogCapture log;
    mesh->ResolveBones();
    // Failed bones keep an empty slot, so the later ones don't shift and vertex indices still fit.
    ASSERT_EQ(4u, mesh->GetBoneObjectCount()) << "one slot per bone of the list";
    EXPECT_EQ(hip, mesh->GetBoneObject(0));
    EXPECT_EQ(knee, mesh->GetBoneObject(1));
    EXPECT_EQ(nullptr, mesh->GetBoneObject(2));
    EXPECT_EQ(nullptr, mesh->GetBoneObject(3));
    EXPECT_TRUE(log.Contains("bone Ghost is not in the scene"));
    EXPECT_TRUE(log.Contains("bone Broken has index 9 past its 4 bones"));
    // (0, 2, 0) for the knee and (1, 0, 0) for the hip add up to (1, 2, 0).
    ExpectMatrixNear(Translation(1, 2, 0), GetBindPoseMatrix(knee));
    // Offset = the owner's bind pose x the inverse of the bone's.
    ExpectMatrixNear(Translation(-1, 0, 5), mesh->GetBoneOffset(0));
    // The owner's (0, 0, 5) less the knee's (1, 2, 0) gives (-1, -2, 5).
    ExpectMatrixNear(Translation(-1, -2, 5), mesh->GetBoneOffset(1));

    // The pose: the hip moved up by 3; the missing bone follows the object.
    D3DXMATRIX hipNow = Translation(1, 0, 3);
    hip->SetWorldMatrix(hipNow);
    // Set directly, so the result doesn't rest on the hip passing its move on to its child.
    knee->SetWorldMatrix(Translation(1, 2, 3));
    mesh->UpdateBoneConstants();
    const std::vector<D3DXVECTOR4>& constants = mesh->GetBoneConstants();
    // Three vectors for each of the four slots, the unresolved ones included, so bone i starts at
    // 3 x i.
    ASSERT_EQ(12u, constants.size());
    // Bone 0: offset x world = translation (0, 0, 8); rows of the transposed 4 x 3.
    ExpectVectorNear(D3DXVECTOR4(1, 0, 0, 0), constants[0]);
    ExpectVectorNear(D3DXVECTOR4(0, 1, 0, 0), constants[1]);
    // The offset (-1, 0, 5) and the world translation (1, 0, 3) add up to (0, 0, 8). Transposing
    // puts translation in the fourth component, so z appears at the end of the third row.
    ExpectVectorNear(D3DXVECTOR4(0, 0, 1, 8), constants[2]);
    const D3DXMATRIX& owner = mesh->GetOwner()->GetWorldMatrix();
    // Index 8 is 2 x 3 + 2, the third row of Ghost's slot. It holds the third column of the
    // owner's world matrix, with no offset applied.
    ExpectVectorNear(D3DXVECTOR4(owner._13, owner._23, owner._33, owner._43), constants[8]);
}

TEST_F(MeshSkinningTest, ABoneWithoutFramesOrParentHasTheOwnersBindPoseAsOffset)
{
    const D3DXMATRIX bodyBind = Translation(4, 0, 0);
    Mesh* mesh = AddSkinned(
            SkinnedTriangle({Vertex(0, {1}, {0}), Vertex(1, {1}, {0}), Vertex(2, {1}, {0})}, {{"Root", 0}}), bodyBind);
    // No frame and no parent: the bind pose counts as identity, and its inverse leaves the owner's
    // matrix unchanged.
    scene.AddObject(new Object("Root"));
    mesh->ResolveBones();
    ExpectMatrixNear(bodyBind, mesh->GetBoneOffset(0));
}

TEST_F(MeshSkinningTest, TangentMendingRebuildsTheBoneInfoStreamInTheNewVertexOrder)
{
    // Two faces sharing vertex 0 with mirrored texture directions: mending
    // splits vertex 0. Each vertex hangs on the bone of its own number.
    std::vector<BlendedVertex> vertices;
    // x, y, u, v. In the first face u grows towards +x and in the second towards -x, so one
    // tangent can't serve both at vertex 0. Vertices 2 and 3 are equal here but hang on different
    // bones.
    const float corners[5][4] = {{0, 0, 0, 0}, {1, 0, 1, 0}, {0, 1, 0, 1}, {0, 1, 0, 1}, {-1, 0, 1, 0}};
    for (int i = 0; i < 5; ++i) {
        BlendedVertex v = Vertex(corners[i][0], {1.0f}, {i});
        v.y = corners[i][1];
        v.u = corners[i][2];
        v.v = corners[i][3];
        vertices.push_back(v);
    }
    ScenePack::Mesh record;
    FillMesh(&record, "", BlendedFVF, 5, Bytes(vertices), {0, 1, 2, 0, 4, 3});
    for (int i = 0; i < 5; ++i) {
        ScenePack::Bone* bone = record.add_bone();
        bone->set_name("Bone" + std::to_string(i));
        bone->set_index(i);
    }
    Mesh* mesh = AddSkinned(record);
    // Bone mode and the lookup come before the tangents on purpose: the stream and the resolved
    // bones must already exist for mending to have something to replace.
    mesh->SetBoneMode(true);
    mesh->ResolveBones();
    ASSERT_EQ(5u, ReadBoneInfo(mesh).size());

    mesh->PrepareTangents();
    ASSERT_TRUE(mesh->HasTangentStream());
    // Without a split the order could stay as it was, and a stream that was never rebuilt would
    // pass.
    ASSERT_GT(mesh->GetVertexCount(), 5);
    const std::vector<BoneInfo> info = ReadBoneInfo(mesh);
    ASSERT_EQ(size_t(mesh->GetVertexCount()), info.size()) << "one record per drawn vertex";
    const std::vector<uint32_t>& mapping = mesh->GetVertexMapping();
    for (size_t v = 0; v < info.size(); ++v) {
        SCOPED_TRACE(v);
        // Bone number and file vertex number are the same in this record, so the first index tells
        // which file vertex a drawn one was copied from, split copies included.
        EXPECT_EQ(mapping[v], info[v].bones[0]) << "the bone of the file vertex it came from";
        EXPECT_FLOAT_EQ(1.0f, info[v].weights[0]);
    }
    EXPECT_FALSE(mesh->AreBonesResolved()) << "looked up again before the next skinned pass";
}

TEST_F(MeshSkinningTest, BonesAndMeshesPastTheirCapsAreDroppedWithALine)
{
    // A vertex names its bones by one byte: a record of 300 bones keeps 256.
    std::vector<std::pair<std::string, int>> bones;
    // The names are all different, but the indices wrap to 0..255, so each is valid on its own and
    // only the length of the list is over the cap.
    for (int i = 0; i < 300; ++i) bones.emplace_back("Bone" + std::to_string(i), i % 256);
    TestSupport::LogCapture log;
    Mesh* mesh = AddSkinned(SkinnedTriangle({Vertex(0, {1}, {0}), Vertex(1, {1}, {0}), Vertex(2, {1}, {0})}, bones));
    EXPECT_EQ(size_t(kMaxBones), mesh->GetBoneCount());
    // The last bone kept is number 255, so the list is cut at its end and the first entries stay
    // in order.
    EXPECT_EQ("Bone255", mesh->GetBone(255).name);
    EXPECT_TRUE(log.Contains("Mesh Body[0]: 300 bones, the first 256 kept")) << log.Messages();

    // Each mesh of a frame costs about a kilobyte for a few bytes of file.
    std::vector<ScenePack::Mesh> frame(kMaxMeshesPerFrame + 5, Quad(0, 0, 1, 1));
    // The same oversized list serves both key frames, so the cap is seen to hold for the second
    // frame as well as the first.
    GeomObject crowded(ObjectRecord("Crowded", Identity(), {frame, frame}), &scene);
    EXPECT_EQ(unsigned(kMaxMeshesPerFrame), crowded.GetMeshCount());
    ASSERT_EQ(2u, crowded.GetKeyFrameCount());
    EXPECT_EQ(size_t(kMaxMeshesPerFrame), crowded.GetKeyFrame(1).meshes.size());
    // Exactly one line for the frame, not one for each of the five meshes dropped.
    EXPECT_EQ(1u, log.Count("Object Crowded: mesh frame 0 holds 261 meshes, the first 256 kept"));
}
