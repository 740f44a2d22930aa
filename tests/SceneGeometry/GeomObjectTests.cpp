// Geometry objects built from file records: meshes per record, bounds from
// the vertices, clones that leave lights and cameras alone, render-queue
// parts and their sort keys, the mesh-frame animation and the screen extent
// under a camera.
#include "Scene/GeomObject.h"

#include <gtest/gtest.h>

#include <FakeDevice.h>
#include <LogCapture.h>

#include <cfloat>
#include <memory>

#include "MeshRecords.h"
#include "Graphics/ResourceManager.h"
#include "Scene/Material/Material.h"
#include "Scene/Camera.h"
#include "Scene/Mesh.h"
#include "Scene/QueryRenderTimeEntity.h"

using namespace MeshRecords;
using TestSupport::LogCapture;

TEST(GeomObjectTest, EveryMeshOfTheFirstFrameBecomesAMeshThatKnowsItsOwner)
{
    // The outer list of the record holds mesh frames and the inner one the meshes of a frame, so
    // this is one frame with two meshes. Each mesh also gets one render-queue part.
    std::unique_ptr<GeomObject> object
            = MakeObject(ObjectRecord("Rock", Translation(0, 0, 0), {{Quad(0, 0, 1, 1), Quad(2, 2, 3, 3)}}));
    ASSERT_EQ(2u, object->GetMeshCount());
    EXPECT_EQ(2u, object->GetPartCount());
    for (unsigned i = 0; i < 2; ++i) {
        EXPECT_EQ(object.get(), object->GetMesh(i)->GetOwner());
        EXPECT_EQ(i, object->GetMesh(i)->GetMeshIndex());
    }
    EXPECT_EQ(0u, object->GetKeyFrameCount()) << "one mesh frame is no animation";
}

TEST(GeomObjectTest, WorldBoundsComeFromTheVerticesUnderTheWorldMatrix)
{
    std::unique_ptr<GeomObject> parent
            = MakeObject(ObjectRecord("Rock", Translation(10, 20, 30), {{Quad(-1, -2, 1, 2, 0.5f)}}));
    std::unique_ptr<GeomObject> child
            = MakeObject(ObjectRecord("Moss", Translation(0, 0, 0), {{Quad(5, 5, 6, 6, 9.0f)}}));
    // The child's own matrix is the identity, so it takes the parent's translation.
    // UpdateHierarchy has to run before the bounds are read, as it carries the parent's matrix
    // down to the child.
    parent->AddChild(child.get());
    parent->UpdateHierarchy();

    D3DXVECTOR3 lo, hi;
    parent->GetWorldBoundsMin(&lo, false);
    parent->GetWorldBoundsMax(&hi, false);
    // The quad's corner (-1, -2, 0.5) moved by (10, 20, 30).
    EXPECT_EQ(D3DXVECTOR3(9, 18, 30.5f), lo);
    EXPECT_EQ(D3DXVECTOR3(11, 22, 30.5f), hi);
    parent->GetWorldBoundsMax(&hi, true);
    // The child's corner (6, 6, 9) moved by the parent's (10, 20, 30), which lies beyond the
    // parent's own maximum on each axis.
    EXPECT_EQ(D3DXVECTOR3(16, 26, 39), hi) << "the child's box counts with recursion";
    parent->GetLocalBoundsMin(&lo);
    EXPECT_EQ(D3DXVECTOR3(-1, -2, 0.5f), lo);

    GeomObject empty("Nothing");
    empty.GetWorldBoundsMin(&lo, true);
    // With no vertices the minimum keeps the starting value of the search, so a caller must not
    // take it for a position.
    EXPECT_EQ(D3DXVECTOR3(FLT_MAX, FLT_MAX, FLT_MAX), lo);
    // Parent and child are each held by a unique_ptr, so the link is undone before either is
    // destroyed.
    parent->RemoveChild(child.get());
}

