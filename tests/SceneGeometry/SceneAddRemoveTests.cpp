// Adding and removing scene objects: the names that make billboards and
// occluders, the same object added twice, removing what the scene doesn't
// hold, clones of static, octree-culled objects, and the update without the
// render queue.
#include "Scene/Scene.h"

#include <gtest/gtest.h>

#include <LogCapture.h>

#include <algorithm>
#include <memory>

#include "MeshRecords.h"
#include "Scene/Camera.h"
#include "Scene/GeomObject.h"
#include "Scene/OccluderManager.h"

using namespace MeshRecords;
using TestSupport::LogCapture;

namespace {

// Each test gets a Scene of its own, so names, queue entries and occluders don't carry over from
// one test to the next. What is still in the scene at the end is left to the scene's destructor;
// what a test takes out again, it deletes itself.
class SceneAddRemoveTest : public ::testing::Test {
protected:
    SceneAddRemoveTest() : scene(nullptr) { }

    static D3DXMATRIX Unmoved()
    {
        D3DXMATRIX m;
        D3DXMatrixIdentity(&m);
        return m;
    }

    GeomObject* Make(const std::string& name, bool withMesh)
    {
        std::vector<std::vector<ScenePack::Mesh>> frames;
        // Without a mesh the list of frames stays empty, so the object has no part to queue. With
        // one, it has a single frame holding a single quad.
        if (withMesh) frames.push_back({Quad(0, 0, 1, 1)});
        return new GeomObject(ObjectRecord(name, Unmoved(), frames), &scene);
    }
    bool Queued(GeomObject* object) const
    {
        const std::vector<RenderQueueObjectPart*>& queue = scene.GetRenderQueue();
        // The count is tested first, since an object without a mesh has no part 0 to ask for.
        // Looking for the first part is enough, because Make gives an object one mesh at most.
        return object->GetPartCount() > 0 && std::find(queue.begin(), queue.end(), object->GetPart(0)) != queue.end();
    }
    bool IsOccluder(GeomObject* object) const
    {
        // Occluders are matched by pointer and not by name, so a removed object can be told from a
        // newer one that has taken its name.
        for (const OccluderRecord& record : scene.GetOccluderManager()->GetOccluders())
            if (record.object == object) return true;
        return false;
    }

    Scene scene;
};

// The billboard prefixes count only at the start of a name, while "Occluder" counts anywhere in it
// but with its capital letter, and only for an object that has a mesh.
TEST_F(SceneAddRemoveTest, NamesMakeBillboardsAndOccluders)
{
    enum Kind { None, Axial, Full, CameraUp };
    struct Case {
        const char* name;
        bool withMesh;
        Kind billboard;
        bool occluder;
    };
    const Case cases[] = {
            {"bb_Fern", true, Axial, false},
            {"bb2_Fern", true, Full, false},
            {"bb3_Fern", true, CameraUp, false}, // made so by the object itself, left alone
            {"Fern_bb_", true, None, false},
            {"WallOccluderNorth", true, None, true},
            {"Occluder", true, None, true},
            {"Walloccluder", true, None, false},
            {"DummyOccluder", false, None, false},
    };
    // The objects of all cases gather in one scene, so every name in the table must differ: a
    // second object with a taken name would be refused.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GeomObject* object = Make(c.name, c.withMesh);
        scene.AddObject(object);
        EXPECT_EQ(object, scene.GetGeomObject(c.name));
        EXPECT_EQ(scene.GetRoot(), object->GetParent());
        EXPECT_EQ(c.billboard != None, object->IsBillboard());
        if (c.billboard != None) {
            // Camera-up billboards count as axial too, so "bb3_Fern" must answer yes to both
            // questions, "bb_Fern" only to the first and "bb2_Fern" to neither.
            EXPECT_EQ(c.billboard == Axial || c.billboard == CameraUp, object->IsAxialBillboard());
            EXPECT_EQ(c.billboard == CameraUp, object->IsCameraUpBillboard());
        }
        EXPECT_EQ(c.occluder, IsOccluder(object));
        EXPECT_EQ(!c.occluder, object->IsVisible());
        EXPECT_EQ(c.withMesh, Queued(object)) << "occluders are queued too; they just don't draw";
    }
}

TEST_F(SceneAddRemoveTest, TheSameObjectAddedTwiceIsKeptOnce)
{
    GeomObject* rock = Make("Rock", true);
    scene.AddObject(rock);
    // The capture starts after the first add, so whatever that one logged can't affect the checks
    // below.
    const LogCapture log;
    scene.AddObject(rock);
    EXPECT_EQ(rock, scene.GetGeomObject("Rock"));
    EXPECT_EQ(1u, scene.GetRenderQueue().size());
    EXPECT_FALSE(log.Contains("already exists")) << log.Messages();
    // The scene's destructor deletes it once (a second delete would crash the program).

    GeomObject* other = Make("Rock", true);
    // This is another object with a taken name, unlike the second add of rock itself: it is
    // reported as an error and the first holder keeps the name.
    scene.AddObject(other);
    EXPECT_TRUE(log.Contains("ERROR: object \"Rock\" already exists in the scene!"));
    EXPECT_EQ(rock, scene.GetGeomObject("Rock"));
}

