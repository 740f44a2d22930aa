// The sun-ray tests' generated scene and its fixture.
#include "RayScene.h"

#include "SceneFile.h"
#include "TestImages.h"

#include "Graphics/Effect/EffectManager.h"
#include "Scene/Material/Material.h"
#include "Graphics/ResourceManager.h"
#include "Scene/Camera.h"
#include "Scene/GeomObject.h"
#include "Utils/Storage/MainStorage.h"
#include "Utils/Timer.h"

#include <vector>

namespace RayTest {

namespace {

using SceneRecords::Translation;

// Unlit: the material's emissive colour is what it draws (with its map, when it has one).
void AddMaterial(ScenePack::Scene* file, const std::string& name, float r, float g, float b, const char* image)
{
    ScenePack::Material* material = SceneFile::AddMaterial(file, name, {0.0f, 0.0f, 0.0f}, {r, g, b});
    if (!image) return;
    ScenePack::TextureMap* map = material->add_texturemap();
    map->set_typename_("DiffuseAlpha");
    map->set_texcoordchannel(0);
    map->set_width(8);
    map->set_height(8);
    map->add_texture(image);
}

// A 4 x 4 quad on the local XY plane, facing +Z.
void AddQuad(ScenePack::Scene* file, const char* name, const char* material, const D3DXMATRIX& local,
        const char* parent = "")
{
    // Each row is position, normal and texture coordinates, with v running from 1 at the lower
    // edge to 0 at the upper one. The triangles share the diagonal 1-2 and, seen with X to the
    // right and Y up, both run clockwise.
    const std::vector<MeshRecords::PlainVertex> vertices = {
            {-2, -2, 0, 0, 0, 1, 0, 1}, {2, -2, 0, 0, 0, 1, 1, 1}, {-2, 2, 0, 0, 0, 1, 0, 0}, {2, 2, 0, 0, 0, 1, 1, 0}};
    SceneFile::AddObject(file, name, local,
            {MeshRecords::MeshOf(material, MeshRecords::PlainFVF, vertices, {0, 2, 1, 1, 2, 3})}, parent);
}

} // namespace

ScenePack::Scene RayScene()
{
    ScenePack::Scene file;
    ScenePack::TextureImage* image = file.add_textureimage();
    // The material below refers to the image by this name, so the two must match; 8 x 8 is also
    // the size AddMaterial sets.
    image->set_name("White.tga");
    image->set_data(TexMapTest::TgaImage(8, 8, 0xFFFFFFFF, 0xFFFFFFFF));
    AddMaterial(&file, "LightShaft_White", 1.0f, 1.0f, 1.0f, "White.tga");
    AddMaterial(&file, "Red", 1.0f, 0.0f, 0.0f, nullptr);
    AddMaterial(&file, "Green", 0.0f, 1.0f, 0.0f, nullptr);

    AddQuad(&file, "Ray01", "LightShaft_White", Translation(0, 0, 0));
    AddQuad(&file, "Ray02", "LightShaft_White", Translation(100, 0, 0));
    // Centres at X = -110, -120, -130 and -140, which leaves 6 units between neighbouring quads.
    for (int i = 1; i <= 4; ++i) {
        const std::string name = "bb_Ray0" + std::to_string(i);
        AddQuad(&file, name.c_str(), "LightShaft_White", Translation(-100.0f - 10.0f * float(i), 0, 0));
    }
    // The fan: a dummy high above the origin with three pieces turned about its Y axis by 0, 90 and 200 degrees.
    SceneFile::AddObject(&file, "Dummy_Sunray01", Translation(0, 0, 50), {});
    const float turns[3] = {0.0f, 90.0f, 200.0f};
    for (int j = 0; j < 3; ++j) {
        D3DXMATRIX turn;
        // A rotation without an offset, so the pieces share one centre and differ in direction:
        // the first faces +Z, the second +X.
        D3DXMatrixRotationY(&turn, D3DXToRadian(turns[j]));
        const std::string name = "Sunray01_0" + std::to_string(j + 1);
        AddQuad(&file, name.c_str(), "LightShaft_White", turn, "Dummy_Sunray01");
    }
    AddQuad(&file, "bb_Sun01", "Red", Translation(0, 200, 0));
    // Spans X from 3 to 7, while bb_Sun01 spans -2 to 2, so the two do not overlap and their
    // colours tell them apart.
    AddQuad(&file, "Plain01", "Green", Translation(5, 200, 0));
    AddQuad(&file, "Fontan_flat_water01", "Green", Translation(0, -200, 0));
    AddQuad(&file, "Fontan_flat_water03", "Green", Translation(10, -200, 0));

    SceneFile::AddCamera(&file, "MainCamera", Translation(0, 0, 10), 0.5f, 1000.0f);
    return file;
}

void RaySceneTest::SetUp()
{
    SetTimerTestingMode();
    Clock(0.0f);
    RealDeviceTest::SetUp();
    // Leaves before the folder is mounted. TearDown runs after a skip too and goes by m_pDevice.
    if (IsSkipped()) return;
    storage.SetRoot(folder.Path().c_str());
    Storage::GetMainStorage()->AddStorage(&storage, false);
}

void RaySceneTest::TearDown()
{
    // The scene goes first, while the effect manager and the device still exist.
    scene.reset();
    EffectManager::DestroyInstance();
    if (m_pDevice) {
        // The device holds references to whatever is bound to it, so buffers and textures are
        // unbound before the base tear-down.
        m_pDevice->SetStreamSource(0, nullptr, 0, 0);
        m_pDevice->SetIndices(nullptr);
        for (DWORD stage = 0; stage < 8; ++stage) m_pDevice->SetTexture(stage, nullptr);
        Storage::GetMainStorage()->RemoveStorage(&storage);
    }
    RealDeviceTest::TearDown();
}

// Writes the scene to the mounted folder and loads it back by name, so SetUp must have run without
// a skip. On a second call the new Scene is built before the old one is destroyed, since reset
// takes a finished object.
void RaySceneTest::Load(const ScenePack::Scene& file)
{
    std::string bytes;
    ASSERT_TRUE(file.SerializeToString(&bytes));
    ASSERT_TRUE(folder.Write("rays.SSS", bytes));
    scene.reset(new Scene(m_pDevice));
    scene->LoadScene("rays.SSS", nullptr);
    ASSERT_NE(nullptr, scene->GetActiveCamera());
    // As the player's ray set-up does for our ray materials.
    scene->GetMaterial("LightShaft_White")->SetEffectPattern("LightShaft.*");
}

// Needs a loaded scene. Activation comes last, after the hierarchy has been updated with the new
// position and target.
void RaySceneTest::PlaceCamera(const D3DXVECTOR3& eye, const D3DXVECTOR3& target)
{
    Camera* camera = scene->GetActiveCamera();
    camera->SetPosition(eye.x, eye.y, eye.z);
    camera->SetTargetPoint(target.x, target.y, target.z);
    scene->GetRoot()->UpdateHierarchy();
    camera->Activate();
}

void RaySceneTest::Clock(float seconds)
{
    GetGlobalTimer()->SetTime(seconds);
}

} // namespace RayTest
