// The frustum clipper of one mesh: under a camera and a world matrix, a
// triangle inside keeps its indices, one across the right border is cut into
// a fan at the border, one outside is left out, and pieces that would pass
// the output's room are left out too.
#include "Scene/FrustumClipping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "Scene/Camera.h"

namespace {

using V = D3DXVECTOR3;

// Eight floats, 32 bytes, in the order the vertex format below lays them out: position, normal,
// one texture coordinate pair. The tests copy and compare these as raw bytes, so the struct and
// the format have to change together.
struct ClipVertex {
    float x, y, z, nx, ny, nz, u, v;
};
const DWORD kClipFVF = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;

class FrustumClippingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The eye stands at z = 50 and the mesh is shifted by 5 along x, so a clipper that ignored
        // the world matrix would cut in the wrong place. The matrices are multiplied world, view,
        // projection, as row vectors need, and the inverse lets At place points by where they
        // appear on screen.
        camera.reset(new Camera("Eye"));
        D3DXMATRIX place, identity;
        D3DXMatrixTranslation(&place, 0, 0, 50);
        D3DXMatrixIdentity(&identity);
        camera->SetLocalMatrix(place);
        camera->UpdateWorldMatrix(identity);
        camera->Activate(0);
        D3DXMatrixTranslation(&world, 5, 0, 0);
        D3DXMATRIX toClip = world * camera->GetViewMatrix() * camera->GetProjectionMatrix();
        D3DXMatrixInverse(&fromClip, nullptr, &toClip);
    }

    // A vertex at a point of normalised device space (depth 0.5), in the
    // mesh's own space, with the texture coordinate u.
    ClipVertex At(float x, float y, float u) const
    {
        // The transform divides by w, so the result is a plain point that the same matrices carry
        // back to (x, y, 0.5).
        V point;
        const V device(x, y, 0.5f);
        D3DXVec3TransformCoord(&point, &device, &fromClip);
        return {point.x, point.y, point.z, 0, 0, 1, u, 0};
    }
    // The way back from At: it takes a vertex in mesh space to normalised device space, where the
    // right border is simply x = 1.
    V ToDevice(const ClipVertex& vertex) const
    {
        V device;
        const V point(vertex.x, vertex.y, vertex.z);
        D3DXMATRIX toClip = world * camera->GetViewMatrix() * camera->GetProjectionMatrix();
        D3DXVec3TransformCoord(&device, &point, &toClip);
        return device;
    }

    // Copies the arrays into a vertex and an index buffer and hands both to the clipper, returning
    // its answer. Sizes are in bytes: nine vertices take 288 and nine 16-bit indices take 18.
    bool Create(FrustumClipping& clipping, const std::vector<ClipVertex>& vertices, const std::vector<uint16_t>& indices)
    {
        auto vertexRange = CVertexBufferManager::Instance()->CreateBuffer(UINT(vertices.size() * sizeof(ClipVertex)),
                kClipFVF, D3DUSAGE_WRITEONLY, D3DPOOL_MANAGED, false, "ClipSource");
        std::memcpy(vertexRange->Lock(true), vertices.data(), vertices.size() * sizeof(ClipVertex));
        auto indexRange = CIndexBufferManager::Instance()->CreateBuffer(UINT(indices.size() * sizeof(uint16_t)),
                D3DFMT_INDEX16, D3DUSAGE_WRITEONLY, D3DPOOL_MANAGED, false, "ClipSource");
        std::memcpy(indexRange->Lock(true), indices.data(), indices.size() * sizeof(uint16_t));
        return clipping.Create(vertexRange, indexRange.get());
    }

    std::unique_ptr<Camera> camera;
    D3DXMATRIX world, fromClip;
};

