// The material set-up of the bump-mapped metal and plastic families: which materials it takes, the effect patterns
// it gives them, the environment slot of environment materials with the cube map beside the player, and the console
// values it creates and binds.
#include "App/VelmoraApp.h"
#include "ScreensaverAppTestAccess.h"
#include "VelmoraAppTestAccess.h"

#include "App/EnvironmentMapFile.h"
#include "App/MaterialVariables.h"
#include "DeadlineClockStandIn.h"
#include "LogCapture.h"
#include "RealDevice.h"
#include "SafeRelease.h"
#include "ScratchFolder.h"

#include "Graphics/Effect/EffectManager.h"
#include "Scene/Material/Material.h"
#include "Scene/Material/NormalizationCubeMap.h"
#include "Graphics/TexMap/CubeTextureCache.h"
#include "Graphics/TexMap/Map.h"
#include "Scene/Scene.h"
#include "Utils/ProgramFolder.h"
#include "Utils/StartDeadline.h"
#include "Utils/Storage/DiskStorage.h"
#include "Utils/Storage/MainStorage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// A DDS cube map of six faces of one colour, edge by edge texels, A8R8G8B8 without mip levels.
std::string CubeDds(uint32_t edge, D3DCOLOR colour)
{
    std::vector<uint32_t> words(32, 0);
    words[0] = 0x20534444; // "DDS "
    words[1] = 124;
    words[2] = 0x100F; // caps, height, width, pitch, pixel format
    words[3] = edge;
    words[4] = edge;
    words[5] = edge * 4;
    words[19] = 32;
    words[20] = 0x41; // RGB with alpha
    words[22] = 32;
    words[23] = 0x00FF0000;
    words[24] = 0x0000FF00;
    words[25] = 0x000000FF;
    words[26] = 0xFF000000;
    words[27] = 0x1008; // texture, complex
    words[28] = 0xFE00; // a cube with all six faces
    words.insert(words.end(), size_t(edge) * edge * 6, colour);
    return std::string(reinterpret_cast<const char*>(words.data()), words.size() * sizeof(uint32_t));
}

// Let go at the end of the test that holds it; the bound only ends a run where the check was not left to a worker.
HANDLE ReleaseChecks = nullptr;

// The checks that reached CheckThatNeverReturns.
std::atomic<int> ChecksHeld {0};

std::string CheckThatNeverReturns(const unsigned char*, size_t)
{
    ++ChecksHeld;
    WaitForSingleObject(ReleaseChecks, 5000);
    return "released at the test's end";
}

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

// The set-up runs only while the advanced materials are on (the player's load never calls it).
TEST_F(MaterialSetup, TheSetUpIfEnabledFollowsTheAdvancedMaterialsSwitch)
{
    Material* door = Add("Door_Metal_lm_01", true);
    const std::string plainPattern = door->GetEffectPattern();
    CVelmoraAppTestAccess::AdvancedMaterials(*app) = false;
    CVelmoraAppTestAccess::SetupMaterialsIfEnabled(*app, {scene.get()});
    EXPECT_EQ(door->GetEffectPattern(), plainPattern) << "taken while the advanced materials are off";
    CVelmoraAppTestAccess::AdvancedMaterials(*app) = true;
    CVelmoraAppTestAccess::SetupMaterialsIfEnabled(*app, {scene.get()});
    EXPECT_EQ(door->GetEffectPattern(), "Basic.*2\\.0");
}

