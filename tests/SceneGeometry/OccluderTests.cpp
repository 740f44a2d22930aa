// Occluders: the occlusion volume behind a rectangle as the camera sees it,
// from either side, no volume for a rectangle out of view, and no record
// left for an occluder that leaves.
#include "Scene/OccluderManager.h"

#include <gtest/gtest.h>

#include <memory>

#include "MeshRecords.h"
#include "Scene/Camera.h"
#include "Scene/GeomObject.h"
#include "Scene/Scene.h"

using namespace MeshRecords;

namespace {

// The planes of a volume face outward: a positive value on any one of them puts the point outside.
// A point exactly on a plane counts as inside.
bool Inside(const OccluderRecord& volume, const D3DXVECTOR3& p)
{
    for (const D3DXPLANE& plane : volume.planes)
        if (plane.a * p.x + plane.b * p.y + plane.c * p.z + plane.d > 0.0f) return false;
    return true;
}

class OccluderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A 10 x 10 rectangle, 10 units up, flat in its own z.
        occluder.reset(
                new GeomObject(ObjectRecord("WallOccluder", Translation(0, 0, 10), {{Quad(-5, -5, 5, 5)}}), nullptr));
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        // The rectangle reaches its height of 10 only through the world matrix, so this comes
        // before any test hands the object to a manager.
        occluder->UpdateWorldMatrix(identity);
        camera.reset(new Camera("Eye"));
    }

    // The camera at the height, looking down (or up when below the rectangle).
    void Look(float height)
    {
        D3DXMATRIX world;
        // An unturned camera looks down its negative z axis, so above the rectangle a plain move
        // is enough.
        if (height > 10.0f) {
            D3DXMatrixTranslation(&world, 0, 0, height);
        } else {
            D3DXMATRIX turn, move;
            D3DXMatrixRotationX(&turn, D3DX_PI);
            D3DXMatrixTranslation(&move, 0, 0, height);
            // The turn comes first and the move second. In the other order the half turn would
            // also swing the position, taking a height of -30 to 30.
            world = turn * move;
        }
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        camera->SetLocalMatrix(world);
        // The world matrix is refreshed from the new local one before the camera is activated.
        camera->UpdateWorldMatrix(identity);
        camera->Activate(0);
    }

    std::unique_ptr<GeomObject> occluder;
    std::unique_ptr<Camera> camera;
    COccluderManager manager;
};

} // namespace

TEST_F(OccluderTest, TheVolumeLiesBehindTheRectangleSeenFromEitherSide)
{
    manager.AddOccluder(occluder.get());
    ASSERT_EQ(1u, manager.GetOccluders().size());
    struct Case {
        const char* name;
        float eye;
        D3DXVECTOR3 behind, between, beside;
    };
    // Both eyes are 40 units from the rectangle and the points behind it are 50 away. Its half
    // width of 5 therefore spreads to 5 * 50 / 40 = 6.25 there, which leaves 20 well to the side.
    const Case cases[] = {
            {"from above", 50.0f, {0, 0, 0}, {0, 0, 20}, {20, 0, 0}},
            {"from below", -30.0f, {0, 0, 20}, {0, 0, 0}, {0, 20, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Look(c.eye);
        manager.Update(camera.get());
        // Both cases share one manager, so a count of one on the second pass shows that Update
        // replaces the volumes and does not add to them.
        ASSERT_EQ(1u, manager.GetVolumes().size());
        const OccluderRecord& volume = manager.GetVolumes()[0];
        EXPECT_EQ(occluder.get(), volume.object);
        EXPECT_TRUE(Inside(volume, c.behind));
        EXPECT_FALSE(Inside(volume, c.between)) << "between the eye and the rectangle";
        EXPECT_FALSE(Inside(volume, c.beside));
    }
}

TEST_F(OccluderTest, ARectangleOutOfViewGetsNoVolume)
{
    manager.AddOccluder(occluder.get());
    D3DXMATRIX identity, world;
    D3DXMatrixIdentity(&identity);
    D3DXMatrixTranslation(&world, 0, 0, 5);
    camera->SetLocalMatrix(world); // below the rectangle, looking down, away from it
    camera->UpdateWorldMatrix(identity);
    camera->Activate(0);
    manager.Update(camera.get());
    EXPECT_TRUE(manager.GetVolumes().empty());
}

TEST_F(OccluderTest, WithoutOccludersUpdateDoesNothingAndRemovalLeavesNoRecord)
{
    Look(50.0f);
    manager.Update(camera.get());
    EXPECT_FALSE(manager.IsActive());
    // With no occluders Update does not even keep the camera it was given.
    EXPECT_EQ(nullptr, manager.GetCamera());

    manager.AddOccluder(occluder.get());
    manager.Update(camera.get());
    EXPECT_TRUE(manager.IsActive());
    ASSERT_EQ(1u, manager.GetVolumes().size());
    // Removal takes the volume away at once, without waiting for an Update, and the Update that
    // follows must not bring it back.
    manager.RemoveOccluder(occluder.get());
    EXPECT_TRUE(manager.GetOccluders().empty());
    EXPECT_TRUE(manager.GetVolumes().empty());
    manager.Update(camera.get());
    EXPECT_TRUE(manager.GetVolumes().empty());

    GeomObject empty("EmptyOccluder");
    manager.AddOccluder(&empty);
    EXPECT_TRUE(manager.GetOccluders().empty()) << "an object without meshes has no rectangle";
}

TEST_F(OccluderTest, TheSceneSwitchesItsOccludersOffAndOnAgain)
{
    Scene scene(nullptr);
    // The fixture gives up its pointer so that it will not delete an object that has been handed
    // to the scene.
    GeomObject* wall = occluder.release();
    scene.AddObject(wall);
    EXPECT_FALSE(wall->IsVisible()) << "an occluder is never drawn itself";
    Look(50.0f);
    // This is the scene's own manager, not the fixture's. The test never calls AddOccluder, so
    // adding the object to the scene must have registered it.
    COccluderManager* occluders = scene.GetOccluderManager();
    occluders->Update(camera.get());
    EXPECT_TRUE(occluders->IsActive());

    scene.DisableOccluders();
    EXPECT_FALSE(occluders->IsActive());
    scene.EnableOccluders();
    EXPECT_TRUE(occluders->IsActive());
    // The test calls no Update after switching the occluders on again, yet the volume is there.
    ASSERT_EQ(1u, occluders->GetVolumes().size());
}
