// A small generated scene (ground, a stone, a leaf, the main camera) written
// as a scene file, loaded through the main storage and drawn from the main
// camera through the scene's render queue: pixels where each object must and
// must not be, and the lights an object's drawing switches off.
#include "SceneDrawingFixture.h"

#include "Scene/Glow/Glow.h"

#include <LogCapture.h>

using namespace SceneDrawing;
using TestSupport::Rgb;

TEST_F(SceneDrawingTest, TheMainCameraSeesEveryObjectInItsMaterialsColour)
{
    Load(Woodland());
    ASSERT_EQ(3u, m_Scene->GetRenderQueue().size()) << "one part per mesh";
    DrawFrame();
    const RECT stone = ScreenRect("Stone"), leaf = ScreenRect("Leaf");
    ASSERT_LT(stone.right, leaf.left) << "the two objects lie apart on screen";
    EXPECT_TRUE(device.RegionNear(stone, kStone));
    EXPECT_TRUE(device.RegionNear(leaf, kLeaf));
    EXPECT_TRUE(device.RegionNear(RECT {4, 4, 60, 40}, kGround));
    EXPECT_TRUE(device.RegionNear(RECT {stone.right + 8, 4, leaf.left - 8, 60}, kGround));
    EXPECT_GE(Mesh::GetDrawnTriangleCount(), 128u + 2u + 2u);
}

TEST_F(SceneDrawingTest, AHiddenObjectLeavesTheGroundVisibleWhereItStood)
{
    Load(Woodland());
    m_Scene->GetGeomObject("Stone")->SetVisible(false, false);
    DrawFrame();
    EXPECT_TRUE(device.RegionNear(ScreenRect("Stone"), kGround));
    EXPECT_TRUE(device.RegionNear(ScreenRect("Leaf"), kLeaf));
}

TEST_F(SceneDrawingTest, AnObjectOutsideTheViewIsCulledAndDrawsNothing)
{
    ScenePack::Scene file = Woodland();
    AddMaterial(&file, "FarMaterial", 1.0f, 1.0f, 1.0f);
    AddRectangle(&file, "FarAway", "FarMaterial", 500.0f, 500.0f, 600.0f, 600.0f, 0.0f);
    Load(file);
    DrawFrame();
    GeomObject* distant = m_Scene->GetGeomObject("FarAway");
    ASSERT_NE(nullptr, distant);
    EXPECT_FALSE(distant->GetMesh(0)->IsInFrustum(false));
    EXPECT_TRUE(m_Scene->GetGeomObject("Ground")->GetMesh(0)->IsInFrustum(false));
}

TEST_F(SceneDrawingTest, ADirectionalLightLightsTheGroundFromAbove)
{
    ScenePack::Scene file = Woodland();
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    AddLight(&file, "Sun", ScenePack::Light::DIRECTIONAL, identity, 0.0f);
    // A grey lit ground: no emissive colour, the light's half-strength diffuse.
    SceneFile::SetColour(file.mutable_material(0)->mutable_emissive(), {0.0f, 0.0f, 0.0f});
    Load(file);
    DrawFrame();
    EXPECT_TRUE(device.RegionNear(RECT {4, 4, 60, 40}, Rgb {128, 128, 128}, 10));
    EXPECT_TRUE(device.RegionNear(ScreenRect("Stone"), Rgb {255, 179, 179}, 10)) << "emissive plus the light";
}

