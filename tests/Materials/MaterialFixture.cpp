// The material tests' device fixture.
#include "MaterialFixture.h"

#include "Graphics/Effect/EffectManager.h"
#include "Scene/Material/NormalizationCubeMap.h"
#include "Graphics/ResourceManager.h"
#include "Graphics/TexMap/CubeTextureCache.h"
#include "TestImages.h"

namespace MaterialTest {

// Gives each test a device, a scene texture cache and a fake light source, and frees them in a
// fixed order afterwards. A test describes a material with Record, which also puts its images into
// the shared image map, and turns the record into a Material with Make, which reads that map. Draw
// then runs the passes over a clip-space quad, and Pixels turns the same rectangle into back
// buffer pixels for checking.
D3DLIGHT9 PointLight(float r, float g, float b, const D3DXVECTOR3& position)
{
    D3DLIGHT9 light = {};
    light.Type = D3DLIGHT_POINT;
    light.Diffuse = {r, g, b, 1.0f};
    light.Position = position;
    light.Range = 100.0f;
    light.Attenuation0 = 1.0f;
    return light;
}

void MaterialDeviceTest::SetUp()
{
    RealDeviceTest::SetUp();
    // A skip in the base SetUp only returns from that call, so it is checked again here before the
    // device is used.
    if (IsSkipped()) return;
    scene = std::make_unique<SceneTextureCache>(m_pDevice);
    SetSceneLightSource(&lights);
}

void MaterialDeviceTest::TearDown()
{
    // The materials were built with a raw pointer to the scene cache, so they must go before it.
    materials.clear();
    scene.reset();
    ClearCubeTextureCache();
    ReleaseNormalizationCubeMap();
    // The manager's effects and compiled copies hold shaders.
    EffectManager::DestroyInstance();
    // The source points at a member of this fixture and must not stay installed after the test
    // object is gone.
    SetSceneLightSource(nullptr);
    if (m_pDevice) {
        CResourceManager* cache = CResourceManager::Instance();
        // Pass counts of per-light materials depend on the enabled slots, so a light left on could
        // change the next test.
        for (DWORD slot = 0; slot < CResourceManager::LightCount; ++slot) cache->LightEnable(slot, FALSE);
        // The device holds references to what is bound, so unbinding lets shaders, buffers and
        // textures be freed.
        m_pDevice->SetPixelShader(nullptr);
        m_pDevice->SetVertexShader(nullptr);
        m_pDevice->SetVertexDeclaration(nullptr);
        m_pDevice->SetStreamSource(0, nullptr, 0, 0);
        m_pDevice->SetStreamSource(1, nullptr, 0, 0);
        for (DWORD stage = 0; stage < 8; ++stage) m_pDevice->SetTexture(stage, nullptr);
    }
    RealDeviceTest::TearDown();
}

ScenePack::Material MaterialDeviceTest::Record(const std::string& name, const std::vector<MapSpec>& maps)
{
    ScenePack::Material record;
    record.set_name(name);
    for (ScenePack::Color* colour : {record.mutable_diffuse(), record.mutable_ambient(), record.mutable_specular(),
                 record.mutable_emissive()}) {
        colour->set_r(1.0f);
        colour->set_g(1.0f);
        colour->set_b(1.0f);
        colour->set_a(1.0f);
    }
    // Only red, green and blue go back to zero; the alpha of both colours stays 1 from the loop.
    record.mutable_specular()->set_r(0.0f);
    record.mutable_specular()->set_g(0.0f);
    record.mutable_specular()->set_b(0.0f);
    record.mutable_emissive()->set_r(0.0f);
    record.mutable_emissive()->set_g(0.0f);
    record.mutable_emissive()->set_b(0.0f);
    record.set_power(0.0f);
    record.set_twosided(true);
    for (const MapSpec& spec : maps) {
        ScenePack::TextureMap* map = record.add_texturemap();
        map->set_typename_(spec.typeName);
        map->set_addressmodes(spec.addressModes);
        map->set_texcoordchannel(spec.texCoordChannel);
        for (D3DCOLOR colour : spec.colours) {
            // The counter runs on across records, so two materials of one test never share an
            // image name.
            const std::string imageName = "image" + std::to_string(m_nextImage++) + ".png";
            m_imageBytes[imageName] = TexMapTest::SavedImage(m_pDevice, D3DXIFF_PNG, 8, 8, colour, colour);
            images[imageName] = TexMapTest::Blob(m_imageBytes[imageName]);
            map->add_texture(imageName);
        }
    }
    return record;
}

Material* MaterialDeviceTest::Make(const ScenePack::Material& record)
{
    // The fixture keeps ownership. The returned pointer stays valid when the vector grows, because
    // only the unique_ptr moves.
    materials.push_back(std::make_unique<Material>(record, images, scene.get()));
    return materials.back().get();
}

void MaterialDeviceTest::PlainStates()
{
    CResourceManager* cache = CResourceManager::Instance();
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    cache->SetTransform(D3DTS_WORLD, &identity);
    cache->SetTransform(D3DTS_VIEW, &identity);
    cache->SetTransform(D3DTS_PROJECTION, &identity);
    cache->SetRenderState(D3DRS_LIGHTING, FALSE);
    cache->SetRenderState(D3DRS_ZENABLE, FALSE);
    cache->SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFF);
}

