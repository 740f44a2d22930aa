// The leaves' test scene and its fixture.
#include "LeavesFixture.h"

#include "SourceFolder.h"

#include "Leaves/LeafController.h"

#include "Graphics/Effect/EffectManager.h"
#include "Graphics/ResourceManager.h"
#include "Scene/Camera.h"
#include "Scene/Scene.h"
#include "Utils/Storage/MainStorage.h"

namespace LeavesTest {

namespace {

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

void AddFrame(ScenePack::ObjectProperties* object, const D3DXMATRIX& world)
{
    ScenePack::MatrixFrame* frame = object->add_matrixframe();
    frame->set_time(0);
    SetMatrix(frame->mutable_matrix(), world);
}

} // namespace

std::string ShippedShaderFolder()
{
    return std::string(TestSupport::SourceFolder()) + "/Velmora 3D/Resources/Shaders";
}

void AddMaterial(ScenePack::Scene* file, const std::string& name)
{
    ScenePack::Material* material = file->add_material();
    material->set_name(name);
    SetColor(material->mutable_diffuse(), 1.0f, 1.0f, 1.0f);
    SetColor(material->mutable_ambient(), 0.0f, 0.0f, 0.0f);
    SetColor(material->mutable_specular(), 0.0f, 0.0f, 0.0f);
    SetColor(material->mutable_emissive(), 1.0f, 1.0f, 1.0f);
    material->set_power(0.0f);
    material->set_twosided(true);
}

void AddCard(ScenePack::Scene* file, const std::string& name, float x0, float y0, float x1, float y1, float z, float v)
{
    ScenePack::GeomObject* geom = file->add_geomobject();
    geom->mutable_object()->set_name(name);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    AddFrame(geom->mutable_object(), identity);
    const std::vector<LeafVertex> vertices = {{x0, y0, z, 0, 0, 1, 0, v, 0, v}, {x1, y0, z, 0, 0, 1, 1, v, 1, v},
            {x0, y1, z, 0, 0, 1, 0, v, 0, v}, {x1, y1, z, 0, 0, 1, 1, v, 1, v}};
    const std::vector<uint16_t> indices = {0, 2, 1, 1, 2, 3};
    ScenePack::MeshFrame* meshFrame = geom->add_meshframe();
    meshFrame->set_time(0);
    ScenePack::Mesh* mesh = meshFrame->add_mesh();
    mesh->set_materialname("Foliage");
    mesh->set_vertexformat(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX2);
    mesh->set_numvertices(int32_t(vertices.size()));
    mesh->set_vertices(
            std::string(reinterpret_cast<const char*>(vertices.data()), vertices.size() * sizeof(LeafVertex)));
    mesh->set_numindices(int32_t(indices.size()));
    mesh->set_indices(std::string(reinterpret_cast<const char*>(indices.data()), indices.size() * 2));
}

void AddLight(ScenePack::Scene* file, const std::string& name)
{
    ScenePack::Light* light = file->add_light();
    light->mutable_object()->set_name(name);
    D3DXMATRIX world;
    D3DXMatrixTranslation(&world, 0.0f, 0.0f, 30.0f);
    AddFrame(light->mutable_object(), world);
    light->set_type(ScenePack::Light::POINT);
    SetColor(light->mutable_diffuse(), 0.0f, 0.0f, 0.0f);
    SetColor(light->mutable_specular(), 0.0f, 0.0f, 0.0f);
    SetColor(light->mutable_ambient(), 0.0f, 0.0f, 0.0f);
    light->set_range(1.0f);
    light->set_attenconst(1.0f);
}

void AddCamera(ScenePack::Scene* file, float height)
{
    ScenePack::Camera* camera = file->add_camera();
    camera->mutable_object()->set_name("MainCamera");
    D3DXMATRIX world, projection;
    D3DXMatrixTranslation(&world, 0.0f, 0.0f, height);
    AddFrame(camera->mutable_object(), world);
    D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 2.0f, 1.0f, 1.0f, 1000.0f);
    SetMatrix(camera->mutable_projectionmatrix(), projection);
}

void LeavesFixture::SetUp()
{
    RealDeviceTest::SetUp();
    if (IsSkipped()) return;
    m_Storage.SetRoot(m_Folder.Path().c_str());
    Storage::GetMainStorage()->AddStorage(&m_Storage, false);
}

void LeavesFixture::TearDown()
{
    m_Scene.reset();
    EffectManager::DestroyInstance();
    if (m_pDevice) {
        m_pDevice->SetStreamSource(0, nullptr, 0, 0);
        m_pDevice->SetIndices(nullptr);
        m_pDevice->SetVertexShader(nullptr);
        m_pDevice->SetVertexDeclaration(nullptr);
        Storage::GetMainStorage()->RemoveStorage(&m_Storage);
        if (m_bShadersMounted) Storage::GetMainStorage()->RemoveStorage(&m_Shaders);
    }
    RealDeviceTest::TearDown();
}

void LeavesFixture::Load(const ScenePack::Scene& file)
{
    std::string bytes;
    ASSERT_TRUE(file.SerializeToString(&bytes));
    ASSERT_TRUE(m_Folder.Write("leaves.SSS", bytes));
    m_Scene.reset(new Scene(m_pDevice));
    m_Scene->LoadScene("leaves.SSS", nullptr);
    ASSERT_NE(nullptr, m_Scene->GetActiveCamera());
}

void LeavesFixture::MountShaders(const std::string& folder)
{
    m_Shaders.SetRoot(folder.c_str());
    Storage::GetMainStorage()->AddStorage(&m_Shaders, true);
    m_bShadersMounted = true;
}

void LeavesFixture::DrawFrame(LeafController* controller, int fogMode)
{
    device.BeginFrame(D3DCOLOR_XRGB(0, 0, 0));
    m_Scene->Update();
    FogParameters fog;
    fog.mode = static_cast<D3DFOGMODE>(fogMode);
    fog.start = 0.0f;
    fog.end = 1000.0f;
    fog.density = 0.0001f;
    fog.color = D3DCOLOR_XRGB(0, 0, 0);
    CResourceManager* cache = CResourceManager::Instance();
    cache->PushStates();
    controller->PrepareShaders(fog);
    controller->Render();
    cache->PopStates();
    device.EndFrame();
}

} // namespace LeavesTest
