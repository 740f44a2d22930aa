// The display facts: adapter identifier and memory by monitor, with the fall-backs the framework relies on.
#include "Utils/DisplayFacts.h"
#include "Utils/DisplayDeviceSource.h"
#include "Utils/NotedVideoMemory.h"
#include "Utils/ProductIdentity.h"
#include "Utils/SystemUtils.h"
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

// An adapter of the tests' own display name, so that no note of a real start is touched.
D3DADAPTER_IDENTIFIER9 NotedAdapter()
{
    D3DADAPTER_IDENTIFIER9 adapter = {};
    std::strcpy(adapter.DeviceName, "\\\\.\\DISPLAY_NOTE_TEST");
    std::strcpy(adapter.Description, "Test Adapter 9000");
    adapter.VendorId = 0x10de;
    adapter.DeviceId = 0x06cd;
    adapter.DriverVersion.HighPart = MAKELONG(13, 21);
    adapter.DriverVersion.LowPart = MAKELONG(9135, 10);
    return adapter;
}

void WriteNote(const D3DADAPTER_IDENTIFIER9& adapter, const std::string& text)
{
    ASSERT_EQ(S_OK, WriteRegistryString(HKEY_CURRENT_USER, kDisplayFactsKey, adapter.DeviceName, text, false));
}

// A note is taken only whole and for the same display, adapter and driver; anything else reads as no note, and the
// probes are asked again.
TEST(DisplayFacts, ANoteIsTakenOnlyWholeAndForItsOwnAdapterAndDriver)
{
    const D3DADAPTER_IDENTIFIER9 adapter = NotedAdapter();
    const std::string identity = NotedAdapterIdentity(adapter);
    NoteVideoMemory(adapter, 3ull << 30);
    EXPECT_EQ(ReadNotedVideoMemory(adapter), 3ull << 30);

    D3DADAPTER_IDENTIFIER9 newDriver = adapter;
    newDriver.DriverVersion.LowPart = MAKELONG(9200, 10);
    D3DADAPTER_IDENTIFIER9 otherCard = adapter;
    otherCard.DeviceId = 0x1c82;
    D3DADAPTER_IDENTIFIER9 otherSubsystem = adapter;
    otherSubsystem.SubSysId = 0x37981458;
    D3DADAPTER_IDENTIFIER9 renamed = adapter;
    std::strcpy(renamed.Description, "Test Adapter 9000 Ti");
    for (const D3DADAPTER_IDENTIFIER9* other : {&newDriver, &otherCard, &otherSubsystem, &renamed})
        EXPECT_EQ(ReadNotedVideoMemory(*other), 0u) << NotedAdapterIdentity(*other);
    D3DADAPTER_IDENTIFIER9 otherDisplay = adapter;
    std::strcpy(otherDisplay.DeviceName, "\\\\.\\DISPLAY_NOTE_TEST2");
    EXPECT_EQ(ReadNotedVideoMemory(otherDisplay), 0u);

    const struct {
        std::string text;
        UINT64 read;
    } notes[] = {
            {identity + "\n1073741824", 1ull << 30},
            {identity + "\n", 0},
            {identity + "1073741824", 0},
            {identity + " \n1073741824", 0},
            {identity + "\n1073741824 MB", 0},
            {identity + "\n-1073741824", 0},
            {identity + "\n0x40000000", 0},
            {identity + "\n99999999999999999999", 0},
            {identity + "\n1099511627777", 0}, // over the largest size any adapter has
            {"\n1073741824", 0},
            {"garbage", 0},
    };
    for (const auto& note : notes) {
        WriteNote(adapter, note.text);
        EXPECT_EQ(ReadNotedVideoMemory(adapter), note.read) << note.text;
    }

    // A description in the system's code page ("\x99" is the trade mark sign in Windows-1252) is noted as it reads.
    D3DADAPTER_IDENTIFIER9 trademark = adapter;
    std::strcpy(trademark.Description, "Radeon\x99 Test Adapter");
    NoteVideoMemory(trademark, 5ull << 30);
    EXPECT_EQ(ReadNotedVideoMemory(trademark), 5ull << 30);

    // What no probe could tell is not noted: the note before it stays.
    NoteVideoMemory(adapter, 2ull << 30);
    NoteVideoMemory(adapter, 0);
    EXPECT_EQ(ReadNotedVideoMemory(adapter), 2ull << 30);
    DeleteRegistryValue(HKEY_CURRENT_USER, kDisplayFactsKey, adapter.DeviceName, false);
    EXPECT_EQ(ReadNotedVideoMemory(adapter), 0u);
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
