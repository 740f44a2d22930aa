// Meshes built from file records: the refusal of broken records, safe range
// names, the blend split, vertex copies that respect their destination,
// bounds, and the mesh-frame software meshes and morph.
#include "Scene/Mesh.h"

#include <gtest/gtest.h>

#include <LogCapture.h>

#include <algorithm>
#include <cfloat>
#include <cstring>

#include "MeshRecords.h"
#include "Scene/SoftwareMesh.h"
#include "Scene/Material/Material.h"
#include "Scene/GeomObject.h"

using namespace MeshRecords;
using TestSupport::LogCapture;

namespace {

// Holds one reference for the test's duration.
template <class T> class Held {
public:
    // The one AddRef here pairs with the one Release in the destructor. Build returns its Held as
    // a temporary that is constructed in place, so the pair stays balanced.
    explicit Held(T* p) : m_p(p) { m_p->AddRef(); }
    ~Held() { m_p->Release(); }
    T* operator->() const { return m_p; }
    T& operator*() const { return *m_p; }

private:
    T* m_p;
};

// The mesh number is fixed at 0, which is why the log lines expected below name the mesh as
// "Trunk[0]". Tests that need another number construct the Mesh themselves.
Held<Mesh> Build(const ScenePack::Mesh& record, GeomObject* owner = nullptr, bool optimise = false)
{
    return Held<Mesh>(new Mesh(record, nullptr, owner, 0, optimise));
}

// Gives each vertex its own x, equal to its number, so that a vertex read from the wrong place is
// noticed. Vertex 8, for example, lies at (8, 1, 1), since y repeats every 7.
std::vector<PlainVertex> Grid(int count)
{
    std::vector<PlainVertex> vertices(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) vertices[size_t(i)] = {float(i), float(i % 7), 1.0f, 0, 0, 1, 0.5f, 0.25f};
    return vertices;
}

} // namespace

// Each record is broken in one way, and the same checks then run over all of them: no vertices, no
// triangles, a log line with the reason, and a mesh that can still be queried and rendered.
TEST(MeshRecordTest, BrokenRecordsAreRefusedWithALineThatSaysWhy)
{
    const std::vector<PlainVertex> three = Grid(3);
    struct Case {
        const char* name;
        ScenePack::Mesh record;
        const char* reason;
    };
    std::vector<Case> cases;
    auto add = [&](const char* name, uint32_t fvf, int32_t count, const std::string& vertices,
                       const std::vector<uint16_t>& indices, const char* reason) {
        Case c {name, ScenePack::Mesh(), reason};
        FillMesh(&c.record, "", fvf, count, vertices, indices);
        cases.push_back(c);
    };
    // Three vertices of 32 bytes make 96 bytes, where 4 vertices would need 128.
    add("fewer vertex bytes than vertices", PlainFVF, 4, Bytes(three), {0, 1, 2}, "vertex bytes are not 4 vertices");
    // Here 96 bytes stand against the 64 that 2 vertices need. The indices stay below 2, so that
    // the byte count is the only thing wrong.
    add("more vertex bytes than vertices", PlainFVF, 2, Bytes(three), {0, 1, 1}, "vertex bytes are not 2 vertices");
    add("negative vertex count", PlainFVF, -3, Bytes(three), {0, 1, 2}, "announces -3 vertices");
    // Three vertices allow the indices 0 to 2, so 3 is the first one out of range. Its position in
    // the message counts from 0.
    add("index past the vertices", PlainFVF, 3, Bytes(three), {0, 1, 3}, "index 3 at position 2 is past");
    add("format without a vertex size", 0, 3, Bytes(three), {0, 1, 2}, "has no vertex size");
    // The byte count is right, three vertices of 16 bytes, so only the layout can refuse this one.
    // After 12 bytes of position just 4 are left, while the split of blend data takes 16, as the
    // skinned test below shows.
    add("blend split on a short vertex", D3DFVF_XYZB1, 3, std::string(3 * 16, '\0'), {0, 1, 2},
            "too short for a position with blend data");
    {
        Case c {"fewer index bytes than indices", ScenePack::Mesh(), "index bytes hold fewer than its 6 indices"};
        FillMesh(&c.record, "", PlainFVF, 3, Bytes(three), {0, 1, 2});
        // Set after FillMesh, so that the record claims 6 indices while its bytes still hold 3.
        c.record.set_numindices(6);
        cases.push_back(c);
    }
    {
        Case c {"negative index count", ScenePack::Mesh(), "announces -3 indices"};
        FillMesh(&c.record, "", PlainFVF, 3, Bytes(three), {0, 1, 2});
        c.record.set_numindices(-3);
        cases.push_back(c);
    }
    {
        Case c {"more vertices than 16-bit indices address", ScenePack::Mesh(), "more than 16-bit indices address"};
        // All 70000 vertices are really present, which leaves the vertex limit as the only reason
        // to refuse the record.
        FillMesh(&c.record, "", PlainFVF, 70000, Bytes(Grid(70000)), {0, 1, 2});
        cases.push_back(c);
    }

    GeomObject owner("Trunk");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The capture has to exist before Build, because the refusal is logged while the mesh is
        // being constructed.
        LogCapture log;
        Held<Mesh> mesh = Build(c.record, &owner);
        EXPECT_FALSE(mesh->IsValid());
        EXPECT_EQ(0, mesh->GetVertexCount());
        EXPECT_EQ(0, mesh->GetTriangleCount());
        EXPECT_TRUE(log.Contains("Mesh Trunk[0] refused: ")) << log.Messages();
        EXPECT_TRUE(log.Contains(c.reason)) << log.Messages();
        EXPECT_NE(nullptr, mesh->GetMaterial()) << "a refused mesh still has a material";
        D3DXVECTOR3 lo;
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        // The minimum of a refused mesh stays at FLT_MAX, so taking it into a larger box with a
        // min changes nothing.
        EXPECT_EQ(FLT_MAX, mesh->GetBoundsMin(&lo, identity)->x);
        mesh->Render(nullptr); // draws nothing and touches no device
    }
}