TEST_F(FrustumClippingTest, InsideTrianglesKeepTheirIndicesCrossingOnesAreCutAndOutsideOnesGo)
{
    FrustumClipping clipping(camera.get());
    const std::vector<ClipVertex> source = {At(-0.5f, -0.5f, 0), At(0.5f, -0.5f, 0), At(0, 0.5f, 0), // inside
            At(0, 0, 0), At(3, 0, 1), At(0, 0.5f, 0),                                                  // across x = 1
            At(2, 2, 0), At(3, 2, 0), At(2, 3, 0)};                                                    // outside
    ASSERT_TRUE(Create(clipping, source, {0, 1, 2, 3, 4, 5, 6, 7, 8}));
    // 9 * 1.5 = 13.5, rounded down to 13 elements.
    EXPECT_EQ(13u, clipping.GetVertexBuffer()->GetElementCount()) << "room for 1.5 times the source";
    EXPECT_EQ(13u, clipping.GetIndexBuffer()->GetElementCount());

    // The inside triangle gives 3 indices. Cutting the second at x = 1 leaves four corners, two
    // old and two new, which a fan covers with two triangles, 6 more indices. The third triangle
    // adds none.
    ASSERT_EQ(9u, clipping.Update(world)) << "the copy and a fan of two";
    EXPECT_EQ(11u, clipping.GetVertexCount()) << "two new points on the border";
    const uint16_t* indices = static_cast<const uint16_t*>(clipping.GetIndexBuffer()->Lock(false));
    const ClipVertex* vertices = static_cast<const ClipVertex*>(clipping.GetVertexBuffer()->Lock(false));
    EXPECT_EQ((std::vector<uint16_t> {0, 1, 2}), std::vector<uint16_t>(indices, indices + 3));
    EXPECT_EQ(0, std::memcmp(vertices, source.data(), source.size() * sizeof(ClipVertex))) << "the source comes first";
    bool borderPoint = false;
    // Indices 3 to 8 are the fan. They may name source points 3 and 5 or the new points 9 and 10,
    // but not point 4, which lies at x = 3.
    for (int i = 3; i < 9; ++i) {
        ASSERT_LT(indices[i], 11u);
        ASSERT_NE(indices[i], 4u) << "the point outside is cut away";
        const V device = ToDevice(vertices[indices[i]]);
        EXPECT_LE(device.x, 1.0f + 1e-4f);
        // Both new points lie on the border, and y tells them apart. The edge from point 3 to 4
        // runs along y = 0; the edge from 4 to 5 meets the border at y = 1/3.
        if (indices[i] >= 9 && std::fabs(device.y) < 1e-4f) {
            borderPoint = true;
            EXPECT_NEAR(1.0f, device.x, 1e-4f);
            // u runs from 0 at x = 0 to 1 at x = 3, so at x = 1 it is 1/3. The points share one
            // depth, so the share is the same in mesh space as on screen.
            EXPECT_NEAR(1.0f / 3, vertices[indices[i]].u, 1e-4f) << "a third of the way to the outside point";
        }
    }
    EXPECT_TRUE(borderPoint);

    D3DXMATRIX away;
    D3DXMatrixTranslation(&away, 1000, 0, 0);
    EXPECT_EQ(0u, clipping.Update(away)) << "the whole mesh out of view";
}

TEST_F(FrustumClippingTest, PiecesBeyondTheRoomAndMissingSourcesGiveNothing)
{
    FrustumClipping tight(camera.get());
    // One triangle: room for 4 vertices, but the cut needs 5.
    ASSERT_TRUE(Create(tight, {At(0, 0, 0), At(3, 0, 1), At(0, 0.5f, 0)}, {0, 1, 2}));
    // Room is 3 * 1.5 = 4.5, rounded down to 4, while the cut needs the 3 source points and 2 new
    // ones. The piece is dropped whole, so the vertex count stays at the 3 copied from the source.
    EXPECT_EQ(0u, tight.Update(world));
    EXPECT_EQ(3u, tight.GetVertexCount());

    FrustumClipping empty(camera.get());
    // A failed Create leaves the clipper usable: Update gives no indices and the vertex buffer is
    // null.
    EXPECT_FALSE(empty.Create(nullptr, nullptr));
    EXPECT_EQ(0u, empty.Update(world));
    EXPECT_EQ(nullptr, empty.GetVertexBuffer());

    // Create does not need the camera, so it succeeds here; without one, Update has no view to
    // clip against and gives nothing, even for a triangle.
    FrustumClipping noCamera(nullptr);
    ASSERT_TRUE(Create(noCamera, {At(0, 0, 0), At(0.5f, 0, 0), At(0, 0.5f, 0)}, {0, 1, 2}));
    EXPECT_EQ(0u, noCamera.Update(world));
}

} // namespace
