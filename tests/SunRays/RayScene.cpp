// The sun-ray tests' generated scene and its fixture.
#include "RayScene.h"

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

struct Vertex {
    float x, y, z, nx, ny, nz, u, v;
};

void SetMatrix(ScenePack::Matrix* record, const D3DXMATRIX& m)
{
    for (int i = 0; i < 16; ++i) record->add_values(m[i]);
}

void SetColor(ScenePack::Color* c, float r, float g, float b)
{
    c->set_r(r);
    c->set_g(g);
    c->set_b(b);
    c->set_a(1.0f);
}

// Unlit: the material's emissive colour is what it draws (with its map, when it has one).
void AddMaterial(ScenePack::Scene* file, const std::string& name, float r, float g, float b, const char* image)
{
    ScenePack::Material* material = file->add_material();
    material->set_name(name);
    SetColor(material->mutable_diffuse(), 0.0f, 0.0f, 0.0f);
    SetColor(material->mutable_ambient(), 0.0f, 0.0f, 0.0f);
    SetColor(material->mutable_specular(), 0.0f, 0.0f, 0.0f);
    SetColor(material->mutable_emissive(), r, g, b);
    material->set_power(0.0f);
    material->set_twosided(true);
    if (!image) return;
    ScenePack::TextureMap* map = material->add_texturemap();
    map->set_typename_("DiffuseAlpha");
    map->set_texcoordchannel(0);
    map->set_width(8);
    map->set_height(8);
    map->add_texture(image);
}

ScenePack::ObjectProperties* AddObject(ScenePack::Scene* file, ScenePack::GeomObject* geom, const char* name,
        const D3DXMATRIX& local, const char* parent)
{
    (void)file;
    ScenePack::ObjectProperties* object = geom->mutable_object();
    object->set_name(name);
    if (parent) object->set_parentname(parent);
    ScenePack::MatrixFrame* frame = object->add_matrixframe();
    frame->set_time(0);
    SetMatrix(frame->mutable_matrix(), local);
    return object;
}

// A 4 x 4 quad on the local XY plane, facing +Z.
void AddQuad(ScenePack::Scene* file, const char* name, const char* material, const D3DXMATRIX& local,
        const char* parent = nullptr)
{
    ScenePack::GeomObject* geom = file->add_geomobject();
    AddObject(file, geom, name, local, parent);
    const std::vector<Vertex> vertices = {
            {-2, -2, 0, 0, 0, 1, 0, 1}, {2, -2, 0, 0, 0, 1, 1, 1}, {-2, 2, 0, 0, 0, 1, 0, 0}, {2, 2, 0, 0, 0, 1, 1, 0}};
    const std::vector<uint16_t> indices = {0, 2, 1, 1, 2, 3};
    ScenePack::MeshFrame* frame = geom->add_meshframe();
    frame->set_time(0);
    ScenePack::Mesh* mesh = frame->add_mesh();
    mesh->set_materialname(material);
    mesh->set_vertexformat(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1);
    mesh->set_numvertices(int32_t(vertices.size()));
    mesh->set_vertices(std::string(reinterpret_cast<const char*>(vertices.data()), vertices.size() * sizeof(Vertex)));
    mesh->set_numindices(int32_t(indices.size()));
    mesh->set_indices(std::string(reinterpret_cast<const char*>(indices.data()), indices.size() * 2));
}

D3DXMATRIX At(float x, float y, float z)
{
    D3DXMATRIX m;
    D3DXMatrixTranslation(&m, x, y, z);
    return m;
}

} // namespace

ScenePack::Scene RayScene()
{
    ScenePack::Scene file;
    ScenePack::TextureImage* image = file.add_textureimage();
    image->set_name("White.tga");
    image->set_data(TexMapTest::TgaImage(8, 8, 0xFFFFFFFF, 0xFFFFFFFF));
    AddMaterial(&file, "LightShaft_White", 1.0f, 1.0f, 1.0f, "White.tga");
    AddMaterial(&file, "Red", 1.0f, 0.0f, 0.0f, nullptr);
    AddMaterial(&file, "Green", 0.0f, 1.0f, 0.0f, nullptr);

    AddQuad(&file, "Ray01", "LightShaft_White", At(0, 0, 0));
    AddQuad(&file, "Ray02", "LightShaft_White", At(100, 0, 0));
    for (int i = 1; i <= 4; ++i) {
        const std::string name = "bb_Ray0" + std::to_string(i);
        AddQuad(&file, name.c_str(), "LightShaft_White", At(-100.0f - 10.0f * float(i), 0, 0));
    }
    // The fan: a dummy high above the origin with three pieces turned about its Y axis by 0, 90 and 200 degrees.
    AddObject(&file, file.add_geomobject(), "Dummy_Sunray01", At(0, 0, 50), nullptr);
    const float turns[3] = {0.0f, 90.0f, 200.0f};
    for (int j = 0; j < 3; ++j) {
        D3DXMATRIX turn;
        D3DXMatrixRotationY(&turn, D3DXToRadian(turns[j]));
        const std::string name = "Sunray01_0" + std::to_string(j + 1);
        AddQuad(&file, name.c_str(), "LightShaft_White", turn, "Dummy_Sunray01");
    }
    AddQuad(&file, "bb_Sun01", "Red", At(0, 200, 0));
    AddQuad(&file, "Plain01", "Green", At(5, 200, 0));
    AddQuad(&file, "Fontan_flat_water01", "Green", At(0, -200, 0));
    AddQuad(&file, "Fontan_flat_water03", "Green", At(10, -200, 0));

    ScenePack::Camera* camera = file.add_camera();
    camera->mutable_object()->set_name("MainCamera");
    ScenePack::MatrixFrame* frame = camera->mutable_object()->add_matrixframe();
    frame->set_time(0);
    SetMatrix(frame->mutable_matrix(), At(0, 0, 10));
    D3DXMATRIX projection;
    D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 2.0f, 1.0f, 0.5f, 1000.0f);
    SetMatrix(camera->mutable_projectionmatrix(), projection);
    return file;
}

void RaySceneTest::SetUp()
{
    SetTimerTestingMode();
    Clock(0.0f);
    RealDeviceTest::SetUp();
    if (IsSkipped()) return;
    storage.SetRoot(folder.Path().c_str());
    Storage::GetMainStorage()->AddStorage(&storage, false);
}

void RaySceneTest::TearDown()
{
    scene.reset();
    EffectManager::DestroyInstance();
    if (m_pDevice) {
        m_pDevice->SetStreamSource(0, nullptr, 0, 0);
        m_pDevice->SetIndices(nullptr);
        for (DWORD stage = 0; stage < 8; ++stage) m_pDevice->SetTexture(stage, nullptr);
        Storage::GetMainStorage()->RemoveStorage(&storage);
    }
    RealDeviceTest::TearDown();
}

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