// An oversized mesh is reported by a line of its own besides the refusal. That line names the
// owner without a mesh number, and the test matches its wording exactly.
TEST(MeshRecordTest, AMeshOverSixtyFiveThousandVerticesLogsTheVertexError)
{
    ScenePack::Mesh record;
    FillMesh(&record, "", PlainFVF, 70000, Bytes(Grid(70000)), {0, 1, 2});
    GeomObject owner("Big");
    LogCapture log;
    Held<Mesh> mesh = Build(record, &owner);
    EXPECT_TRUE(log.Contains("ERROR: Object Big contain more than 65535 vertices"));
    EXPECT_FALSE(mesh->IsValid());
}

// Follows a valid record through the mesh: counts, format, bounds, and the two ranges that hold
// the data for drawing.
TEST(MeshRecordTest, AGoodRecordKeepsItsVerticesIndicesAndBounds)
{
    GeomObject owner("Trunk");
    LogCapture log;
    Held<Mesh> mesh = Build(Quad(-1.0f, -2.0f, 3.0f, 4.0f, 5.0f), &owner);
    EXPECT_TRUE(mesh->IsValid());
    EXPECT_FALSE(log.Contains("refused"));
    EXPECT_EQ(4, mesh->GetVertexCount());
    EXPECT_EQ(2, mesh->GetTriangleCount());
    EXPECT_EQ(6, mesh->GetIndexCount());
    EXPECT_EQ(32, mesh->GetStride());
    EXPECT_EQ(PlainFVF, mesh->GetFVF());
    D3DXMATRIX shift = Translation(10.0f, 0.0f, 0.0f);
    D3DXVECTOR3 lo, hi;
    mesh->GetBoundsMin(&lo, shift);
    mesh->GetBoundsMax(&hi, shift);
    // The bounds are returned in the space of the given matrix: x runs from -1 + 10 = 9 to 3 + 10
    // = 13, while y and z stay as they were.
    EXPECT_EQ(D3DXVECTOR3(9.0f, -2.0f, 5.0f), lo);
    EXPECT_EQ(D3DXVECTOR3(13.0f, 4.0f, 5.0f), hi);
    ASSERT_EQ(8u, mesh->GetCorners().size());
    // The corners are in the mesh's own space, without the shift. Entry 0 is the minimum and entry
    // 1 the maximum, so code that reads them by position depends on this order.
    EXPECT_EQ(D3DXVECTOR3(-1.0f, -2.0f, 5.0f), mesh->GetCorners()[0]);
    EXPECT_EQ(D3DXVECTOR3(3.0f, 4.0f, 5.0f), mesh->GetCorners()[1]);
    ASSERT_NE(nullptr, mesh->GetVertexRange());
    ASSERT_NE(nullptr, mesh->GetIndexRange());
    EXPECT_EQ(4u * 32u, mesh->GetVertexRange()->GetSize());
    EXPECT_EQ(0, std::memcmp(mesh->GetVertexRange()->Lock(false), mesh->GetVertexData().data(), 4 * 32));
    // Six indices of two bytes each.
    EXPECT_EQ(12u, mesh->GetIndexRange()->GetSize());
}