TEST_F(SceneDrawingTest, RangeCullingLeavesDirectionalLightsOnAndSwitchesFarPointLightsOff)
{
    ScenePack::Scene file = Woodland();
    D3DXMATRIX identity, lampWorld;
    D3DXMatrixIdentity(&identity);
    D3DXMatrixTranslation(&lampWorld, 0.0f, 0.0f, 5000.0f);
    AddLight(&file, "Sun", ScenePack::Light::DIRECTIONAL, identity, 0.0f);
    AddLight(&file, "Lamp", ScenePack::Light::POINT, lampWorld, 10.0f);
    Load(file);
    GeomObject* stone = m_Scene->GetGeomObject("Stone");
    DrawFrame();
    // Per-light passes are what lets range culling run for the object (the
    // material's effect is chosen by now, which would reset the mode).
    stone->GetMesh(0)->GetMaterial()->GetMaterialEffect().EnableOmniPass();
    Light* sun = m_Scene->GetLight("Sun");
    Light* lamp = m_Scene->GetLight("Lamp");
    CResourceManager* cache = CResourceManager::Instance();
    ASSERT_TRUE(cache->IsLightEnabled(DWORD(sun->GetLightIndex())));
    ASSERT_TRUE(cache->IsLightEnabled(DWORD(lamp->GetLightIndex())));

    std::vector<Light*> off;
    stone->CullLights(&off);
    EXPECT_EQ(std::vector<Light*> {lamp}, off);
    EXPECT_TRUE(cache->IsLightEnabled(DWORD(sun->GetLightIndex()))) << "a directional light has no range to miss";
    EXPECT_FALSE(cache->IsLightEnabled(DWORD(lamp->GetLightIndex())));

    // Drawing the object puts the light back on afterwards.
    cache->LightEnable(DWORD(lamp->GetLightIndex()), TRUE);
    stone->RenderMesh(m_pDevice, 0);
    EXPECT_TRUE(cache->IsLightEnabled(DWORD(lamp->GetLightIndex())));
}

TEST_F(SceneDrawingTest, AnObjectWhollyBehindAnOccluderIsNotDrawn)
{
    ScenePack::Scene file = Woodland();
    // Between the camera and the stone, covering it; never drawn itself.
    AddRectangle(&file, "RoofOccluder", "LeafMaterial", -20.0f, -8.0f, -4.0f, 9.0f, 20.0f);
    Load(file);
    GeomObject* roof = m_Scene->GetGeomObject("RoofOccluder");
    ASSERT_NE(nullptr, roof);
    EXPECT_FALSE(roof->IsVisible());
    EXPECT_FALSE(roof->IsOccludable());
    DrawFrame();
    EXPECT_TRUE(m_Scene->GetGeomObject("Stone")->GetMesh(0)->WasOccluded());
    EXPECT_FALSE(m_Scene->GetGeomObject("Ground")->GetMesh(0)->WasOccluded()) << "the ground reaches past it";
    EXPECT_TRUE(device.RegionNear(ScreenRect("Stone"), kGround));
    EXPECT_TRUE(device.RegionNear(ScreenRect("Leaf"), kLeaf));

    // Once the occluder leaves the scene nothing refers to it.
    m_Scene->RemoveObject(roof);
    roof->GetParent()->RemoveChild(roof);
    delete roof;
    DrawFrame();
    EXPECT_TRUE(device.RegionNear(ScreenRect("Stone"), kStone));
}

TEST_F(SceneDrawingTest, RangeCullingUsesTheTunedRangeNotTheFilesRange)
{
    // The lamp stands 50 units from the stone; only the range the materials
    // light with decides whether the stone is inside it.
    struct Case {
        float fileRange, tunedRange;
        bool switchedOff;
    };
    const Case cases[] = {{10.0f, 200.0f, false}, {200.0f, 10.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "file " << c.fileRange << ", tuned " << c.tunedRange);
        ScenePack::Scene file = Woodland();
        D3DXMATRIX lampWorld;
        D3DXMatrixTranslation(&lampWorld, 0.0f, 0.0f, 50.0f);
        AddLight(&file, "Lamp", ScenePack::Light::POINT, lampWorld, c.fileRange);
        Load(file);
        GeomObject* stone = m_Scene->GetGeomObject("Stone");
        DrawFrame();
        stone->GetMesh(0)->GetMaterial()->GetMaterialEffect().EnableOmniPass();
        Light* lamp = m_Scene->GetLight("Lamp");
        lamp->SetEffectiveRange(c.tunedRange);

        std::vector<Light*> off;
        stone->CullLights(&off);
        EXPECT_EQ(c.switchedOff, !off.empty());
        CResourceManager::Instance()->LightEnable(DWORD(lamp->GetLightIndex()), TRUE);
    }
}

