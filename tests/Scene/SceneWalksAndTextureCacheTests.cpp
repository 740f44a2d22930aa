// The scene's walks over matching objects and materials with a callback of the
// item alone, and its texture cache: a stored texture is found under its name
// and map type, a replaced one lives on until the scene goes, and every
// reference the cache took is given back.
#include "Scene/Scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Graphics/ResourceManager.h"
#include "RealDevice.h"
#include "Scene/Material/Material.h"
#include "Scene/Object.h"

using TestSupport::RealDeviceTest;

namespace {

std::vector<std::string> g_visited;

void RememberObject(Object* object)
{
    g_visited.push_back(object->GetName());
}

void RememberMaterial(Material* material)
{
    g_visited.push_back(material->GetName());
}

TEST(SceneWalks, TheSingleArgumentFormsVisitWholeNameMatchesInNameOrder)
{
    Scene scene(nullptr);
    for (const char* name : {"Pine02", "Birch01", "Pine01", "Pine01Stump"}) scene.AddObject(new Object(name));
    for (const char* name : {"Leaves", "Bark", "BarkDark"}) {
        Material* material = CreateDefaultMaterial();
        material->SetName(name);
        scene.SetMaterial(name, material);
    }
    const struct {
        const char* pattern;
        bool materials;
        std::vector<std::string> visited;
    } cases[] = {
            {"Pine0[0-9]", false, {"Pine01", "Pine02"}},
            {".*", false, {"Birch01", "Pine01", "Pine01Stump", "Pine02"}},
            {"Bark.*", true, {"Bark", "BarkDark"}},
            {"ark", true, {}},
            {"(", false, {}}, // not an expression: logged, nothing visited
            {"[", true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        g_visited.clear();
        if (c.materials)
            scene.ForEachMaterialMatching(c.pattern, RememberMaterial);
        else
            scene.ForEachObjectMatching(c.pattern, RememberObject);
        EXPECT_EQ(c.visited, g_visited);
    }
}

class SceneTextureCacheTest : public RealDeviceTest {
protected:
    // A texture counted as loaded, with one reference for the test on top of
    // the one the cache takes over.
    IDirect3DTexture9* MakeTexture()
    {
        IDirect3DTexture9* texture = nullptr;
        EXPECT_EQ(S_OK, m_pDevice->CreateTexture(4, 4, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr));
        if (texture) {
            CResourceManager::Instance()->RegisterTexture(texture);
            texture->AddRef();
        }
        return texture;
    }
    static ULONG References(IUnknown* object)
    {
        object->AddRef();
        return object->Release();
    }
};

TEST_F(SceneTextureCacheTest, StoredTexturesAreFoundByNameAndMapTypeAndGivenBackWithTheScene)
{
    const int64_t loadedBefore = CResourceManager::Instance()->GetLoadedTextureMemory();
    IDirect3DTexture9* bark = MakeTexture();
    IDirect3DTexture9* newBark = MakeTexture();
    ASSERT_TRUE(bark && newBark);
    {
        Scene scene(m_pDevice);
        scene.CacheTexture("bark.dds", 1, bark);
        EXPECT_EQ(bark, scene.GetCachedTexture("bark.dds", 1));
        EXPECT_EQ(nullptr, scene.GetCachedTexture("bark.dds", 2)) << "another map type";
        EXPECT_EQ(nullptr, scene.GetCachedTexture("leaves.dds", 1));

        scene.CacheTexture("bark.dds", 1, newBark);
        EXPECT_EQ(newBark, scene.GetCachedTexture("bark.dds", 1)) << "a stored key takes the new texture";
        EXPECT_EQ(2u, References(bark)) << "a map may still draw with the replaced texture";

        scene.CacheTexture("bark.dds", 1, nullptr);
        EXPECT_EQ(newBark, scene.GetCachedTexture("bark.dds", 1)) << "nothing to hold";
    }
    EXPECT_EQ(1u, References(bark));
    EXPECT_EQ(1u, References(newBark));
    EXPECT_EQ(loadedBefore, CResourceManager::Instance()->GetLoadedTextureMemory());
    bark->Release();
    newBark->Release();
}

} // namespace