// The owner's name has to be treated as text and not as a format string. If it were used as a
// format, %s and %n would read and write through arguments that were not passed.
TEST(MeshRecordTest, AnOwnerNameWithFormatCharactersNamesTheRangesAsItStands)
{
    GeomObject owner("Leaf%s%n%d");
    Held<Mesh> mesh(new Mesh(Quad(0, 0, 1, 1), nullptr, &owner, 3, false));
    ASSERT_NE(nullptr, mesh->GetVertexRange());
    // The suffix is the mesh number 3 written with two digits, and both ranges carry the same
    // name.
    EXPECT_EQ("Leaf%s%n%d_mesh03", mesh->GetVertexRange()->GetName());
    EXPECT_EQ("Leaf%s%n%d_mesh03", mesh->GetIndexRange()->GetName());
}

// The material name in the record matches nothing here, yet the mesh must end up with a usable
// material that keeps the name, so that callers can ask for it without a null check.
TEST(MeshRecordTest, AnUnknownMaterialNameGetsADefaultMaterialOfThatName)
{
    Held<Mesh> mesh = Build(Quad(0, 0, 1, 1, 0, "Bark"));
    ASSERT_NE(nullptr, mesh->GetMaterial());
    EXPECT_EQ("Bark", mesh->GetMaterial()->GetName());
    EXPECT_FALSE(mesh->IsTransparent());
}

TEST(MeshRecordTest, TheBlendDataOfSkinnedVerticesIsSplitOff)
{
    // Position, three weights, four bone indices, then a normal and one texture set.
    const uint32_t fvf = D3DFVF_XYZB4 | D3DFVF_LASTBETA_UBYTE4 | D3DFVF_NORMAL | D3DFVF_TEX1;
    struct SkinnedVertex {
        float x, y, z, w0, w1, w2;
        uint8_t bones[4];
        float nx, ny, nz, u, v;
    };
    // The structs are copied byte for byte into the record, so padding would shift the fields
    // against the format. The sum is 24 bytes of position and weights, 4 of bone indices and 20 of
    // normal and texture coordinates.
    static_assert(sizeof(SkinnedVertex) == 48, "skinned vertex layout");
    std::vector<SkinnedVertex> vertices;
    for (int i = 0; i < 3; ++i)
        vertices.push_back({float(i), 0, 0, 0.5f, 0.25f, 0.25f, {uint8_t(i), 1, 2, 3}, 0, 0, 1, 0.5f, float(i)});
    ScenePack::Mesh record;
    FillMesh(&record, "", fvf, 3, Bytes(vertices), {0, 1, 2});
    record.add_bone()->set_name("Hip");
    // 0x105 is 261, which does not fit in a byte. The mesh is expected to keep the low byte, 5,
    // and the bone indices in the vertices are bytes as well.
    record.mutable_bone(0)->set_index(0x105);

    // Built with optimisation on. The one triangle uses its vertices in the order 0, 1, 2, and the
    // checks below rely on that order when they look for vertex 2 in record 2.
    Held<Mesh> mesh = Build(record, nullptr, true);
    ASSERT_TRUE(mesh->IsValid());
    // The mask clears the bits of XYZB4 (0x00c) and LASTBETA_UBYTE4 (0x1000), and the plain
    // position bit is put in their place. The normal and texture bits stay.
    EXPECT_EQ((fvf & ~0x100cu) | D3DFVF_XYZ, mesh->GetFVF());
    // The 16 bytes that go are three float weights and four one-byte bone indices.
    EXPECT_EQ(48 - 16, mesh->GetStride());
    ASSERT_EQ(3u, mesh->GetBlendRecords().size());
    EXPECT_EQ(0.5f, mesh->GetBlendRecords()[2].weights[0]);
    EXPECT_EQ(2, mesh->GetBlendRecords()[2].bones[0]);
    // One new stride of 32 bytes leads to vertex 1. Float 0 is its x, float 5 the z of its normal
    // and float 7 its v, which the loop above set to the vertex number.
    const float* second = reinterpret_cast<const float*>(mesh->GetVertexData().data() + 32);
    EXPECT_EQ(1.0f, second[0]);
    EXPECT_EQ(1.0f, second[5]) << "the normal follows the position";
    EXPECT_EQ(1.0f, second[7]) << "the texture set follows the normal";
    EXPECT_NE(0u, mesh->GetVertexBufferUsage() & D3DUSAGE_DYNAMIC);
    ASSERT_EQ(1u, mesh->GetBones().size());
    EXPECT_EQ(5, mesh->GetBones()[0].index);
}