TEST_F(SceneDrawingTest, AFilesEmbeddedImagesServeOnlyThatFilesMaterials)
{
    // The first file embeds "moss.png" without using it; the second file's
    // material names it but embeds nothing, so it looks in the storage.
    ScenePack::Scene first = Woodland();
    ScenePack::TextureImage* image = first.add_textureimage();
    image->set_name("moss.png");
    image->set_data("not a picture");
    Load(first);
    ScenePack::Scene second;
    AddMaterial(&second, "MossMaterial", 0.0f, 1.0f, 0.0f);
    ScenePack::TextureMap* map = second.mutable_material(0)->add_texturemap();
    map->set_typename_("Diffuse");
    map->add_texture("moss.png");
    std::string bytes;
    ASSERT_TRUE(second.SerializeToString(&bytes));
    ASSERT_TRUE(m_Folder.Write("second.SSS", bytes));

    const TestSupport::LogCapture log;
    m_Scene->LoadScene("second.SSS", nullptr);
    EXPECT_NE(nullptr, m_Scene->GetMaterial("MossMaterial"));
    EXPECT_TRUE(log.Contains("FAILED to find and load texture: moss.png")) << log.Messages();
}

// The glow's occluder pass draws a leaf into depth only, with the alpha-tested occluder material, which takes the
// leaf's alpha map and alpha reference: texels at or below the leaf's own reference leave holes, so what lies behind
// it (the ground, drawn after the pass) shows through the foliage; elsewhere the leaf's depth hides it. A leaf
// without an alpha map hides it with the plain occluder material.
TEST_F(SceneDrawingTest, AnAlphaMappedOccluderKeepsItsHolesAtItsOwnAlphaReference)
{
    IDirect3DTexture9* solid = device.SolidTexture(D3DCOLOR_ARGB(0x60, 255, 255, 255));
    ASSERT_NE(nullptr, solid);
    ID3DXBuffer* saved = nullptr;
    ASSERT_EQ(S_OK, D3DXSaveTextureToFileInMemory(&saved, D3DXIFF_PNG, solid, nullptr));
    const std::string png(static_cast<const char*>(saved->GetBufferPointer()), saved->GetBufferSize());
    saved->Release();
    solid->Release();

    const Rgb kBackground {0, 0, 255};
    const struct {
        const char* name;
        bool alphaMap;
        int alphaRef;
        bool covered;
    } cases[] = {
            {"alpha 0x60 under the leaf's reference 0x80", true, 0x80, false},
            {"alpha 0x60 over the leaf's reference 0x40", true, 0x40, true},
            {"no alpha map: the plain occluder", false, 0x80, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScenePack::Scene file = Woodland();
        ScenePack::TextureImage* image = file.add_textureimage();
        image->set_name("leafalpha.png");
        image->set_data(png);
        for (int i = 0; i < file.material_size(); ++i) {
            ScenePack::Material* material = file.mutable_material(i);
            if (material->name() != "LeafMaterial") continue;
            material->set_alpharef(c.alphaRef);
            if (!c.alphaMap) continue;
            ScenePack::TextureMap* map = material->add_texturemap();
            map->set_typename_("DiffuseAlpha");
            map->set_texcoordchannel(0);
            map->add_texture("leafalpha.png");
        }
        Load(file);
        DrawFrame(); // the camera's transforms
        GeomObject* leaf = m_Scene->GetGeomObject("Leaf");
        ASSERT_NE(nullptr, leaf);
        Material* own = leaf->GetMesh(0)->GetMaterial();

        Glow glow;
        glow.AddOccluder(leaf);
        CResourceManager* cache = CResourceManager::Instance();
        device.BeginFrame(D3DCOLOR_XRGB(0, 0, 255));
        cache->PushStates();
        glow.DrawObjects();
        cache->PopStates();
        m_Scene->GetGeomObject("Ground")->RenderMesh(m_pDevice, 0);
        device.EndFrame();
        EXPECT_TRUE(device.RegionNear(ScreenRect("Leaf"), c.covered ? kBackground : kGround, 8));
        EXPECT_TRUE(device.RegionNear(RECT {4, 4, 60, 40}, kGround, 8)) << "the ground beside the leaf";
        EXPECT_EQ(own, leaf->GetMesh(0)->GetMaterial()) << "the leaf keeps its own material";
    }
}
