// The material set-up of the bump-mapped metal and plastic families: which materials it takes, the effect patterns
// it gives them, the environment slot of environment materials, and the console values it creates and binds.
#include "App/VelmoraApp.h"
#include "ScreensaverAppTestAccess.h"
#include "VelmoraAppTestAccess.h"

#include "App/MaterialVariables.h"
#include "LogCapture.h"
#include "RealDevice.h"

#include "Graphics/Effect/EffectManager.h"
#include "Scene/Material/Material.h"
#include "Scene/Material/NormalizationCubeMap.h"
#include "Graphics/TexMap/CubeTextureCache.h"
#include "Graphics/TexMap/Map.h"
#include "Scene/Scene.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class MaterialSetup : public TestSupport::RealDeviceTest {
protected:
    void TearDown() override
    {
        scene.reset();
        app.reset();
        // The effect manager's effects and compiled copies hold shaders of the device.
        EffectManager::DestroyInstance();
        ClearCubeTextureCache();
        ReleaseNormalizationCubeMap();
        RealDeviceTest::TearDown();
    }

    // A plain material of that name in the test scene, with or without a bump map.
    Material* Add(const std::string& name, bool bump)
    {
        Material* material = new Material(plain, name);
        if (bump) material->SetMapEnabled(Map::Bump, true);
        scene->SetMaterial(name, material);
        return material;
    }

    bool Exists(const std::string& name) { return CScreensaverAppTestAccess::TuningControl(*app).Exists(name); }

    Material plain;
    std::unique_ptr<Scene> scene = std::make_unique<Scene>(nullptr);
    std::unique_ptr<CVelmoraApp> app = std::make_unique<CVelmoraApp>(std::string());
};

TEST_F(MaterialSetup, OnlyBumpMappedMaterialsOfAFamilyAreTaken)
{
    Material* flat = Add("Door_Metal_01", false);
    Material* other = Add("Bark_01", true);
    const std::string flatPattern = flat->GetEffectPattern();
    CVelmoraAppTestAccess::SetupMaterials(*app, {scene.get()});
    EXPECT_EQ(flat->GetEffectPattern(), flatPattern);
    EXPECT_EQ(other->GetEffectPattern(), flatPattern);
    EXPECT_FALSE(Exists("Effects.Metal.BumpSpecularPow"));
}

TEST_F(MaterialSetup, AMaterialMatchingTwoFamiliesGetsTheValuesOfBoth)
{
    Material* door = Add("Door_Metal_lm_01", true);
    CVelmoraAppTestAccess::SetupMaterials(*app, {scene.get()});
    EXPECT_EQ(door->GetEffectPattern(), "Basic.*2\\.0");
    for (const char* prefix : {"Effects.Metal_lm", "Effects.Metal"}) {
        SCOPED_TRACE(prefix);
        EXPECT_FLOAT_EQ(
                *CScreensaverAppTestAccess::TuningControl(*app).GetValuePtr(std::string(prefix) + ".BumpSpecularPow"),
                20.0f);
        EXPECT_FLOAT_EQ(
                *CScreensaverAppTestAccess::TuningControl(*app).GetValuePtr(std::string(prefix) + ".BumpSpecularLevel"),
                1.0f);
        EXPECT_FLOAT_EQ(
                *CScreensaverAppTestAccess::TuningControl(*app).GetValuePtr(std::string(prefix) + ".BumpDiffuseLevel"),
                1.0f);
    }
    EXPECT_FALSE(Exists("Effects.Metal_lm.FresnelPower"));
}

TEST_F(MaterialSetup, EnvironmentAndGlowMaterials)
{
    Material* pipe = Add("Pipe_Metalenv_01", true);
    Material* lamp = Add("Stone_lamp_Plastic_glow", true);
    Material* word = Add("Plastic_glow", true);
    CVelmoraAppTestAccess::SetupMaterials(*app, {scene.get()});

    EXPECT_TRUE(pipe->IsMapEnabled(Map::Environment));
    EXPECT_EQ(pipe->GetMaterialEffect().GetAmbientEffectPattern(), "Ambient.*2\\.0");
    EXPECT_TRUE(Exists("Effects.Metalenv.FresnelPower"));

    EXPECT_EQ(lamp->GetEffectPattern(), "Basic.*Glow2\\.0");
    EXPECT_EQ(lamp->GetMaterialEffect().GetAmbientEffectPattern(), "Ambient.*Glow2\\.0");
    EXPECT_FALSE(lamp->IsMapEnabled(Map::Environment));
    // The glow name is the word after the first "_", its first letter made upper case.
    EXPECT_TRUE(Exists("Effects.Lamp.GlowBrightness"));
    EXPECT_TRUE(Exists("Effects.Lamp.GlowColor.g"));
    EXPECT_EQ(word->GetEffectPattern(), "Basic.*Glow2\\.0");
    EXPECT_TRUE(Exists("Effects.Glow.GlowBrightness"));
}

TEST_F(MaterialSetup, SettersIgnoreVariablesTheEffectLacks)
{
    Material* door = Add("Door_Metal_01", true);
    CVelmoraAppTestAccess::SetupMaterials(*app, {scene.get()});
    // Whether or not an effect was found, a missing variable is neither set nor reported.
    const TestSupport::LogCapture log;
    SetMaterialScalar(door, "NoSuchVariable", 3.0f);
    SetAmbientMaterialVariable(door, "NoSuchVariable", 1.0f, 2.0f, 3.0f, 4.0f);
    EXPECT_FLOAT_EQ(GetMaterialScalar(door, "NoSuchVariable"), 0.0f);
    SetMaterialScalar(nullptr, "SpecularPower", 1.0f);
    EXPECT_TRUE(log.Lines().empty()) << log.Messages();
}

} // namespace
