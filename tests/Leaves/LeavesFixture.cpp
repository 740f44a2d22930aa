// The leaves' test scene and its fixture.
#include "LeavesFixture.h"

#include "SceneFile.h"
#include "SourceFolder.h"

#include "Leaves/LeafController.h"

#include "Graphics/Effect/EffectManager.h"
#include "Graphics/ResourceManager.h"
#include "Scene/Camera.h"
#include "Scene/Scene.h"
#include "Utils/Storage/MainStorage.h"

namespace LeavesTest {

std::string ShippedShaderFolder()
{
    return std::string(TestSupport::SourceFolder()) + "/Velmora 3D/Resources/Shaders";
}

void AddMaterial(ScenePack::Scene* file, const std::string& name)
{
    SceneFile::AddMaterial(file, name, {1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f});
}

// Both texture sets get the same coordinates: u runs from 0 at x0 to 1 at x1, while v is constant
// over the card, so a whole card shares one v.
void AddCard(ScenePack::Scene* file, const std::string& name, float x0, float y0, float x1, float y1, float z, float v)
{
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    const std::vector<LeafVertex> vertices = {{x0, y0, z, 0, 0, 1, 0, v, 0, v}, {x1, y0, z, 0, 0, 1, 1, v, 1, v},
            {x0, y1, z, 0, 0, 1, 0, v, 0, v}, {x1, y1, z, 0, 0, 1, 1, v, 1, v}};
    // The two triangles share the diagonal from corner 1 to corner 2, and both wind clockwise seen
    // from +Z.
    SceneFile::AddObject(file, name, identity,
            {MeshRecords::MeshOf("Foliage", D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX2, vertices, {0, 2, 1, 1, 2, 3})});
}

void AddLight(ScenePack::Scene* file, const std::string& name)
{
    SceneFile::AddLight(file, name, ScenePack::Light::POINT, SceneRecords::Translation(0.0f, 0.0f, 30.0f),
            {0.0f, 0.0f, 0.0f}, 1.0f);
}

void AddCamera(ScenePack::Scene* file, float height)
{
    SceneFile::AddCamera(file, "MainCamera", SceneRecords::Translation(0.0f, 0.0f, height), 1.0f, 1000.0f);
}

// Each card is 30 units square and fills its own quarter of the z = 0 plane, with gaps of 20
// units, so no card covers another.
ScenePack::Scene Grove()
{
    ScenePack::Scene file;
    AddMaterial(&file, "Foliage");
    AddCard(&file, "Birch01", -40, -40, -10, -10, 0, 0);
    AddCard(&file, "Birch02", 10, -40, 40, -10, 0, 0);
    AddCard(&file, "Pine01", -40, 10, -10, 40, 0, 0);
    AddCard(&file, "Rock01", 10, 10, 40, 40, 0, 0);
    AddLight(&file, "BirchLight");
    AddCamera(&file, 50.0f);
    return file;
}

void LeavesFixture::SetUp()
{
    RealDeviceTest::SetUp();
    // A skip in the base set-up returns only from that call, so it is checked again here before
    // the storage is mounted.
    if (IsSkipped()) return;
    m_Storage.SetRoot(m_Folder.Path().c_str());
    Storage::GetMainStorage()->AddStorage(&m_Storage, false);
}

void LeavesFixture::TearDown()
{
    m_Scene.reset();
    EffectManager::DestroyInstance();
    if (m_pDevice) {
        // A device keeps references to whatever is bound to it, so the last draw's buffers,
        // program and declaration are unbound before the base teardown.
        m_pDevice->SetStreamSource(0, nullptr, 0, 0);
        m_pDevice->SetIndices(nullptr);
        m_pDevice->SetVertexShader(nullptr);
        m_pDevice->SetVertexDeclaration(nullptr);
        // The main storage was given the addresses of this fixture's members, which must be taken
        // out before the fixture is destroyed.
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
    // The fog stays faint at the cards' usual distance of 50 units: linear keeps (1000 - 50) /
    // 1000 = 0.95 of the colour, exponential about 0.995.
    fog.density = 0.0001f;
    fog.color = D3DCOLOR_XRGB(0, 0, 0);
    CResourceManager* cache = CResourceManager::Instance();
    // Preparing comes before rendering because it picks the programs for this fog mode; the push
    // and pop keep the leaves' cached states out of the next frame.
    cache->PushStates();
    controller->PrepareShaders(fog);
    controller->Render();
    cache->PopStates();
    device.EndFrame();
}

} // namespace LeavesTest