TEST(GeomObjectTest, ARecursiveCloneCopiesGeometryChildrenAndLeavesLightsAndCamerasOut)
{
    std::unique_ptr<GeomObject> root(new GeomObject("SceneRoot"));
    std::unique_ptr<GeomObject> tree = MakeObject(ObjectRecord("Tree", Translation(1, 0, 0), {{Quad(0, 0, 1, 1)}}));
    std::unique_ptr<GeomObject> branch = MakeObject(ObjectRecord("Branch", Translation(0, 1, 0), {{Quad(0, 0, 1, 1)}}));
    std::unique_ptr<Camera> camera(new Camera("TreeCam"));
    root->AddChild(tree.get());
    tree->AddChild(branch.get());
    tree->AddChild(camera.get());

    // The suffix is added to the name of each cloned object, children included, and the clone is
    // hung under the parent of its source.
    GeomObject* clone = tree->Clone("_copy", nullptr, nullptr, false, true, true, true);
    std::unique_ptr<GeomObject> owned(clone);
    ASSERT_NE(nullptr, clone);
    EXPECT_EQ("Tree_copy", clone->GetName());
    EXPECT_EQ(root.get(), clone->GetParent());
    ASSERT_EQ(1u, clone->GetChildren().size()) << "the camera is not cloned as a geometry object";
    // The cloned child is a separate heap object, so the test takes ownership of it as well as of
    // the clone.
    std::unique_ptr<Object> branchCopy(clone->GetChildren()[0]);
    EXPECT_EQ("Branch_copy", branchCopy->GetName());
    EXPECT_EQ(Object::GeomObjectType, branchCopy->GetType());
    EXPECT_EQ(clone, clone->GetMesh(0)->GetOwner());
    EXPECT_NE(tree->GetMesh(0)->GetVertexRange(), clone->GetMesh(0)->GetVertexRange()) << "deep copy";

    // The links are undone from both copies before the owners go out of scope, so no object is
    // destroyed while another still lists it as a child.
    clone->RemoveChild(branchCopy.get());
    root->RemoveChild(clone);
    tree->RemoveChild(camera.get());
    tree->RemoveChild(branch.get());
    root->RemoveChild(tree.get());
}

TEST(GeomObjectTest, ARenderTimeQueryIsAttachedOnceAndNotCopied)
{
    std::unique_ptr<GeomObject> tree = MakeObject(ObjectRecord("Tree", Translation(1, 0, 0), {{Quad(0, 0, 1, 1)}}));
    EXPECT_EQ(nullptr, tree->GetRenderTimeQuery());
    // The count covers entities from the whole process, other tests included, so the checks
    // compare with this starting value and not with a fixed number.
    const unsigned before = CQueryRenderTimeEntity::GetCount();
    tree->AttachRenderTimeQuery();
    CQueryRenderTimeEntity* query = tree->GetRenderTimeQuery();
    ASSERT_NE(nullptr, query);
    tree->AttachRenderTimeQuery();
    EXPECT_EQ(query, tree->GetRenderTimeQuery()) << "an attached query stays";
    EXPECT_EQ(before + 1, CQueryRenderTimeEntity::GetCount());

    // The copy starts without a query; sharing the pointer would have two objects timing into one
    // entity.
    GeomObject copy(*tree, "TreeCopy", false);
    EXPECT_EQ(nullptr, copy.GetRenderTimeQuery());
    tree->DetachRenderTimeQuery();
    EXPECT_EQ(nullptr, tree->GetRenderTimeQuery());
    // Detaching clears the object's pointer but does not take the entity out of the list, so the
    // count stays one higher than at the start.
    EXPECT_EQ(before + 1, CQueryRenderTimeEntity::GetCount()) << "the list keeps the entity";
}

TEST(GeomObjectTest, RecursiveVisibilityStopsAtNonGeometryChildren)
{
    std::unique_ptr<GeomObject> tree = MakeObject(ObjectRecord("Tree", Translation(0, 0, 0), {{Quad(0, 0, 1, 1)}}));
    std::unique_ptr<Camera> camera(new Camera("Cam"));
    std::unique_ptr<GeomObject> underCamera(new GeomObject("UnderCam"));
    std::unique_ptr<GeomObject> branch(new GeomObject("Branch"));
    tree->AddChild(camera.get());
    camera->AddChild(underCamera.get());
    tree->AddChild(branch.get());
    // The recursion goes on through geometry children. The camera ends its branch, so UnderCam
    // keeps its visible state although it lies below the hidden tree.
    tree->SetVisible(false, true);
    EXPECT_FALSE(tree->IsVisible());
    EXPECT_FALSE(branch->IsVisible());
    EXPECT_TRUE(underCamera->IsVisible());
    camera->RemoveChild(underCamera.get());
    tree->RemoveChild(camera.get());
    tree->RemoveChild(branch.get());
}

