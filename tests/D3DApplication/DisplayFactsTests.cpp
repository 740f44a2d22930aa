// The display facts: adapter identifier and memory by monitor, with the fall-backs the framework relies on.
#include "Utils/DisplayFacts.h"
#include "Utils/DisplayDeviceSource.h"
#include "Utils/SystemLibrary.h"
#include "FrameworkTestApp.h"
#include "D3DApplicationTestAccess.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

namespace {

struct ListedDevice {
    const char* name;
    const char* id;
    DWORD flags;
};

class ListedDevices : public IDisplayDeviceSource {
public:
    explicit ListedDevices(std::vector<ListedDevice> list) : m_list(std::move(list)) { }
    bool GetDevice(DWORD index, DISPLAY_DEVICEA& device) const override
    {
        if (index >= m_list.size()) return false;
        device = {};
        std::strcpy(device.DeviceName, m_list[index].name);
        std::strcpy(device.DeviceID, m_list[index].id);
        device.StateFlags = m_list[index].flags;
        return true;
    }
    bool GetFirstMonitor(const char*, DISPLAY_DEVICEA&) const override { return false; }
    bool GetCurrentSettings(const char*, DEVMODEA&) const override { return false; }
    HMONITOR GetMonitorFromRect(const RECT&) const override { return nullptr; }

private:
    std::vector<ListedDevice> m_list;
};

constexpr DWORD kAttached = DISPLAY_DEVICE_ATTACHED_TO_DESKTOP;

TEST(DisplayFacts, TheDeviceIdComesFromTheFirstAttachedNonMirroringDeviceOfThatName)
{
    const ListedDevices devices({
            {"\\\\.\\DISPLAY1", "PCI\\MIRROR", kAttached | DISPLAY_DEVICE_MIRRORING_DRIVER},
            {"\\\\.\\DISPLAY1", "PCI\\DETACHED", 0},
            {"\\\\.\\display1", "PCI\\VEN_10DE&DEV_06CD", kAttached},
            {"\\\\.\\DISPLAY1", "PCI\\LATER", kAttached},
    });
    std::wstring id;
    ASSERT_TRUE(FindDisplayDeviceId(devices, "\\\\.\\DISPLAY1", id));
    EXPECT_EQ(id, L"PCI\\VEN_10DE&DEV_06CD");
    EXPECT_FALSE(FindDisplayDeviceId(devices, "\\\\.\\DISPLAY7", id));
}

TEST(DisplayFacts, DiagnosticMemoryTextIsMegabytesInAWideCount)
{
    EXPECT_EQ(ParseDisplayMemoryText(L"2048 MB"), 2147483648ull);
    EXPECT_EQ(ParseDisplayMemoryText(L"4096 MB"), 4294967296ull);
    EXPECT_EQ(ParseDisplayMemoryText(L"12288 MB"), 12884901888ull);
    EXPECT_EQ(ParseDisplayMemoryText(L"n/a"), 0ull);
    EXPECT_EQ(ParseDisplayMemoryText(nullptr), 0ull);
}

TEST(DisplayFacts, AMonitorDirectDrawDoesNotListFailsEveryProbe)
{
    const HMONITOR unknown = reinterpret_cast<HMONITOR>(static_cast<UINT_PTR>(0x7654321));
    std::wstring id = L"unchanged";
    EXPECT_EQ(GetAdapterDeviceId(unknown, id), E_FAIL);
    UINT64 size = 123;
    EXPECT_EQ(GetAdapterRamWmi(unknown, &size), E_FAIL);
    EXPECT_EQ(size, 0u);
    size = 123;
    EXPECT_EQ(GetAdapterRamDxDiag(unknown, &size), E_FAIL);
    EXPECT_EQ(size, 0u);
    for (const char* display : {"\\\\.\\NODISPLAY7", "", static_cast<const char*>(nullptr)}) {
        size = 123;
        EXPECT_EQ(GetAdapterRamWmi(display, &size), E_FAIL) << (display ? display : "(none)");
        EXPECT_EQ(size, 0u);
    }
}

// The start asks WMI by the display Direct3D names for its adapter: the device found is the one DirectDraw's
// enumeration finds for that adapter's monitor, and under Wine WMI matches neither.
TEST(DisplayFacts, TheDisplayDirect3DNamesGivesTheDeviceDirectDrawFindsForItsMonitor)
{
    IDirect3D9* pD3D = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(pD3D, nullptr);
    D3DADAPTER_IDENTIFIER9 identifier = {};
    ASSERT_EQ(pD3D->GetAdapterIdentifier(D3DADAPTER_DEFAULT, 0, &identifier), D3D_OK);
    const HMONITOR monitor = pD3D->GetAdapterMonitor(D3DADAPTER_DEFAULT);
    EXPECT_EQ(pD3D->Release(), 0u);

    std::wstring byMonitor;
    ASSERT_EQ(GetAdapterDeviceId(monitor, byMonitor), S_OK);
    std::wstring byDisplay;
    ASSERT_TRUE(FindDisplayDeviceId(GetSystemDisplayDevices(), identifier.DeviceName, byDisplay))
            << identifier.DeviceName;
    EXPECT_EQ(byDisplay, byMonitor);
    UINT64 size = 123;
    EXPECT_EQ(GetAdapterRamWmi(identifier.DeviceName, &size), E_FAIL);
    EXPECT_EQ(size, 0u);
}

// What the probes find for the real monitor under Wine: neither matches the monitor's adapter, so both
// fail cleanly with nothing stored, and the video memory comes from DirectDraw (below).
TEST(DisplayFacts, UnderWineNeitherProbeMatchesTheMonitorsAdapter)
{
    const POINT origin = {0, 0};
    const HMONITOR primary = MonitorFromPoint(origin, MONITOR_DEFAULTTOPRIMARY);
    using MonitorProbe = HRESULT (*)(HMONITOR, UINT64*);
    for (MonitorProbe probe : std::initializer_list<MonitorProbe>{&GetAdapterRamWmi, &GetAdapterRamDxDiag}) {
        UINT64 size = 123;
        EXPECT_EQ(probe(primary, &size), E_FAIL);
        EXPECT_EQ(size, 0u);
    }
}

TEST(DisplayFacts, TotalVideoMemoryPrefersTheProbedValueAndFallsBackToDirectDraw)
{
    FakeFrameworkPlatform platform;
    FrameworkTestApp app(platform);
    CD3DApplicationTestAccess::VideoMemory(app) = 6ull << 30; // more than a 32-bit count holds
    EXPECT_EQ(CD3DApplicationTestAccess::GetTotalVideoMemory(app), 6ull << 30);
    CD3DApplicationTestAccess::VideoMemory(app) = 0;
    const UINT64 fromDirectDraw = CD3DApplicationTestAccess::GetTotalVideoMemory(app);
    CD3DApplicationTestAccess::VideoMemory(app) = ~UINT64(0);
    EXPECT_EQ(CD3DApplicationTestAccess::GetTotalVideoMemory(app), fromDirectDraw);
    EXPECT_GT(fromDirectDraw, 0u) << "DirectDraw reports the video memory";
}

TEST(DisplayFacts, SystemLibrariesComeFromTheSystemFolder)
{
    char systemFolder[MAX_PATH] = {};
    GetSystemDirectoryA(systemFolder, MAX_PATH);
    for (const char* name : {"ddraw.dll", "dwmapi.dll", "ole32.dll"}) {
        HMODULE module = LoadSystemLibrary(name);
        ASSERT_NE(module, nullptr) << name;
        char path[MAX_PATH] = {};
        GetModuleFileNameA(module, path, MAX_PATH);
        EXPECT_EQ(lstrcmpiA(path, (std::string(systemFolder) + "\\" + name).c_str()), 0) << path;
        FreeLibrary(module);
    }
    EXPECT_EQ(LoadSystemLibrary("no-such-library-here.dll"), nullptr);
}

} // namespace