// The values file holds no family's values (the woodland has no such material): each family's are looked up, and
// said in the log as missing, not started at numbers of the code's own.
TEST_F(MaterialSetup, AMaterialMatchingTwoFamiliesGetsTheValuesOfBoth)
{
    Material* door = Add("Door_Metal_lm_01", true);
    const TestSupport::LogCapture log;
    CVelmoraAppTestAccess::SetupMaterials(*app, {scene.get()});
    EXPECT_EQ(door->GetEffectPattern(), "Basic.*2\\.0");
    for (const char* prefix : {"Effects.Metal_lm", "Effects.Metal"}) {
        SCOPED_TRACE(prefix);
        for (const char* value : {".BumpSpecularPow", ".BumpSpecularLevel", ".BumpDiffuseLevel"}) {
            const std::string name = prefix + std::string(value);
            EXPECT_TRUE(Exists(name)) << name;
            EXPECT_FLOAT_EQ(*CScreensaverAppTestAccess::TuningControl(*app).GetValuePtr(name), 0.0f) << name;
        }
        EXPECT_TRUE(log.Contains(std::string("ERROR: Materials: the values file lacks the tuning values \"") + prefix
                + ".BumpSpecularPow\""))
                << log.Messages();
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

// A cube map beside the player is read through the main storage, becomes the application's environment map and
// reaches the environment materials with the colour of its faces.
TEST_F(MaterialSetup, TheCubeMapBesideThePlayerReachesTheEnvironmentMaterials)
{
    const D3DCOLOR kFace = D3DCOLOR_ARGB(255, 51, 102, 153);
    const std::string bytes = CubeDds(4, kFace);
    TestSupport::ScratchFolder folder("velmora-environment");
    ASSERT_TRUE(folder.Write(PlayerDataFiles::kEnvironmentMapFile, bytes));
    Storage::CDiskStorage disk;
    disk.SetRoot(folder.Path().c_str());
    Storage::GetMainStorage()->AddStorage(&disk, false);
    const std::vector<unsigned char> data = ReadEnvironmentMapFile();
    Storage::GetMainStorage()->RemoveStorage(&disk);
    ASSERT_EQ(bytes.size(), data.size());

    IDirect3DCubeTexture9*& cube = CVelmoraAppTestAccess::EnvironmentMap(*app);
    cube = CreateEnvironmentMap(m_pDevice, data);
    ASSERT_NE(nullptr, cube);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(D3D_OK, cube->LockRect(D3DCUBEMAP_FACE_NEGATIVE_Z, 0, &locked, nullptr, D3DLOCK_READONLY));
    EXPECT_EQ(kFace & 0xFFFFFF, *static_cast<const D3DCOLOR*>(locked.pBits) & 0xFFFFFF);
    cube->UnlockRect(D3DCUBEMAP_FACE_NEGATIVE_Z, 0);

    Material* pipe = Add("Pipe_Metalenv_01", true);
    CVelmoraAppTestAccess::SetupMaterials(*app, {scene.get()});
    EXPECT_EQ(cube, pipe->GetMaterialEffect().GetEnvironmentMap()->GetCubeTexture());
    SafeRelease(cube);
}

// The cube map beside the player is read and checked on a worker at the start: in time its bytes come back, and a
// check that never returns holds the start only to its deadline, after which the scene goes without the map.
TEST(EnvironmentMapBesideThePlayer, IsReadOnAWorkerAndGivenUpAtTheStartDeadline)
{
    const std::string bytes = CubeDds(4, D3DCOLOR_ARGB(255, 51, 102, 153));
    // A name of its own: other test programs may read the player's folder meanwhile.
    const char kName[] = "EnvironmentDeadline.dds";
    const std::string path = ProgramFolder() + kName;
    std::ofstream(path, std::ios::binary) << bytes;
    CStartDeadline& deadline = CStartDeadline::Instance();
    // The loading screen's turns move the clock once the check is held.
    ChecksHeld = 0;
    TestSupport::DeadlineClockStandIn clock([] { return ChecksHeld > 0; });
    deadline.Begin();
    {
        SCOPED_TRACE("in time");
        const TestSupport::LogCapture log;
        EXPECT_EQ(bytes.size(), ReadEnvironmentMapBeforeDeadline(kName).size()) << log.Messages();
    }
    ReleaseChecks = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    const EnvironmentMapCheck previous = SetEnvironmentMapCheck(CheckThatNeverReturns);
    const TestSupport::LogCapture log;
    const std::vector<unsigned char> data = ReadEnvironmentMapBeforeDeadline(kName);
    SetEvent(ReleaseChecks);
    SetEnvironmentMapCheck(previous);
    deadline.End();
    std::remove(path.c_str());

    EXPECT_TRUE(data.empty());
    EXPECT_TRUE(log.Contains(std::string(kName) + " abandoned: still loading at the start's deadline of 60 s"))
            << log.Messages();
    EXPECT_GE(clock.now, 1000.0 + CStartDeadline::DefaultSeconds);
    EXPECT_LE(clock.now, 1000.0 + CStartDeadline::DefaultSeconds + 10.0);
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
