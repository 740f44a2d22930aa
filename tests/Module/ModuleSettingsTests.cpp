// The module's defaults, chosen from the adapter, and their registry form.
#include "ModuleSettings.h"

#include "ModuleTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Checks how an adapter's memory, pixel shader level and vendor become default settings, and how
// these look once saved. PutModuleDefaults fills a CSettingsTree from the facts; the table test
// reads the tree directly, while the registry test saves it under the test key and reads the
// stored text back. A test between them covers the step before, from Direct3D's caps and
// identifier to the facts.
struct DefaultsCase {
    const char* szName;
    AdapterFacts Facts;
    int nQuality, nUseDesktop, nWidth, nHeight, nFormat;
};

TEST(ModuleDefaults, FollowTheAdapter)
{
    // The exact sizes pin the limits: at 64 MB an NVIDIA card with ps 2.0 gets quality 1 and at
    // 128 MB quality 2, while 15 MB gives format 23 and 16 MB format 22. In these rows the desktop
    // resolution goes with quality 3 and up.
    const DefaultsCase Cases[] = {
            {"NVIDIA ps 1.4, 512 MB", {512, 14, 0x10DE}, 4, 1, 1024, 768, 22},
            {"ATI ps 2.0, 200 MB", {200, 20, 0x1002}, 3, 1, 1024, 768, 22},
            {"NVIDIA ps 2.0, 128 MB", {128, 20, 0x10DE}, 2, 0, 1024, 768, 22},
            {"NVIDIA ps 2.0, exactly 64 MB", {64, 20, 0x10DE}, 1, 0, 1024, 768, 22},
            {"any vendor ps 3.0, 300 MB", {300, 30, 0x8086}, 4, 1, 1024, 768, 22},
            {"other vendor ps 2.0, 512 MB", {512, 20, 0x8086}, 1, 0, 800, 600, 22},
            {"other vendor ps 2.0, exactly 64 MB", {64, 20, 0x8086}, 0, 0, 800, 600, 22},
            {"NVIDIA ps 1.3, 512 MB", {512, 13, 0x10DE}, 0, 0, 800, 600, 22},
            {"NVIDIA ps 1.4, 8 MB", {8, 14, 0x10DE}, 1, 0, 1024, 768, 23},
            {"no Direct3D, 15 MB", {15, 0, 0}, 0, 0, 800, 600, 23},
            {"no Direct3D, exactly 16 MB", {16, 0, 0}, 0, 0, 800, 600, 22},
    };
    for (const DefaultsCase& Each : Cases) {
        SCOPED_TRACE(Each.szName);
        CSettingsTree Tree;
        PutModuleDefaults(Tree, Each.Facts);
        EXPECT_EQ(Each.nQuality, GetSetting(Tree, Setting::GraphicsQuality));
        EXPECT_EQ(Each.nUseDesktop, GetSetting(Tree, Setting::UseDesktopRes));
        EXPECT_EQ(Each.nWidth, GetSetting(Tree, Setting::ModeWidth));
        EXPECT_EQ(Each.nHeight, GetSetting(Tree, Setting::ModeHeight));
        EXPECT_EQ(Each.nFormat, GetSetting(Tree, Setting::ModeFormat));
    }
}

TEST(ModuleDefaults, AdapterFactsComeFromCapsAndIdentifier)
{
    D3DCAPS9 Caps = {};
    // D3DPS_VERSION fills the high word with 0xFFFF, so major and minor must come from the low two
    // bytes: 1 * 10 + 4 gives 14.
    Caps.PixelShaderVersion = D3DPS_VERSION(1, 4);
    D3DADAPTER_IDENTIFIER9 Identifier = {};
    Identifier.VendorId = 0x1002;
    // One byte short of 128 MB, so whole megabytes rounded down give 127.
    const AdapterFacts Facts = MakeAdapterFacts(Caps, Identifier, 128u * 1048576u - 1);
    EXPECT_EQ(14u, Facts.nPixelShaderLevel);
    EXPECT_EQ(0x1002u, Facts.nVendorId);
    EXPECT_EQ(127u, Facts.nVideoMemoryMB);
}

class ModuleSettingsKey : public ::testing::Test {
protected:
    // Also deleted beforehand, as values left by an interrupted run would spoil the count.
    void SetUp() override { DeleteTestSettings(); }
    void TearDown() override { DeleteTestSettings(); }
};

TEST_F(ModuleSettingsKey, FirstSaveWritesTheTwentyDefaultsAsIntegers)
{
    CSettingsTree Tree;
    PutModuleDefaults(Tree, {512, 20, 0x10DE});
    ASSERT_TRUE(Tree.SaveToRegistry(HKEY_LOCAL_MACHINE, TestSettingsKey().c_str()));

    const char* const Expected[][2]
            = {{"EnableMultiMonitorMode", "2: 1"}, {"ShowBlackScreens", "2: 1"}, {"ShowFPS", "2: 0"},
                    {"GammaControl", "2: 50"}, {"DisableOnMouseActivate", "2: 1"}, {"DisableSound", "2: 0"},
                    {"DisableMusic", "2: 0"}, {"MonitorAspectRatio", "2: 4"}, {"WidescreenMode", "2: 0"},
                    {"GraphicsQuality", "2: 4"}, {"UseDesktopRes", "2: 1"}, {"ModeWidth", "2: 1024"},
                    {"ModeHeight", "2: 768"}, {"ModeFormat", "2: 22"}, {"MusicVolumePercentage", "2: 50"},
                    {"SoundsVolumePercentage", "2: 80"}, {"CameraRockingPercentage", "2: 100"},
                    {"PauseWhenCovered", "2: 1"}, {"PauseOnBattery", "2: 1"}, {"PauseWhenLocked", "2: 1"}};
    for (const auto& Value : Expected) {
        SCOPED_TRACE(Value[0]);
        EXPECT_EQ(Value[1], ReadTestSetting(Value[0]));
    }
    // The loop would miss a value saved under a name it doesn't list; the count catches it.
    EXPECT_EQ(20u, CountTestSettingValues());
}

} // namespace
