// The glow's occluder pass over scene objects: a mesh draws its depth with the
// glow's plain occluder material, a skinned mesh with its own (only its effect
// blends the bones), and both get their own material back.
#include "SceneDrawingFixture.h"

#include "Scene/Glow/Glow.h"

using namespace SceneDrawing;

TEST_F(SceneDrawingTest, TheOccluderPassSwapsInTheGlowsMaterialExceptForSkinnedMeshes)
{
    Load(Woodland());
    GeomObject* stone = m_Scene->GetGeomObject("Stone");
    ASSERT_NE(nullptr, stone);
    Material* own = stone->GetMesh(0)->GetMaterial();
    for (bool skinned : {true, false}) {
        SCOPED_TRACE(skinned ? "skinned" : "unskinned");
        Glow glow;
        glow.AddOccluder(stone);
        stone->SetBoneMode(skinned);
        ASSERT_TRUE(glow.GetOccluderMaterial()->IsDirty()) << "its effect is chosen at its first draw";

        CResourceManager* cache = CResourceManager::Instance();
        device.BeginFrame(D3DCOLOR_XRGB(0, 0, 0));
        m_Scene->Update();
        cache->PushStates();
        glow.DrawObjects();
        cache->PopStates();
        device.EndFrame();

        EXPECT_EQ(skinned, glow.GetOccluderMaterial()->IsDirty()) << "drawn with the occluder material or not";
        EXPECT_EQ(own, stone->GetMesh(0)->GetMaterial());
        EXPECT_TRUE(device.RegionNear(ScreenRect("Stone"), kStone)) << "the pass writes no colour";
    }
}
