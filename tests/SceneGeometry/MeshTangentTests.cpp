// Tangent frames of meshes: a mirrored mesh grows where its frames split and
// keeps its triangles, and a mesh that would grow past 16-bit indices draws
// without frames.
#include "Scene/Mesh.h"

#include <gtest/gtest.h>

#include <LogCapture.h>

#include "MeshRecords.h"
#include "Scene/GeomObject.h"
#include "Scene/TangentMender.h"

using namespace MeshRecords;
using TestSupport::LogCapture;


// Builds mirrored meshes from generated records, asks for their tangents and checks the outcome
// through the meshes' own accessors. PrepareTangents does the work and HasTangentStream tells
// whether it made frames. On success the vertex data, the vertex mapping, the locked ranges and
// the tangent stream must all agree on the new vertex count. On failure the mesh must keep the
// counts it had.
TEST(MeshTangentTest, MirroredFacesSplitTheirSharedVertexAndKeepTheirTriangles)
{
    GeomObject owner("Bark");
    Mesh* mesh = new Mesh(MirroredFaces(5), nullptr, &owner, 0, false);
    mesh->AddRef();
    ASSERT_FALSE(mesh->HasTangentStream());
    mesh->PrepareTangents();
    ASSERT_TRUE(mesh->HasTangentStream());
    EXPECT_GT(mesh->GetVertexCount(), 5);
    EXPECT_EQ(2, mesh->GetTriangleCount());
    ASSERT_EQ(size_t(mesh->GetVertexCount()), mesh->GetVertexMapping().size());
    EXPECT_EQ(size_t(mesh->GetVertexCount()) * 32u, mesh->GetVertexData().size());
    EXPECT_EQ(mesh->GetVertexData().size(), mesh->GetVertexRange()->GetSize());
    const uint16_t* indices = static_cast<const uint16_t*>(mesh->GetIndexRange()->Lock(false));
    for (int i = 0; i < 6; ++i) {
        // Splitting gives some corners a new vertex number, so the indices are checked against the
        // grown count, both in the locked range and through GetIndex.
        EXPECT_LT(indices[i], mesh->GetVertexCount());
        EXPECT_EQ(indices[i], mesh->GetIndex(i));
    }
    const TangentFrameRecord* frames = static_cast<const TangentFrameRecord*>(mesh->GetTangentStream()->Lock(false));
    ASSERT_EQ(size_t(mesh->GetVertexCount()) * sizeof(TangentFrameRecord), mesh->GetTangentStream()->GetSize());
    for (int i = 0; i < mesh->GetVertexCount(); ++i) {
        EXPECT_EQ(1.0f, frames[i].one);
        EXPECT_EQ(0.0f, frames[i].w);
    }
    mesh->Release();
}

TEST(MeshTangentTest, AMeshThatWouldPassSixtyFiveThousandVerticesGetsNoFrames)
{
    GeomObject owner("Canopy");
    // With 65535 vertices the mesh already stands at the limit, so the first split that its
    // mirrored faces need has no room.
    Mesh* mesh = new Mesh(MirroredFaces(65535), nullptr, &owner, 2, false);
    mesh->AddRef();
    LogCapture log;
    mesh->PrepareTangents();
    EXPECT_FALSE(mesh->HasTangentStream());
    EXPECT_EQ(65535, mesh->GetVertexCount());
    EXPECT_EQ(2, mesh->GetTriangleCount());
    EXPECT_TRUE(log.Contains("Mesh Canopy[2]: no tangent frames")) << log.Messages();
    mesh->PrepareTangents();
    EXPECT_EQ(1u, log.Count("no tangent frames")) << "not tried again";
    mesh->Release();
}