TEST(GeomObjectTest, PartsSortOpaqueMeshesByBufferGroupAndTransparentOnesAfterThem)
{
    std::unique_ptr<GeomObject> object
            = MakeObject(ObjectRecord("Rock", Translation(0, 0, 0), {{Quad(0, 0, 1, 1), Quad(0, 0, 1, 1)}}));
    GeomObjectPart* first = object->GetGeomPart(0);
    GeomObjectPart* second = object->GetGeomPart(1);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, object->GetPart(0)) << "parts are made once";
    // Before GetSortKey has run, the current key is the base value for opaque parts. The computed
    // key then has to lie from OpaqueSortKey up to, but not including, TransparentSortKey, or
    // opaque parts would mix with transparent ones.
    EXPECT_EQ(GeomObject::OpaqueSortKey, first->GetCurrentSortKey());
    const int32_t key = first->GetSortKey();
    EXPECT_GE(key, GeomObject::OpaqueSortKey);
    EXPECT_LT(key, GeomObject::TransparentSortKey);
    // Called for the distance compared next, so the returned key is dropped.
    second->GetSortKey();
    // Both meshes have the same vertices, so the step of 0.0001 is what keeps their order fixed.
    // The tolerance of 1e-6 is small enough to notice if the step is lost.
    EXPECT_NEAR(first->GetDistance() + 0.0001f, second->GetDistance(), 1e-6f) << "the second mesh sorts just after";

    second->SetTransparent(true);
    // Built directly, not taken from the object's own parts, so it carries no key or distance from
    // the checks above.
    GeomObjectPart fresh(object.get(), 1);
    fresh.SetTransparent(true);
    fresh.SetSortKey(GeomObject::TransparentSortKey);
    EXPECT_EQ(GeomObject::TransparentSortKey, fresh.GetSortKey());
    EXPECT_LE(fresh.GetDistance(), 0.0f) << "transparent parts sort far first";
    EXPECT_EQ(nullptr, object->GetPart(2)) << "no part past the meshes";
}

