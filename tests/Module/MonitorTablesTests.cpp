// The adapter, monitor and mode tables built from Direct3D 9 (a fake one
// describes adapters this machine doesn't have).
#include "InstallationFacts.h"
#include "MonitorTables.h"
#include "ModuleSettings.h"

#include "FakeDirect3D9.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

FakeAdapter MakeAdapter(std::vector<D3DDISPLAYMODE> Modes)
{
    FakeAdapter Adapter;
    Adapter.caps = FakeDirect3D9::HardwareCaps();
    Adapter.modes = std::move(Modes);
    return Adapter;
}

class MonitorTablesBuild : public ::testing::Test {
protected:
    HRESULT Build() { return BuildMonitorTables(&d3d, *pTables, settings, caps); }
    std::vector<std::string> ModeList(DWORD m) const
    {
        std::vector<std::string> List;
        const DeviceRecord* pDevice = pTables->Device(m);
        for (DWORD i = 0; pDevice && i < pDevice->dwNumModes; ++i)
            List.push_back(std::to_string(pDevice->Modes[i].Width) + "x" + std::to_string(pDevice->Modes[i].Height)
                    + "/" + std::to_string(pDevice->Modes[i].Format));
        return List;
    }

    FakeDirect3D9 d3d;
    std::unique_ptr<MonitorTables> pTables {new MonitorTables};
    CSettingsTree settings;
    D3DCAPS9 caps = {};
};

TEST_F(MonitorTablesBuild, ListsDistinctLargeModesLargestFirst)
{
    d3d.adapters.push_back(MakeAdapter(
            {FakeDirect3D9::Mode(800, 600, D3DFMT_X8R8G8B8, 60), FakeDirect3D9::Mode(800, 600, D3DFMT_X8R8G8B8, 75),
                    FakeDirect3D9::Mode(640, 400, D3DFMT_X8R8G8B8), FakeDirect3D9::Mode(1280, 720, D3DFMT_X8R8G8B8),
                    FakeDirect3D9::Mode(1280, 1024, D3DFMT_X8R8G8B8), FakeDirect3D9::Mode(1024, 768, D3DFMT_R5G6B5)}));
    ASSERT_EQ(S_OK, Build());
    ASSERT_EQ(1u, pTables->dwNumMonitors);
    EXPECT_EQ((std::vector<std::string> {"1280x1024/22", "1280x720/22", "800x600/22"}), ModeList(0));
    const DeviceRecord* pDevice = pTables->Device(0);
    EXPECT_EQ(DWORD(D3DCREATE_HARDWARE_VERTEXPROCESSING), pDevice->Modes[0].dwBehavior);
    EXPECT_EQ(D3DFMT_D24X8, pDevice->Modes[0].DepthStencilFormat);
    EXPECT_TRUE(pDevice->bWindowed);
}

TEST_F(MonitorTablesBuild, FallsBackToSixteenBitModesOnlyWithoutUsable32BitOnes)
{
    FakeAdapter Adapter = MakeAdapter({FakeDirect3D9::Mode(640, 400, D3DFMT_X8R8G8B8),
            FakeDirect3D9::Mode(1024, 768, D3DFMT_R5G6B5), FakeDirect3D9::Mode(800, 600, D3DFMT_R5G6B5)});
    Adapter.current.Format = D3DFMT_R5G6B5;
    d3d.adapters.push_back(Adapter);
    ASSERT_EQ(S_OK, Build());
    EXPECT_EQ((std::vector<std::string> {"1024x768/23", "800x600/23"}), ModeList(0));
}

TEST_F(MonitorTablesBuild, SkipsAdaptersWithoutDepthFormatsAndRepairsCurMonitor)
{
    FakeAdapter Unusable = MakeAdapter({FakeDirect3D9::Mode(1024, 768, D3DFMT_X8R8G8B8)});
    Unusable.depthFormats.clear();
    d3d.adapters.push_back(Unusable);
    d3d.adapters.push_back(MakeAdapter({FakeDirect3D9::Mode(1920, 1080, D3DFMT_X8R8G8B8)}));
    d3d.adapters.back().identifier.VendorId = 0x1234;
    settings.Get("CurMonitor") = CSettingsValue(5);
    ASSERT_EQ(S_OK, Build());
    ASSERT_EQ(1u, pTables->dwNumAdapters);
    EXPECT_EQ(0x1234u, pTables->Adapters[0].Identifier.VendorId);
    EXPECT_EQ(0, GetSettingInt(settings, "CurMonitor"));
}