// The destination size is a hard limit in bytes, even where it ends in the middle of a vertex.
// This holds for the plain copy as well as for the conversion to another format.
TEST(MeshRecordTest, GetVerticesWritesAtMostTheDestinationsSize)
{
    Held<Mesh> mesh = Build(Quad(0, 0, 1, 1));
    struct Case {
        const char* name;
        uint32_t fvf;
        size_t size;
    };
    // A plain vertex has 32 bytes, so 40 and 33 end inside the second vertex. A position has 12,
    // so 18 ends halfway through the second one, and 20 is less than the 24 of a position with a
    // normal.
    const Case cases[] = {
            {"own format, smaller destination", 0, 40},
            {"own format named, smaller destination", PlainFVF, 33},
            {"positions only, room for one vertex and a half", D3DFVF_XYZ, 18},
            {"position and normal, smaller than one vertex", D3DFVF_XYZ | D3DFVF_NORMAL, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The 64 extra bytes act as a guard zone: a write past the stated size changes the 0xAB
        // pattern there.
        std::vector<uint8_t> destination(c.size + 64, 0xAB);
        mesh->GetVertices(destination.data(), c.size, c.fvf);
        for (size_t i = c.size; i < destination.size(); ++i) ASSERT_EQ(0xAB, destination[i]) << "byte " << i;
    }
}

TEST(MeshRecordTest, GetVerticesConvertsFieldByFieldAndZeroesWhatTheSourceLacks)
{
    Held<Mesh> mesh = Build(Quad(2, 3, 4, 5, 6));
    // The target has the same 32 bytes as the source vertex but a different layout, so a plain
    // byte copy would put normals where the colour and texture coordinates belong.
    struct Target {
        float x, y, z;
        D3DCOLOR diffuse;
        float u, v, u2, v2;
    };
    std::vector<Target> out(4);
    // Filled with 0xFF so that a zero found afterwards must have been written by the conversion.
    std::memset(out.data(), 0xFF, out.size() * sizeof(Target));
    mesh->GetVertices(out.data(), out.size() * sizeof(Target), D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX2);
    EXPECT_EQ(4.0f, out[3].x);
    EXPECT_EQ(5.0f, out[3].y);
    EXPECT_EQ(6.0f, out[3].z);
    EXPECT_EQ(0u, out[3].diffuse);
    EXPECT_EQ(1.0f, out[3].u);
    EXPECT_EQ(1.0f, out[3].v);
    EXPECT_EQ(0.0f, out[3].u2) << "the source has one texture set";

    std::vector<D3DXVECTOR3> positions(4);
    mesh->GetVertices(positions.data(), positions.size() * sizeof(D3DXVECTOR3), D3DFVF_XYZ);
    // Positions alone are packed 12 bytes apart. Vertex 2 of the quad pairs the low x with the
    // high y.
    EXPECT_EQ(D3DXVECTOR3(2.0f, 5.0f, 6.0f), positions[2]);
}

// A copy points to the same vertex range and vertex data as its source, so a change to either
// shows in both. A clone gets its own range and data, with the same contents at first.
TEST(MeshRecordTest, ACopySharesTheDataAndACloneHasAVertexRangeOfItsOwn)
{
    GeomObject owner("Stone");
    Held<Mesh> mesh(new Mesh(Quad(0, 0, 1, 1), nullptr, &owner, 1, false));
    Held<Mesh> copy(new Mesh(*mesh));
    Held<Mesh> clone(mesh->Clone());
    // Held has added one reference, so taking one off gives the count the copy was constructed
    // with. Had it inherited the source's count, its releases would not bring it to zero.
    EXPECT_EQ(0, copy->GetRefCount() - 1) << "a copy starts without references of its own";
    EXPECT_EQ(mesh->GetVertexRange(), copy->GetVertexRange());
    EXPECT_EQ(&mesh->GetVertexData(), &copy->GetVertexData());
    EXPECT_NE(mesh->GetVertexRange(), clone->GetVertexRange());
    EXPECT_NE(&mesh->GetVertexData(), &clone->GetVertexData());
    EXPECT_EQ("Stone_mesh01_clone", clone->GetVertexRange()->GetName());
    EXPECT_EQ(0, std::memcmp(clone->GetVertexRange()->Lock(false), mesh->GetVertexRange()->Lock(false), 4 * 32));
    // The occlusion state belongs to the single mesh and is not carried over to the copy.
    EXPECT_EQ(nullptr, copy->GetOccluderManager());
    EXPECT_FALSE(copy->WasOccluded());
}

TEST(MeshRecordTest, ANewVertexUsageReplacesTheRangeAndKeepsItsContents)
{
    Held<Mesh> mesh = Build(Quad(0, 0, 1, 1));
    // Kept only for comparing addresses. It is not read after the usage changes, because the mesh
    // has then moved on to another range.
    CManagedVertexBuffer* before = mesh->GetVertexRange();
    const DWORD usage = mesh->GetVertexBufferUsage() | D3DUSAGE_DYNAMIC;
    mesh->SetVertexBufferUsage(usage);
    EXPECT_NE(before, mesh->GetVertexRange());
    EXPECT_EQ(usage, mesh->GetVertexBufferUsage());
    // The new range must be filled again from the mesh's own vertex data.
    EXPECT_EQ(0, std::memcmp(mesh->GetVertexRange()->Lock(false), mesh->GetVertexData().data(), 4 * 32));
}

// With x equal to the vertex number, a reader that steps by anything but the record's stride gives
// a wrong x from the second vertex on.
TEST(SoftwareMeshTest, VerticesAreReadOneStrideApart)
{
    const std::vector<PlainVertex> vertices = Grid(10);
    ScenePack::Mesh record;
    FillMesh(&record, "", PlainFVF, 10, Bytes(vertices), {0, 1, 2});
    Held<SoftwareMesh> frame(new SoftwareMesh(record));
    ASSERT_EQ(10u, frame->GetVertexCount());
    for (size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(vertices[i].x, frame->GetVertices()[i].position.x);
        EXPECT_EQ(vertices[i].y, frame->GetVertices()[i].position.y);
        EXPECT_EQ(1.0f, frame->GetVertices()[i].normal.z);
    }
}

// The record announces 10 vertices, 320 bytes, and holds 96. The frame becomes empty instead of
// keeping the three vertices that are there.
TEST(SoftwareMeshTest, ARecordThatDoesNotHoldItsVerticesGivesAnEmptyFrame)
{
    ScenePack::Mesh record;
    FillMesh(&record, "", PlainFVF, 10, Bytes(Grid(3)), {0, 1, 2});
    LogCapture log;
    Held<SoftwareMesh> frame(new SoftwareMesh(record));
    EXPECT_EQ(0u, frame->GetVertexCount());
    EXPECT_TRUE(log.Contains("Mesh frame refused"));
}

TEST(SoftwareMeshTest, AMorphBlendsPositionsAndNormalsAndRefusesShortFrames)
{
    Held<Mesh> mesh = Build(Quad(0, 0, 1, 1));
    Held<SoftwareMesh> a(new SoftwareMesh(Quad(0, 0, 1, 1, 0.0f)));
    Held<SoftwareMesh> b(new SoftwareMesh(Quad(0, 0, 1, 1, 4.0f)));
    // This pointer is locked once and read again after each morph, so the test relies on
    // MorphVertices writing into the same range.
    const float* vertex = static_cast<const float*>(mesh->GetVertexRange()->Lock(false));

    ASSERT_TRUE(mesh->MorphVertices(*a, *b, 0.25f));
    // The weight runs from the first frame to the second: z goes from 0 to 4, so 0.25 gives 1. A
    // vertex has 8 floats, which makes index 2 the z of the first one.
    EXPECT_EQ(1.0f, vertex[2]);
    EXPECT_EQ(1.0f, vertex[8 + 0]) << "the second vertex keeps its x";
    EXPECT_EQ(1.0f, vertex[8 + 6]) << "texture coordinates are left alone";
    ASSERT_TRUE(mesh->MorphVertices(*a, *b, 1.0f));
    EXPECT_EQ(4.0f, vertex[2]);

    ScenePack::Mesh shortRecord;
    FillMesh(&shortRecord, "", PlainFVF, 3, Bytes(Grid(3)), {0, 1, 2});
    Held<SoftwareMesh> shortFrame(new SoftwareMesh(shortRecord));
    LogCapture log;
    // The second frame has 3 vertices for a mesh of 4. Blending with its z of 1 at 0.5 would have
    // left 0.5 in the range, so the 4 from the morph before shows that nothing was written.
    EXPECT_FALSE(mesh->MorphVertices(*a, *shortFrame, 0.5f));
    EXPECT_EQ(4.0f, vertex[2]) << "nothing written";
    EXPECT_TRUE(log.Contains("can't morph its 4 vertices"));
}

TEST(MeshRecordTest, AnOptimisedMeshKeepsItsTrianglesInVertexCacheOrder)
{
    // Entry v of the result is the new number of vertex v. The list 1, 3, 0 makes vertex 1 number
    // 0, vertex 3 number 1 and vertex 0 number 2, and the unused vertex 2 takes the last number,
    // 3.
    EXPECT_EQ((std::vector<DWORD> {2, 0, 3, 1}), VertexOrderOfFirstUse({1, 3, 0}, 4)) << "unused vertex 2 comes last";

    const ScenePack::Mesh record = Quad(0, 0, 1, 1);
    Held<Mesh> plain = Build(record, nullptr, false);
    Held<Mesh> optimised = Build(record, nullptr, true);
    ASSERT_EQ(plain->GetIndexCount(), optimised->GetIndexCount());
    // Replaces indices by the vertices they point to, 24 floats a triangle, and sorts the
    // triangles. Two meshes then compare equal whatever their vertex numbers and triangle order,
    // but the order of corners within a triangle still counts, and with it the winding.
    auto corners = [](Mesh& mesh) {
        std::vector<std::vector<float>> triangles;
        const float* vertices = reinterpret_cast<const float*>(mesh.GetVertexData().data());
        for (int t = 0; t < mesh.GetTriangleCount(); ++t) {
            std::vector<float> triangle;
            for (int k = 0; k < 3; ++k)
                for (int c = 0; c < 8; ++c) triangle.push_back(vertices[mesh.GetIndex(t * 3 + k) * 8 + c]);
            triangles.push_back(triangle);
        }
        std::sort(triangles.begin(), triangles.end());
        return triangles;
    };
    EXPECT_EQ(corners(*plain), corners(*optimised));
    const std::vector<uint16_t>& indices = optimised->GetIndexData();
    // Reordering must reach the index range used for drawing and the mesh's own index list alike.
    EXPECT_EQ(0, std::memcmp(optimised->GetIndexRange()->Lock(false), indices.data(), indices.size() * 2));
}

TEST(MeshRecordTest, AVertexOptimiserThatIsMissingOrFailsLeavesTheFirstUseOrder)
{
    GeomObject owner("Trunk");
    // The file's order reaches vertex 3 first.
    ScenePack::Mesh record;
    // If the first triangle stays first, first-use order makes vertex 3 number 0, leaves 1 as it
    // is, makes 0 number 2 and makes 2 number 3.
    FillMesh(&record, "", PlainFVF, 4, Bytes(Grid(4)), {3, 1, 0, 0, 2, 3});
    // Twice: the second mesh finds the optimiser already known to be missing.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        LogCapture log;
        Held<Mesh> mesh = Build(record, &owner, true);
        ASSERT_TRUE(mesh->IsValid());
        std::vector<DWORD> remap;
        // Asks the optimiser directly whether it works on this platform. Only the result code
        // matters, as it decides which of the two outcomes is checked; the remap is not used.
        const HRESULT hr = OptimizeVertexOrder(mesh->GetIndexData(), mesh->GetVertexCount(), remap);
        if (SUCCEEDED(hr)) {
            EXPECT_FALSE(log.Contains("vertex buffer")) << log.Messages();
            continue; // a D3DX with the optimiser (Windows) chooses its own order
        }
        EXPECT_EQ(E_NOTIMPL, hr);
        EXPECT_TRUE(log.Contains("FAILED to optimize mesh (parent object Trunk) vertex buffer: E_NOTIMPL"))
                << log.Messages();
        // In first-use order every vertex is numbered by when the triangles first reach it.
        const std::vector<uint16_t>& indices = mesh->GetIndexData();
        // Renumbering a list that is already in first-use order changes nothing, so the result
        // must be 0, 1, 2 and so on.
        const std::vector<DWORD> order = VertexOrderOfFirstUse(indices, mesh->GetVertexCount());
        for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(DWORD(i), order[i]);
        EXPECT_EQ(0, std::memcmp(mesh->GetIndexRange()->Lock(false), indices.data(), indices.size() * 2));
    }
}

