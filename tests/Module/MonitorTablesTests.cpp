// The adapter, monitor and mode tables built from Direct3D 9 (a fake one
// describes adapters this machine doesn't have).
#include "InstallationFacts.h"
#include "MonitorTables.h"
#include "ModuleSettings.h"

#include "FakeDirect3D9.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>

namespace {

// Copies the given modes in the order listed. The other fields keep the fake's defaults, so a test
// that needs another identifier, depth format or desktop mode changes them on the adapter itself,
// before or after pushing it but ahead of Build().
FakeAdapter MakeAdapter(std::vector<D3DDISPLAYMODE> Modes)
{
    FakeAdapter Adapter;
    Adapter.caps = FakeDirect3D9::HardwareCaps();
    Adapter.modes = std::move(Modes);
    return Adapter;
}

// Build() reads the adapters and settings as they are at the call, so a test fills both first.
// Some tests call it again on the same tables.
class MonitorTablesBuild : public ::testing::Test {
protected:
    HRESULT Build() { return BuildMonitorTables(&d3d, *pTables, settings, caps); }
    // Writes each mode as "WIDTHxHEIGHT/FORMAT", the format as its number: 22 is D3DFMT_X8R8G8B8,
    // 23 is D3DFMT_R5G6B5. The refresh rate is left out. A monitor without a device gives an empty
    // list, so the comparison fails instead of the test crashing.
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

// Six modes go in and three come out. The two 800x600 modes differ only in refresh rate and become
// one, 640x400 is too small, and the 16-bit 1024x768 is dropped because usable 32-bit modes exist.
// The two modes 1280 wide are ordered by height.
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

// The only 32-bit mode is 640x400, which the size limit drops, so the list is built from the
// 16-bit modes instead, again largest first.
TEST_F(MonitorTablesBuild, FallsBackToSixteenBitModesOnlyWithoutUsable32BitOnes)
{
    FakeAdapter Adapter = MakeAdapter({FakeDirect3D9::Mode(640, 400, D3DFMT_X8R8G8B8),
            FakeDirect3D9::Mode(1024, 768, D3DFMT_R5G6B5), FakeDirect3D9::Mode(800, 600, D3DFMT_R5G6B5)});
    Adapter.current.Format = D3DFMT_R5G6B5;
    d3d.adapters.push_back(Adapter);
    ASSERT_EQ(S_OK, Build());
    EXPECT_EQ((std::vector<std::string> {"1024x768/23", "800x600/23"}), ModeList(0));
}

// A skipped adapter leaves no gap in the tables: the second adapter of the fake becomes entry 0.
TEST_F(MonitorTablesBuild, SkipsAdaptersWithoutDepthFormatsAndRepairsCurMonitor)
{
    FakeAdapter Unusable = MakeAdapter({FakeDirect3D9::Mode(1024, 768, D3DFMT_X8R8G8B8)});
    Unusable.depthFormats.clear();
    d3d.adapters.push_back(Unusable);
    d3d.adapters.push_back(MakeAdapter({FakeDirect3D9::Mode(1920, 1080, D3DFMT_X8R8G8B8)}));
    // Marks the second adapter, so the check on entry 0 can tell which of the two was kept.
    d3d.adapters.back().identifier.VendorId = 0x1234;
    // With one monitor left, 5 is out of range. The build writes the repaired value, 0, back into
    // the settings tree.
    settings.Get("CurMonitor") = CSettingsValue(5);
    ASSERT_EQ(S_OK, Build());
    ASSERT_EQ(1u, pTables->dwNumAdapters);
    EXPECT_EQ(0x1234u, pTables->Adapters[0].Identifier.VendorId);
    EXPECT_EQ(0, GetSetting(settings, Setting::CurMonitor));
}

// Three ways to fail: no adapter at all, an adapter whose only mode is too small, and no Direct3D
// object. The monitor count must be 0 after a failure, because callers read the tables by it.
TEST_F(MonitorTablesBuild, FailsWithoutAnyUsableAdapter)
{
    EXPECT_EQ(E_FAIL, Build());
    d3d.adapters.push_back(MakeAdapter({FakeDirect3D9::Mode(320, 240, D3DFMT_X8R8G8B8)}));
    EXPECT_EQ(E_FAIL, Build());
    EXPECT_EQ(0u, pTables->dwNumMonitors);
    EXPECT_EQ(E_FAIL, BuildMonitorTables(nullptr, *pTables, settings, caps));
}

// What is too much is cut off and the build still succeeds. The 12 adapters and 300 modes must
// stay at or above the two limits, or the counts compared here are not reached.
TEST_F(MonitorTablesBuild, DropsWhatTheTablesCannotHold)
{
    std::vector<D3DDISPLAYMODE> Many;
    // The width grows by 8 each time, from 640 to 3032, so all 300 modes are distinct. Equal sizes
    // would be merged and the list would not fill up.
    for (UINT i = 0; i < 300; ++i) Many.push_back(FakeDirect3D9::Mode(640 + i * 8, 480, D3DFMT_X8R8G8B8));
    for (int a = 0; a < 12; ++a) d3d.adapters.push_back(MakeAdapter(Many));
    ASSERT_EQ(S_OK, Build());
    EXPECT_EQ(MonitorTables::kMaxMonitors, pTables->dwNumMonitors);
    EXPECT_EQ(pTables->dwNumMonitors, pTables->dwNumAdapters);
    // Index 8 is the ninth monitor, so this line needs kMaxMonitors to be at least 9.
    EXPECT_EQ(ModeWorkList::kMaxModes, pTables->Device(8)->dwNumModes);
}

// The list is sorted, so 1024x768 is index 0 and 800x600 is index 1. The 85 does not prevent the
// match. A format that isn't listed and a monitor that doesn't exist both give 0, so a caller
// can't tell "not found" from the first mode.
TEST_F(MonitorTablesBuild, FindsModesBySizeAndFormat)
{
    d3d.adapters.push_back(MakeAdapter(
            {FakeDirect3D9::Mode(1024, 768, D3DFMT_X8R8G8B8), FakeDirect3D9::Mode(800, 600, D3DFMT_X8R8G8B8)}));
    ASSERT_EQ(S_OK, Build());
    EXPECT_EQ(1u, FindModeIndex(*pTables, 0, 800, 600, 85, D3DFMT_X8R8G8B8));
    EXPECT_EQ(0u, FindModeIndex(*pTables, 0, 800, 600, 0, D3DFMT_R5G6B5));
    EXPECT_EQ(0u, FindModeIndex(*pTables, 3, 800, 600, 0, D3DFMT_X8R8G8B8));
}

// The saved size and format are looked up while each adapter is being built. In the last row the
// list of monitor 1 is 1280x1024, 1024x768, so the saved mode is found there at index 1.
TEST_F(MonitorTablesBuild, TheCurrentModeIsTheSavedOneOfTheMonitorNamedByCurMonitor)
{
    const std::vector<D3DDISPLAYMODE> Modes = {FakeDirect3D9::Mode(1920, 1080, D3DFMT_X8R8G8B8),
            FakeDirect3D9::Mode(1280, 1024, D3DFMT_X8R8G8B8), FakeDirect3D9::Mode(1024, 768, D3DFMT_X8R8G8B8)};
    d3d.adapters.push_back(MakeAdapter(Modes));
    d3d.adapters.push_back(MakeAdapter({Modes[1], Modes[2]}));
    const struct {
        int nCurMonitor, nWidth;
        DWORD dwFirst, dwSecond;
    } Cases[] = {
            {0, 1024, 2, 2}, // the second adapter still searches monitor 0's list
            {0, 1280, 1, 1},
            {0, 999, 0, 0}, // a mode the monitor no longer offers: the largest
            {1, 1024, 0, 1}, // while the first is built, monitor 1 has no device yet
    };
    for (const auto& Case : Cases) {
        // Names the failing row in the output: monitor 1 with width 1024 shows as 11024.
        SCOPED_TRACE(Case.nCurMonitor * 10000 + Case.nWidth);
        settings.Get("CurMonitor") = CSettingsValue(Case.nCurMonitor);
        settings.Get("ModeWidth") = CSettingsValue(Case.nWidth);
        // Gives 1024x768 and 1280x1024, which are both offered, and 999x1024, which no adapter
        // has.
        settings.Get("ModeHeight") = CSettingsValue(Case.nWidth == 1024 ? 768 : 1024);
        settings.Get("ModeFormat") = CSettingsValue(int(D3DFMT_X8R8G8B8));
        // Each pass builds into the tables the pass before filled. The last row expects 0 for the
        // first adapter, which holds only if the build clears the old devices before it starts.
        ASSERT_EQ(S_OK, Build());
        EXPECT_EQ(Case.dwFirst, pTables->Device(0)->dwCurrentMode);
        EXPECT_EQ(Case.dwSecond, pTables->Device(1)->dwCurrentMode);
    }
}

namespace {
// Refuses the behaviours it is told to and records every question.
struct RecordingConfirmation final : IDeviceConfirmation {
    // The question is recorded before it is answered, so refused behaviours appear in the list
    // too, in the order asked.
    HRESULT ConfirmDevice(const D3DCAPS9&, DWORD dwBehavior, D3DFORMAT Format) override
    {
        Asked.push_back(std::to_string(dwBehavior) + "/" + std::to_string(Format));
        return Refused.count(dwBehavior) ? E_FAIL : S_OK;
    }
    bool FindDepthStencilFormat(IDirect3D9* pD3D, UINT nOrdinal, D3DDEVTYPE DeviceType, D3DFORMAT BackBufferFormat,
            D3DFORMAT* pDepthStencil) override
    {
        // The leading :: is needed: without it the name would mean this member, which would call
        // itself without end.
        return ::FindDepthStencilFormat(pD3D, nOrdinal, DeviceType, BackBufferFormat, pDepthStencil);
    }
    std::set<DWORD> Refused;
    std::vector<std::string> Asked;
};
} // namespace

// Hardware vertex processing is asked for first when the adapter can transform, and software only
// after a refusal. An adapter without that ability is asked for software alone. When both are
// refused, its single mode is lost and the build fails.
TEST_F(MonitorTablesBuild, TheConfirmationHookChoosesTheVertexProcessing)
{
    const std::string Hardware = std::to_string(D3DCREATE_HARDWARE_VERTEXPROCESSING) + "/22";
    const std::string Software = std::to_string(D3DCREATE_SOFTWARE_VERTEXPROCESSING) + "/22";
    const struct {
        bool bHardwareTransform;
        std::set<DWORD> Refused;
        HRESULT hrBuild;
        DWORD dwBehavior;
        std::vector<std::string> Asked;
    } Cases[] = {
            {true, {}, S_OK, D3DCREATE_HARDWARE_VERTEXPROCESSING, {Hardware}},
            {true, {D3DCREATE_HARDWARE_VERTEXPROCESSING}, S_OK, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                    {Hardware, Software}},
            {false, {}, S_OK, D3DCREATE_SOFTWARE_VERTEXPROCESSING, {Software}},
            {true, {D3DCREATE_HARDWARE_VERTEXPROCESSING, D3DCREATE_SOFTWARE_VERTEXPROCESSING}, E_FAIL, 0,
                    {Hardware, Software}},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Asked.size() * 10 + Case.Refused.size());
        // Without this the adapters of earlier rows would be built as well, and their questions
        // would be added to the recorded ones.
        d3d.adapters.clear();
        d3d.adapters.push_back(MakeAdapter({FakeDirect3D9::Mode(1024, 768, D3DFMT_X8R8G8B8)}));
        // Clears every capability bit, among them the one for hardware transform and lighting.
        if (!Case.bHardwareTransform) d3d.adapters[0].caps.DevCaps = 0;
        RecordingConfirmation Confirm;
        Confirm.Refused = Case.Refused;
        EXPECT_EQ(Case.hrBuild, BuildMonitorTables(&d3d, *pTables, settings, caps, Confirm));
        EXPECT_EQ(Case.Asked, Confirm.Asked);
        // A failed build leaves no monitor whose mode could be read.
        if (Case.hrBuild == S_OK) {
            EXPECT_EQ(Case.dwBehavior, pTables->Device(0)->Modes[0].dwBehavior);
        }
    }
}

// The result is the adapter's index, or -1. Case matters, as the lower-case name shows, and a null
// name is answered with -1 too.
TEST_F(MonitorTablesBuild, AdaptersAreFoundByTheirExactDeviceName)
{
    for (const char* szName : {"\\\\.\\DISPLAY1", "\\\\.\\DISPLAY2"}) {
        d3d.adapters.push_back(MakeAdapter({FakeDirect3D9::Mode(1024, 768, D3DFMT_X8R8G8B8)}));
        strcpy(d3d.adapters.back().identifier.DeviceName, szName);
    }
    ASSERT_EQ(S_OK, Build());
    EXPECT_EQ(1, FindAdapterByDeviceName(*pTables, "\\\\.\\DISPLAY2"));
    EXPECT_EQ(0, FindAdapterByDeviceName(*pTables, "\\\\.\\DISPLAY1"));
    EXPECT_EQ(-1, FindAdapterByDeviceName(*pTables, "\\\\.\\display1"));
    EXPECT_EQ(-1, FindAdapterByDeviceName(*pTables, "\\\\.\\DISPLAY3"));
    EXPECT_EQ(-1, FindAdapterByDeviceName(*pTables, nullptr));
}

// This test asks the real desktop and needs a display. It compares the first display device with
// the primary monitor's origin and size, so the two must be the same.
TEST_F(MonitorTablesBuild, TheDisplayDevicesGiveTheMonitorsOfTheDesktop)
{
    DISPLAY_DEVICEA Primary = {};
    // EnumDisplayDevicesA needs the structure's size set before the call.
    Primary.cb = sizeof(Primary);
    ASSERT_TRUE(EnumDisplayDevicesA(nullptr, 0, &Primary, 0));
    d3d.adapters.push_back(MakeAdapter({FakeDirect3D9::Mode(1024, 768, D3DFMT_X8R8G8B8)}));
    // The fake adapter takes the real device's name, which is what links the monitor to adapter 0
    // below.
    strcpy(d3d.adapters.back().identifier.DeviceName, Primary.DeviceName);
    ASSERT_EQ(S_OK, Build());
    // Has to follow Build(), since the monitors are matched against the adapters it put into the
    // tables.
    FillMonitorsFromDisplayDevices(*pTables);
    ASSERT_GE(pTables->dwNumMonitors, 1u);
    const MonitorRecord& Monitor = pTables->Monitors[0];
    EXPECT_STREQ(Primary.DeviceString, Monitor.szDescription);
    EXPECT_EQ(0, Monitor.nAdapter) << "the adapter of the same device name";
    EXPECT_EQ(0, Monitor.rcMonitor.left);
    EXPECT_EQ(0, Monitor.rcMonitor.top);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), Monitor.rcMonitor.right);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), Monitor.rcMonitor.bottom);
    EXPECT_EQ(MonitorFromPoint(POINT {0, 0}, MONITOR_DEFAULTTOPRIMARY), Monitor.hMonitor);
}