TEST_F(MonitorTablesBuild, FailsWithoutAnyUsableAdapter)
{
    EXPECT_EQ(E_FAIL, Build());
    d3d.adapters.push_back(MakeAdapter({FakeDirect3D9::Mode(320, 240, D3DFMT_X8R8G8B8)}));
    EXPECT_EQ(E_FAIL, Build());
    EXPECT_EQ(0u, pTables->dwNumMonitors);
    EXPECT_EQ(E_FAIL, BuildMonitorTables(nullptr, *pTables, settings, caps));
}

TEST_F(MonitorTablesBuild, DropsWhatTheTablesCannotHold)
{
    std::vector<D3DDISPLAYMODE> Many;
    for (UINT i = 0; i < 300; ++i) Many.push_back(FakeDirect3D9::Mode(640 + i * 8, 480, D3DFMT_X8R8G8B8));
    for (int a = 0; a < 12; ++a) d3d.adapters.push_back(MakeAdapter(Many));
    ASSERT_EQ(S_OK, Build());
    EXPECT_EQ(MonitorTables::kMaxMonitors, pTables->dwNumMonitors);
    EXPECT_EQ(pTables->dwNumMonitors, pTables->dwNumAdapters);
    EXPECT_EQ(ModeWorkList::kMaxModes, pTables->Device(8)->dwNumModes);
}

TEST_F(MonitorTablesBuild, FindsModesBySizeAndFormat)
{
    d3d.adapters.push_back(MakeAdapter(
            {FakeDirect3D9::Mode(1024, 768, D3DFMT_X8R8G8B8), FakeDirect3D9::Mode(800, 600, D3DFMT_X8R8G8B8)}));
    ASSERT_EQ(S_OK, Build());
    EXPECT_EQ(1u, FindModeIndex(*pTables, 0, 800, 600, 85, D3DFMT_X8R8G8B8));
    EXPECT_EQ(0u, FindModeIndex(*pTables, 0, 800, 600, 0, D3DFMT_R5G6B5));
    EXPECT_EQ(0u, FindModeIndex(*pTables, 3, 800, 600, 0, D3DFMT_X8R8G8B8));
}

TEST(ModeWorkListBounds, KeepsAtMostTwentyFormats)
{
    ModeWorkList Work;
    for (int f = 0; f < 40; ++f) Work.AddFormat(static_cast<D3DFORMAT>(100 + f));
    EXPECT_EQ(ModeWorkList::kMaxFormats, Work.dwNumFormats);
}

TEST(DeviceIdKey, IsTheSecondPartOfTheId)
{
    EXPECT_EQ(L"ABC1234", GetDeviceIdKey(L"MONITOR\\ABC1234\\{4d36e96e-e325}\\0001"));
    EXPECT_EQ(L"ABC1234", GetDeviceIdKey(L"DISPLAY\\ABC1234\\4&1a2b3c&0&UID1"));
    EXPECT_EQ(L"ABC1234", GetDeviceIdKey(L"DISPLAY\\ABC1234"));
    EXPECT_EQ(L"", GetDeviceIdKey(L"NOBACKSLASH"));
    EXPECT_EQ(L"", GetDeviceIdKey(L""));
}

TEST(StoredTexts, LanguageCodeNeedsTheExactTypedText)
{
    const char* const Cases[][2] = {{"3: de", "de"}, {"3: fr", "fr"}, {"3: ru", "ru"}, {"3: en", "en"}, {"3: DE", "en"},
            {"de", "en"}, {"", "en"}, {"3: de ", "en"}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case[0]);
        EXPECT_EQ(Case[1], LanguageCodeFromText(Case[0]));
    }
}

TEST(StoredTexts, MonitorNumberFromTheIntegerText)
{
    EXPECT_EQ(1, MonitorNumberFromText("2: 1"));
    EXPECT_EQ(12, MonitorNumberFromText("2:   12"));
    EXPECT_EQ(-1, MonitorNumberFromText("2"));
    EXPECT_EQ(-1, MonitorNumberFromText("2: x"));
    EXPECT_EQ(-1, MonitorNumberFromText("2: -3"));
    EXPECT_EQ(-1, MonitorNumberFromText("2: 99999999999999999999"));
}

} // namespace