TEST(GeomObjectTest, CurrentMeshFrameFollowsTheWindowLoopsAndReset)
{
    // The input is timerTime, the raw clock; time, index and blend are what it should turn into
    // once the window and the loop count are applied.
    struct Case {
        const char* name;
        int32_t loops;
        bool resetAtEnd;
        float timerTime;
        float time;
        int32_t index;
        float blend;
        bool playingAfter;
    };
    // The keys are 0, 1 and 2 and the window is 0 to 2. Looping, 2.5 wraps to 0.5: half way from
    // key 0 to key 1. In a single pass 2.5 is held at 2.0, given as index 1 with blend 1.0 and not
    // as index 2, so a next key always exists to blend toward. With a reset it goes back to 0.
    const Case cases[] = {
            {"looping for ever", -1, false, 2.5f, 0.5f, 0, 0.5f, true},
            {"one pass, rests at the end", 1, false, 2.5f, 2.0f, 1, 1.0f, false},
            {"one pass, rests at the start", 1, true, 2.5f, 0.0f, 0, 0.0f, false},
            {"inside the second key interval", 1, false, 1.5f, 1.5f, 1, 0.5f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeshFrameAnimation animation;
        for (float t : {0.0f, 1.0f, 2.0f}) animation.AddKeyTime(t);
        // Speed 0 holds the clock where the test puts it.
        animation.Start(0.0f, 2.0f, 0.0f, 0.0f, c.loops, c.resetAtEnd);
        ASSERT_TRUE(animation.IsPlaying());
        animation.GetTimer().SetTime(c.timerTime);
        // Starting values that no case expects, so an output left unwritten fails the checks.
        int32_t index = -1;
        float blend = -1.0f, time = -1.0f;
        animation.GetCurrentFrame(&index, &blend, &time);
        EXPECT_FLOAT_EQ(c.time, time);
        EXPECT_EQ(c.index, index);
        EXPECT_FLOAT_EQ(c.blend, blend);
        // The clock was set past the end only after the animation had started, so the single
        // passes that overran have to report here that they have stopped.
        EXPECT_EQ(c.playingAfter, animation.IsPlaying());
    }
}

TEST(GeomObjectTest, MeshAnimationMorphsBetweenFramesAndFiresEvents)
{
    // Two frames of one quad that differ in z alone, 0 and 2, so the morphed z shows the blend
    // directly.
    std::unique_ptr<GeomObject> object = MakeObject(
            ObjectRecord("Flag", Translation(0, 0, 0), {{Quad(0, 0, 1, 1, 0.0f)}, {Quad(0, 0, 1, 1, 2.0f)}}));
    ASSERT_EQ(2u, object->GetKeyFrameCount());
    // Frame times are integers where 1000 stands for 1.0 on the animation's timer: the window
    // below is given as 0 to 1000 and the clock is set to 0.75.
    EXPECT_EQ(1000, object->GetLastKeyFrameTime());
    object->StartMeshAnimation(0, 0, 0, 1.0f, -1, false);
    EXPECT_FALSE(object->IsMeshAnimationPlaying()) << "an empty window starts nothing";

    int fired = 0;
    // The callback adds the value it was registered with, so 7 means the event fired once and 14
    // would mean twice.
    object->AddAnimationEvent(
            0.5f, [&fired](int32_t value, GeomObject*, float) { fired += value; }, 7);
    object->StartMeshAnimation(0, 1000, 0, 0.0f, -1, false);
    ASSERT_TRUE(object->IsMeshAnimationPlaying());
    // The morph rewrites the vertices as the animation advances, so starting it has to leave the
    // mesh with a dynamic vertex buffer.
    EXPECT_NE(0u, object->GetMesh(0)->GetVertexBufferUsage() & D3DUSAGE_DYNAMIC);
    object->GetMeshAnimation().GetTimer().SetTime(0.75f);
    // The step from 0 to 0.75 passes the event at 0.5. It also blends z to 0 + 0.75 * (2 - 0) =
    // 1.5, which is the third float of the first vertex.
    object->UpdateAnimation();
    EXPECT_EQ(7, fired);
    const float* vertex = static_cast<const float*>(object->GetMesh(0)->GetVertexRange()->Lock(false));
    EXPECT_FLOAT_EQ(1.5f, vertex[2]);
    // With speed 0 the clock still stands at 0.75, so this second step covers no time and the
    // event must not fire again.
    object->UpdateAnimation();
    EXPECT_EQ(7, fired) << "a step that does not pass the event's time fires nothing";
}

TEST(GeomObjectTest, AFrameWithFewerMeshesIsLoggedAndSkippedByTheMorph)
{
    LogCapture log;
    std::unique_ptr<GeomObject> object = MakeObject(ObjectRecord(
            "Flag", Translation(0, 0, 0), {{Quad(0, 0, 1, 1), Quad(0, 0, 1, 1)}, {Quad(0, 0, 1, 1, 2.0f)}}));
    EXPECT_TRUE(log.Contains("Object Flag: mesh frame 1 holds 1 meshes, the first holds 2"));
    // The animation still runs although its second frame is one mesh short. The first mesh has a
    // partner to blend with; the second must be passed over and keep its z of 0, with no read
    // beyond the frame's meshes.
    object->StartMeshAnimation(0, 1000, 0, 0.0f, -1, false);
    object->GetMeshAnimation().GetTimer().SetTime(0.5f);
    object->UpdateAnimation();
    const float* second = static_cast<const float*>(object->GetMesh(1)->GetVertexRange()->Lock(false));
    EXPECT_EQ(0.0f, second[2]) << "the second mesh has no frame to morph toward";
}

TEST(GeomObjectGlowTest, AnOccluderDrawKeepsTheMeshsOwnMaterialAndTransparency)
{
    std::unique_ptr<GeomObject> object
            = MakeObject(ObjectRecord("Fern", Translation(0, 0, 0), {{Quad(0, 0, 1, 1, 0, "Fern")}}));
    Mesh* mesh = object->GetMesh(0);
    Material* own = mesh->GetMaterial();
    // Set to a value that the draw could overwrite, so the check after it shows that the flag was
    // kept or put back.
    mesh->SetTransparent(true);
    GlowGeometry* glow = object.get();
    EXPECT_EQ(1u, glow->GetMeshCount());
    std::unique_ptr<Material> plain(CreateDefaultMaterial()), alpha(CreateDefaultMaterial());
    glow->RenderOccluderMesh(nullptr, 0, plain.get(), alpha.get());
    EXPECT_EQ(own, mesh->GetMaterial());
    EXPECT_TRUE(mesh->IsTransparent());
    glow->RenderOccluderMesh(nullptr, 5, plain.get(), alpha.get()); // no such mesh: nothing happens
}

// The camera stands at z = 50 looking down the z axis (90 degrees high, 4:3, near plane 10 units ahead) onto the fake
// device's 640 x 480 viewport; each box spans two quads. Only what lies ahead of the near plane and inside the side
// planes widens the rectangle; side crossings are held at the viewport's edge.
TEST(GeomObjectTest, TheScreenExtentCoversWhatTheViewPlanesLetThrough)
{
    Camera camera("Eye");
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    camera.SetLocalMatrix(Translation(0, 0, 50));
    camera.UpdateWorldMatrix(identity);
    // The camera is not activated in this test, so its view matrix is brought up to date by hand
    // after the move.
    camera.UpdateViewMatrix();

    // With 90 degrees over 480 pixels, a point x units off the axis and d ahead lands 240 * x / d
    // pixels from the centre (320, 240). For the first box the nearest face is 50 ahead: 240 * 10
    // / 50 = 48 gives 272 to 368, and 240 * 5 / 50 = 24 gives 216 to 264. When nothing gets
    // through, the minimum stays FLT_MAX and the maximum FLT_MIN, so minimum above maximum means
    // an empty extent.
    const struct {
        const char* name;
        D3DXVECTOR3 lo, hi;
        float minX, minY, maxX, maxY;
    } cases[] = {
            {"wholly inside", {-10, -5, -10}, {10, 5, 0}, 272, 216, 368, 264},
            // The corners nearer than the near plane are left out; so are the side crossings there.
            {"across the near plane", {-10, -5, 30}, {10, 5, 45}, 200, 180, 440, 300},
            {"across the right plane", {20, -5, -10}, {100, 5, 0}, 400, 216, 640, 264},
            {"across both side planes", {-100, -5, -10}, {100, 5, 0}, 0, 216, 640, 264},
            // Its edges meet the side planes behind the camera, which is no point in view.
            {"wholly behind the camera", {-30, -20, 60}, {30, 20, 70}, FLT_MAX, FLT_MAX, FLT_MIN, FLT_MIN},
            {"wholly beside the view", {90, -5, -10}, {100, 5, 0}, FLT_MAX, FLT_MAX, FLT_MIN, FLT_MIN},
            // Its edges cross the top and bottom planes out to the right, beyond the view.
            {"beside the view and taller than it", {90, -100, -10}, {100, 100, 0}, 640, 0, 640, 480},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The two quads are the box's faces at lo.z and hi.z; together their vertices give the
        // full bounds.
        std::unique_ptr<GeomObject> box = MakeObject(ObjectRecord("Box", Translation(0, 0, 0),
                {{Quad(c.lo.x, c.lo.y, c.hi.x, c.hi.y, c.lo.z), Quad(c.lo.x, c.lo.y, c.hi.x, c.hi.y, c.hi.z)}}));
        FakeDevice device;
        CResourceManager::Instance()->SetDevice(&device);
        // Set to 0 so that the FLT_MAX and FLT_MIN results have to come from the call itself.
        float minX = 0, minY = 0, maxX = 0, maxY = 0;
        box->GetScreenExtent(&camera, &minX, &minY, &maxX, &maxY);
        // The device is local to this pass of the loop, so the manager has to let go of it before
        // it is destroyed.
        CResourceManager::Instance()->SetDevice(nullptr);
        EXPECT_NEAR(c.minX, minX, 0.01f);
        EXPECT_NEAR(c.minY, minY, 0.01f);
        EXPECT_NEAR(c.maxX, maxX, 0.01f);
        EXPECT_NEAR(c.maxY, maxY, 0.01f);
    }
}