TEST_F(SceneAddRemoveTest, RemovingAnObjectTheSceneDoesntHoldChangesNothing)
{
    GeomObject* wall = Make("WallOccluder", true);
    scene.AddObject(wall);
    // Taken out by name earlier, the occluder is kept by its caller.
    scene.RemoveObject(wall);
    EXPECT_EQ(nullptr, scene.GetGeomObject("WallOccluder"));
    EXPECT_FALSE(Queued(wall));

    // A stranger of the same name: the scene doesn't hold it, so nothing moves.
    GeomObject* kept = Make("WallOccluder", true);
    // The name is free again after the removal, so kept can take it. From here on wall is the
    // outsider that shares a name with an object the scene holds.
    scene.AddObject(kept);
    std::unique_ptr<GeomObject> stranger(Make("Stranger", true));
    // Both sizes are read with kept in place and before the two removals, so any entry wrongly
    // dropped shows as a smaller count.
    const size_t queued = scene.GetRenderQueue().size();
    const size_t occluders = scene.GetOccluderManager()->GetOccluders().size();
    scene.RemoveObject(stranger.get());
    // A removal that went by name alone would take kept out here, because wall has the same name.
    scene.RemoveObject(wall);
    EXPECT_EQ(kept, scene.GetGeomObject("WallOccluder"));
    EXPECT_EQ(queued, scene.GetRenderQueue().size());
    EXPECT_EQ(occluders, scene.GetOccluderManager()->GetOccluders().size());
    EXPECT_TRUE(IsOccluder(kept));

    // The removed wall still has a parent, so it is unhooked before the test deletes it.
    wall->GetParent()->RemoveChild(wall);
    delete wall;
}

TEST_F(SceneAddRemoveTest, ClonesOfStaticCulledObjectsMoveAndDraw)
{
    GeomObject* tree = Make("Tree", true);
    scene.AddObject(tree);
    tree->SetStatic(true);
    tree->SetOctreeCulled(true);
    // The clone is made after both flags are set on tree. It must start with them cleared, while
    // the checks on tree show that cloning leaves the source as it was.
    std::unique_ptr<GeomObject> clone(new GeomObject(*tree, "Tree_1", false));
    EXPECT_FALSE(clone->IsStatic()) << "a static object is never updated";
    EXPECT_FALSE(clone->IsOctreeCulled()) << "the clone is in no octree to be found visible again";
    EXPECT_TRUE(tree->IsStatic());
    EXPECT_TRUE(tree->IsOctreeCulled());
    // The unique_ptr owns the clone, so the clone leaves any parent it was given before it is
    // deleted at the end of the scope.
    if (clone->GetParent()) clone->GetParent()->RemoveChild(clone.get());
}

TEST_F(SceneAddRemoveTest, UpdatingWithoutTheQueueStillGivesTheOccludersTheCamera)
{
    scene.AddObject(Make("WallOccluder", true));
    Camera* camera = new Camera("Viewer");
    scene.AddObject(camera);
    scene.SetActiveCamera(camera);
    // The camera has to be the active one before this call, because the occluder manager is
    // expected to hold it right afterwards.
    scene.UpdateWithoutQueue();
    EXPECT_EQ(camera, scene.GetOccluderManager()->GetCamera());
}

} // namespace

TEST_F(SceneAddRemoveTest, OpaquePartsSortByTheScenesOwnPoolNumbersAndAFreedPoolsNumberIsNotReused)
{
    // Meshes of one vertex format share a pool; each new format opens another.
    auto makeOfFormat = [this](const std::string& name, uint32_t fvf) {
        ScenePack::GeomObject record = ObjectRecord(name, Unmoved(), {});
        const UINT stride = D3DXGetFVFVertexSize(fvf);
        // Three zeroed vertices and one triangle are enough, since only the vertex format matters
        // here. For D3DFVF_XYZ the stride is 12 bytes, so the vertex data is 36 bytes long.
        FillMesh(record.add_meshframe()->add_mesh(), "", fvf, 3, std::string(3 * stride, '\0'), {0, 1, 2});
        return new GeomObject(record, &scene);
    };
    // Taking the opaque base off the sort key leaves the number of the pool that the part's mesh
    // lives in.
    auto keyOf = [](GeomObject* object) { return object->GetGeomPart(0)->GetSortKey() - GeomObject::OpaqueSortKey; };

    GeomObject* rock = Make("Rock", true);
    GeomObject* stone = Make("Stone", true);
    GeomObject* beam = makeOfFormat("Beam", D3DFVF_XYZ);
    for (GeomObject* object : {rock, stone, beam}) scene.AddObject(object);
    EXPECT_EQ(0, keyOf(rock)) << "a scene numbers from 0, whatever other scenes did";
    EXPECT_EQ(0, keyOf(stone));
    EXPECT_EQ(1, keyOf(beam));
    // Rock and stone share the quad's format and so pool 0, and beam opened pool 1: three objects,
    // two pools.
    EXPECT_EQ(2u, scene.GetBufferGroups().GetCount());

    {
        // The first scene is still alive with its two pools, so a numbering shared between scenes
        // would give pebble something other than 0.
        Scene other(nullptr);
        GeomObject* pebble = makeOfFormat("Pebble", D3DFVF_XYZ | D3DFVF_NORMAL);
        other.AddObject(pebble);
        EXPECT_EQ(0, pebble->GetGeomPart(0)->GetSortKey() - GeomObject::OpaqueSortKey);
    }

    // The beam's pool goes with its only mesh; the next pool gets a number of its own, and the table forgets the
    // freed one.
    scene.RemoveObject(beam);
    delete beam;
    GeomObject* post = makeOfFormat("Post", D3DFVF_XYZ | D3DFVF_TEX1);
    scene.AddObject(post);
    // Numbers 0 and 1 have been given out, so post gets 2 although 1 is free again. The count
    // stays at 2: the quads' pool and the one post opened.
    EXPECT_EQ(2, keyOf(post));
    EXPECT_EQ(2u, scene.GetBufferGroups().GetCount());
}