bool MaterialDeviceTest::Draw(Material& material, float left, float top, float right, float bottom)
{
    struct Base {
        float position[3], normal[3], uv[2];
    };
    struct Frame {
        float tangent[3], binormal[3];
    };
    const float xs[2] = {left, right};
    const float ys[2] = {top, bottom};
    Base base[4];
    Frame frame[4];
    for (int v = 0; v < 4; ++v) {
        // Bit 0 of v picks the x and bit 1 the y: v = 2 gives left, bottom and uv (0, 1), the
        // order a strip needs.
        base[v] = {{xs[v & 1], ys[v >> 1], 0.5f}, {0.0f, 0.0f, -1.0f}, {float(v & 1), float(v >> 1)}};
        frame[v] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}};
    }
    IDirect3DVertexBuffer9* buffers[2] = {};
    m_pDevice->CreateVertexBuffer(sizeof(base), 0, 0, D3DPOOL_MANAGED, &buffers[0], nullptr);
    m_pDevice->CreateVertexBuffer(sizeof(frame), 0, 0, D3DPOOL_MANAGED, &buffers[1], nullptr);
    if (!buffers[0] || !buffers[1]) return false;
    void* data = nullptr;
    buffers[0]->Lock(0, 0, &data, 0);
    memcpy(data, base, sizeof(base));
    buffers[0]->Unlock();
    buffers[1]->Lock(0, 0, &data, 0);
    memcpy(data, frame, sizeof(frame));
    buffers[1]->Unlock();
    m_pDevice->SetStreamSource(0, buffers[0], 0, sizeof(Base));
    m_pDevice->SetStreamSource(1, buffers[1], 0, sizeof(Frame));

    bool ok = true;
    // Asking for the count can choose the effect again, so it is done once, before the first pass.
    const int passes = material.GetPassCount();
    for (int pass = 0; pass < passes; ++pass) {
        // A pass with a vertex shader sets its own declaration over this.
        m_pDevice->SetVertexShader(nullptr);
        m_pDevice->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1);
        // A failed pass is still drawn and the rest still run; only the result remembers it.
        if (FAILED(material.BeginPass(m_pDevice, pass))) ok = false;
        m_pDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    }
    m_pDevice->SetStreamSource(0, nullptr, 0, 0);
    m_pDevice->SetStreamSource(1, nullptr, 0, 0);
    SafeRelease(buffers[0]);
    SafeRelease(buffers[1]);
    // A material without an effect has no passes and so counts as failed.
    return ok && passes > 0;
}

RECT MaterialDeviceTest::Pixels(float left, float top, float right, float bottom) const
{
    // With a width of 256, x = -1 gives 0, x = 0 gives 128 and x = 1 gives 256; Y runs the other
    // way, so y = 1 gives 0.
    auto X = [](float x) { return (LONG)((x + 1.0f) * 0.5f * kWidth); };
    auto Y = [](float y) { return (LONG)((1.0f - y) * 0.5f * kHeight); };
    return {X(left), Y(top), X(right), Y(bottom)};
}

} // namespace MaterialTest
