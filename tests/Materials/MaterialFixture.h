#pragma once

// A real device with a scene texture cache, scene-file records of materials
// with embedded images of one colour, a lit scene that stands in for the
// scene model, and quads drawn through a material's passes.

#include "Scene/Material/Material.h"
#include "Scene/Material/SceneLights.h"
#include "Graphics/TexMap/SceneTextureCache.h"
#include "Scene.pb/Scene.pb.h"

#include <RealDevice.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace MaterialTest {

// One texture-map record: its type name and the colours of its images (one
// image each; six make an environment cube).
struct MapSpec {
    std::string typeName;
    std::vector<D3DCOLOR> colours;
    int32_t addressModes = 0;
    int32_t texCoordChannel = 0;
};

// The scene model's lights and camera as a test sets them.
class FakeSceneLights : public SceneLightSource {
public:
    int GetLightCount(LightManager*) override { return (int)lights.size(); }
    void GetLight(LightManager*, int index, SceneLightValues& values) override { values = lights[index]; }
    bool HasAppliedLights(LightManager*) override { return applied; }
    bool GetEyePosition(D3DXVECTOR3& position) override
    {
        if (!hasCamera) return false;
        position = eye;
        return true;
    }

    std::vector<SceneLightValues> lights;
    bool applied = false;
    bool hasCamera = false;
    D3DXVECTOR3 eye = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
};

// A point light of the diffuse colour at the position, range 100.
D3DLIGHT9 PointLight(float r, float g, float b, const D3DXVECTOR3& position);

class MaterialDeviceTest : public TestSupport::RealDeviceTest {
protected:
    void SetUp() override;
    void TearDown() override;

    ScenePack::Material Record(const std::string& name, const std::vector<MapSpec>& maps);
    Material* Make(const ScenePack::Material& record);
    // Sets up the cache for unlit quads: identity transforms, no lighting,
    // no depth test, white vertex colour.
    void PlainStates();
    // Draws a clip-space quad (x and y from -1 to 1) facing the viewer through
    // every pass of the material; false when a pass failed.
    bool Draw(Material& material, float left, float top, float right, float bottom);
    // Pixels of the 256 x 256 back buffer.
    RECT Pixels(float left, float top, float right, float bottom) const;

    std::unique_ptr<SceneTextureCache> scene;
    TextureImageMap images;
    FakeSceneLights lights;
    std::vector<std::unique_ptr<Material>> materials;

private:
    std::map<std::string, std::string> m_imageBytes;
    int m_nextImage = 0;
};

} // namespace MaterialTest