// The transparent leaves and grass draw in the order of their triangles' mean distance from the eye: far first
// orders a triangle at mean distance 5 before one at 3, near first the other way, whatever order they came in.
// The world matrix moves the corners before their distance is taken, and the stride steps over the rest of a vertex.
TEST(MeshTriangleSort, OrdersByTheMeanDistanceOfTheCorners)
{
    struct Vertex {
        D3DXVECTOR3 position;
        float u, v;
    };
    // Along x, one unit short of their world place: corners at 2, 3, 4 (mean 3) and at 4, 5, 6 (mean 5).
    const Vertex vertices[] = {{{1, 0, 0}, 0, 0}, {{2, 0, 0}, 0, 0}, {{3, 0, 0}, 0, 0}, {{3, 0, 0}, 0, 0},
            {{4, 0, 0}, 0, 0}, {{5, 0, 0}, 0, 0}};
    const auto* positions = reinterpret_cast<const uint8_t*>(vertices);
    const D3DXVECTOR3 eye(0, 0, 0);
    D3DXMATRIX world;
    D3DXMatrixTranslation(&world, 1, 0, 0);
    // The two triangles share no vertex number, so the first three entries of a sorted list tell
    // which triangle came first.
    const uint16_t atThree[3] = {0, 1, 2}, atFive[3] = {3, 4, 5};

    // Both directions run with both starting orders, so a sort that leaves its input alone, or
    // always swaps it, fails in some case.
    const struct {
        bool farFirst;
        bool fiveGivenFirst;
        bool fiveComesFirst;
    } cases[] = {{true, false, true}, {true, true, true}, {false, true, false}, {false, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "far first " << c.farFirst << ", 5 given first " << c.fiveGivenFirst);
        uint16_t list[6];
        std::copy(c.fiveGivenFirst ? atFive : atThree, (c.fiveGivenFirst ? atFive : atThree) + 3, list);
        std::copy(c.fiveGivenFirst ? atThree : atFive, (c.fiveGivenFirst ? atThree : atFive) + 3, list + 3);
        // The arguments after the positions are the vertex count, the stride of 20 bytes, the list
        // that is sorted in place, and the number of triangles, not of indices.
        SortTrianglesByDistance(eye, world, c.farFirst, positions, 6, int32_t(sizeof(Vertex)), list, 2);
        const uint16_t* first = c.fiveComesFirst ? atFive : atThree;
        EXPECT_TRUE(std::equal(first, first + 3, list)) << list[0] << " " << list[1] << " " << list[2];
    }

    // Moved the other way, the object's nearer triangle is the far one: the distance is the world's.
    D3DXMatrixTranslation(&world, -10, 0, 0);
    // After the shift the triangles lie at mean distances 8 and 6. Far first therefore keeps the
    // given order, where distances taken in the object's space would swap it.
    uint16_t list[6] = {0, 1, 2, 3, 4, 5};
    SortTrianglesByDistance(eye, world, true, positions, 6, int32_t(sizeof(Vertex)), list, 2);
    EXPECT_TRUE(std::equal(atThree, atThree + 3, list)) << "corners at 9, 8, 7 lie beyond 7, 6, 5";

    // A corner past the vertex count would read past the distances: such a list stays as it is.
    uint16_t broken[6] = {3, 4, 6, 0, 1, 2};
    // Index 6 is one past the last of the 6 vertices. One bad corner keeps the whole list from
    // being sorted, not just its own triangle.
    SortTrianglesByDistance(eye, world, true, positions, 6, int32_t(sizeof(Vertex)), broken, 2);
    const uint16_t unchanged[6] = {3, 4, 6, 0, 1, 2};
    EXPECT_TRUE(std::equal(unchanged, unchanged + 6, broken));
}