TEST(ModeWorkListBounds, KeepsAtMostTwentyFormats)
{
    ModeWorkList Work;
    // The values run from 100 to 139 without a repeat, so it is the limit that stops the count and
    // not the merging of equal formats.
    for (int f = 0; f < 40; ++f) Work.AddFormat(static_cast<D3DFORMAT>(100 + f));
    EXPECT_EQ(ModeWorkList::kMaxFormats, Work.dwNumFormats);
}

// The key is the text between the first and second backslash, or up to the end when there is no
// second. Without a backslash it is empty. MONITOR and DISPLAY ids of one model therefore give the
// same key.
TEST(DeviceIdKey, IsTheSecondPartOfTheId)
{
    EXPECT_EQ(L"ABC1234", GetDeviceIdKey(L"MONITOR\\ABC1234\\{4d36e96e-e325}\\0001"));
    EXPECT_EQ(L"ABC1234", GetDeviceIdKey(L"DISPLAY\\ABC1234\\4&1a2b3c&0&UID1"));
    EXPECT_EQ(L"ABC1234", GetDeviceIdKey(L"DISPLAY\\ABC1234"));
    EXPECT_EQ(L"", GetDeviceIdKey(L"NOBACKSLASH"));
    EXPECT_EQ(L"", GetDeviceIdKey(L""));
}

// Other case, a missing type prefix or a trailing space all fall back to "en".
TEST(StoredTexts, LanguageCodeNeedsTheExactTypedText)
{
    const char* const Cases[][2] = {{"3: de", "de"}, {"3: fr", "fr"}, {"3: ru", "ru"}, {"3: en", "en"}, {"3: DE", "en"},
            {"de", "en"}, {"", "en"}, {"3: de ", "en"}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case[0]);
        EXPECT_EQ(Case[1], LanguageCodeFromText(Case[0]));
    }
}

// Spaces after the colon are skipped. Missing, non-numeric, negative and overflowing numbers all
// give -1, so a number too long for an int does not wrap into a valid monitor.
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
