// The monitor table, built from a display-device list of the test's own, and the window of the monitor in use.
#include "D3DApplication/d3dapp/MonitorTable.h"
#include "Utils/DisplayDeviceSource.h"
#include "Utils/NotedVideoMemory.h"
#include "Utils/ProductIdentity.h"
#include "Utils/SystemUtils.h"
#include "FrameworkTestApp.h"
#include "D3DApplicationTestAccess.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Each row describes one display: the tests fill a vector of rows, the device source below turns a
// row into the structures Windows would return, and BuildMonitorTable or the framework's
// EnumerateMonitors builds the monitor table from those. The window tests then check what
// CreateMainWindow makes of that table. Rows are written as brace lists, so the members' order
// matters: swapping name and description, both const char*, would still compile.
struct FakeDisplay {
    const char* name;
    const char* description;
    DWORD flags;
    POINT position;
    DWORD width, height, frequency;
};

// Answers from the displays vector at call time and keeps no other state, so a test may replace
// the rows and enumerate again. A display's place in the vector is its device index; its settings
// are found by name instead.
class FakeDisplayDevices : public IDisplayDeviceSource {
public:
    std::vector<FakeDisplay> displays;

    bool GetDevice(DWORD index, DISPLAY_DEVICEA& device) const override
    {
        if (index >= displays.size()) return false;
        device = {};
        device.cb = sizeof(device);
        std::strcpy(device.DeviceName, displays[index].name);
        std::strcpy(device.DeviceString, displays[index].description);
        std::strcpy(device.DeviceID, "PCI\\VEN_10DE&DEV_06CD");
        device.StateFlags = displays[index].flags;
        return true;
    }
    bool GetFirstMonitor(const char* deviceName, DISPLAY_DEVICEA& monitor) const override
    {
        monitor = {};
        std::strcpy(monitor.DeviceString, (std::string("Monitor on ") + deviceName).c_str());
        return true;
    }
    bool GetCurrentSettings(const char* deviceName, DEVMODEA& mode) const override
    {
        for (const FakeDisplay& display : displays) {
            // The first row with the name wins, and the comparison is case-sensitive. A name
            // without a row gives false and leaves mode as the caller had it.
            if (std::strcmp(display.name, deviceName) != 0) continue;
            mode = {};
            mode.dmPosition.x = display.position.x;
            mode.dmPosition.y = display.position.y;
            mode.dmPelsWidth = display.width;
            mode.dmPelsHeight = display.height;
            mode.dmDisplayFrequency = display.frequency;
            return true;
        }
        return false;
    }
    // The handle is worked out from the left edge alone: left 0 gives 0x1001, left -800 gives
    // 0xCE1, and the added numbers keep it from null for the edges used here. Rectangles that
    // share a left edge share a handle.
    HMONITOR GetMonitorFromRect(const RECT& rect) const override
    {
        // A made-up handle per rectangle; the framework only compares it with null.
        return reinterpret_cast<HMONITOR>(static_cast<UINT_PTR>(0x1000 + rect.left + 1));
    }
};

constexpr DWORD kOnDesktop = DISPLAY_DEVICE_ATTACHED_TO_DESKTOP;
constexpr DWORD kPrimary = DISPLAY_DEVICE_ATTACHED_TO_DESKTOP | DISPLAY_DEVICE_PRIMARY_DEVICE;

// Two adapters in the table: DISPLAY1 and DISPLAY3.
class MonitorTableBuild : public ::testing::Test {
protected:
    // The device name is what ties a display to an adapter: DISPLAY1 leads to adapter 0 and
    // DISPLAY3 to adapter 1. The four leading backslashes are escaped and make two in the string.
    void SetUp() override
    {
        std::strcpy(adapters[0].d3dAdapterIdentifier.DeviceName, "\\\\.\\DISPLAY1");
        std::strcpy(adapters[1].d3dAdapterIdentifier.DeviceName, "\\\\.\\DISPLAY3");
    }
    DWORD Build() { return BuildMonitorTable(devices, adapters, 2, monitors); }

    FakeDisplayDevices devices;
    D3DAdapterInfo adapters[2] = {};
    D3DMonitorInfo monitors[kMaxMonitors] = {};
};

// Four devices go in and two entries come out. The mirroring driver is dropped though it is
// attached, the detached card because it has no flags, and the others keep their order: the device
// at index 3 becomes entry 1.
TEST_F(MonitorTableBuild, ListsAttachedMonitorsWithTheirAdapterAndLogsEach)
{
    devices.displays = {
            {"\\\\.\\DISPLAY1", "Primary card", kPrimary, {500, 500}, 1280, 1024, 60},
            {"\\\\.\\DISPLAY2", "Mirror", kOnDesktop | DISPLAY_DEVICE_MIRRORING_DRIVER, {0, 0}, 1280, 1024, 60},
            {"\\\\.\\DISPLAY4", "Detached", 0, {0, 0}, 800, 600, 60},
            {"\\\\.\\DISPLAY3", "Second card", kOnDesktop, {1280, -100}, 1920, 1080, 75},
    };
    const TestSupport::LogCapture mark;
    ASSERT_EQ(Build(), 2u);
    const D3DMonitorInfo& first = monitors[0];
    EXPECT_STREQ(first.szDeviceString, "Primary card");
    EXPECT_STREQ(first.szMonitorString, "Monitor on \\\\.\\DISPLAY1");
    EXPECT_EQ(first.nAdapter, 0);
    // The primary monitor sits at the origin whatever its settings say.
    EXPECT_EQ(first.rcMonitor.left, 0);
    // From the origin the right edge is 0 + 1280; with the row's own x of 500 it would be 1780.
    EXPECT_EQ(first.rcMonitor.right, 1280);
    EXPECT_NE(first.hMonitor, nullptr);

    const D3DMonitorInfo& second = monitors[1];
    EXPECT_STREQ(second.szDeviceString, "Second card");
    EXPECT_EQ(second.nAdapter, 1);
    EXPECT_EQ(second.rcMonitor.left, 1280);
    EXPECT_EQ(second.rcMonitor.top, -100);
    // The edges are position plus size: 1280 + 1920 = 3200 across and -100 + 1080 = 980 down. A
    // display that reaches above the primary has a negative top.
    EXPECT_EQ(second.rcMonitor.right, 3200);
    EXPECT_EQ(second.rcMonitor.bottom, 980);
    EXPECT_EQ(second.dwRefreshRate, 75u);

    const std::string log = mark.Messages();
    EXPECT_NE(log.find("Monitor 0 found. l: 0 r: 1280 t: 0 b: 1024 60 Hz\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Monitor 1 found. l: 1280 r: 3200 t: -100 b: 980 75 Hz\n"), std::string::npos) << log;
    EXPECT_EQ(FindMonitorInTable(monitors, 2, 1), 1);
    // Not found is -1, so the result has to be checked before it serves as an index.
    EXPECT_EQ(FindMonitorInTable(monitors, 2, 5), -1);
}

// Twelve attached devices are offered and nine are taken. Their name belongs to neither adapter,
// so a monitor without a matching adapter still takes up an entry.
TEST_F(MonitorTableBuild, StopsAfterNineMonitors)
{
    // Settings are looked up by name and the rows share one, so each device reports the first
    // row's position, 0, whatever i * 100 says. Only the count is checked.
    for (int i = 0; i < 12; ++i)
        devices.displays.push_back({"\\\\.\\DISPLAY9", "Card", kOnDesktop, {i * 100, 0}, 100, 100, 60});
    EXPECT_EQ(Build(), 9u);
}

// The framework fills its table from its display-device source and gives the monitor in use the main window.
class MonitorTableTest : public ::testing::Test {
protected:
    // The framework gets its device source and adapter names here, but no monitors: each test
    // fills devices.displays and then calls EnumerateMonitors, which must come before
    // CreateMainWindow. The source is handed over as a pointer, so later changes to the rows are
    // seen.
    void SetUp() override
    {
        app = std::make_unique<FrameworkTestApp>(platform);
        CD3DApplicationTestAccess::SetDisplayDeviceSource(*app, &devices);
        CD3DApplicationTestAccess::NumAdapters(*app) = 2;
        std::strcpy(CD3DApplicationTestAccess::Adapters(*app)[0].d3dAdapterIdentifier.DeviceName, "\\\\.\\DISPLAY1");
        std::strcpy(CD3DApplicationTestAccess::Adapters(*app)[1].d3dAdapterIdentifier.DeviceName, "\\\\.\\DISPLAY3");
    }
    // Destroys the windows still named in the monitor table. A test that destroys one itself must
    // set that entry's hWnd to null, or the dead handle would be destroyed again here. The
    // framework's own handle is cleared before it goes, since its window no longer exists.
    void TearDown() override
    {
        for (DWORD m = 0; m < CD3DApplicationTestAccess::NumMonitors(*app); ++m) {
            if (CD3DApplicationTestAccess::Monitors(*app)[m].hWnd) DestroyWindow(CD3DApplicationTestAccess::Monitors(*app)[m].hWnd);
        }
        CD3DApplicationTestAccess::Window(*app) = nullptr;
        app.reset();
    }

    FakeFrameworkPlatform platform;
    FakeDisplayDevices devices;
    std::unique_ptr<FrameworkTestApp> app;
};

// In these cases a rate that divides by 25 expects a cap of 25 (50, 75, 100, and 0, which leaves
// no remainder either) and the others 30: 144 leaves 19.
TEST_F(MonitorTableTest, RefreshRateOfTheMonitorInUseSetsTheFrameCap)
{
    const struct {
        DWORD refresh;
        float cap;
    } cases[] = {{50, 25.0f}, {75, 25.0f}, {100, 25.0f}, {0, 25.0f}, {60, 30.0f}, {144, 30.0f}};
    // An invisible wallpaper window sets the cap the same way and is quick to make.
    CD3DApplicationTestAccess::WallpaperMode(*app) = true;
    for (const auto& c : cases) {
        devices.displays = {{"\\\\.\\DISPLAY1", "Card", kPrimary, {0, 0}, 1280, 1024, c.refresh}};
        CD3DApplicationTestAccess::EnumerateMonitors(*app);
        CD3DApplicationTestAccess::Window(*app) = nullptr;
        ASSERT_EQ(app->CreateMainWindow(GetModuleHandleA(nullptr)), S_OK);
        EXPECT_EQ(CD3DApplicationTestAccess::FpsLimit(*app), c.cap) << c.refresh << " Hz";
        EXPECT_EQ(CD3DApplicationTestAccess::RefreshRate(*app), static_cast<float>(c.refresh));
        DestroyWindow(CD3DApplicationTestAccess::Window(*app));
        CD3DApplicationTestAccess::Monitors(*app)[0].hWnd = nullptr;
    }
}

TEST_F(MonitorTableTest, AWindowedStartOnTheFirstAdapterGetsTheCreationFrameWithoutTopmost)
{
    devices.displays = {{"\\\\.\\DISPLAY1", "Card", kPrimary, {0, 0}, 1280, 1024, 60}};
    CD3DApplicationTestAccess::EnumerateMonitors(*app);
    CD3DApplicationTestAccess::Windowed(*app) = true; // the framework's creation size: 400 x 300
    ASSERT_EQ(app->CreateMainWindow(GetModuleHandleA(nullptr)), S_OK);
    ASSERT_NE(CD3DApplicationTestAccess::Window(*app), nullptr);
    EXPECT_EQ(CD3DApplicationTestAccess::Monitors(*app)[0].hWnd, CD3DApplicationTestAccess::Window(*app));

    char className[64] = {};
    GetClassNameA(CD3DApplicationTestAccess::Window(*app), className, sizeof(className));
    EXPECT_STREQ(className, "Direct3D Window");
    EXPECT_EQ(GetWindowLongPtrA(CD3DApplicationTestAccess::Window(*app), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    RECT client = {};
    GetClientRect(CD3DApplicationTestAccess::Window(*app), &client);
    // The client area is what is 400 x 300; the frame comes on top of it. GetClientRect puts left
    // and top at 0, so right and bottom are the width and height.
    EXPECT_EQ(client.right, 400);
    EXPECT_EQ(client.bottom, 300);
    EXPECT_EQ(CD3DApplicationTestAccess::MonitorWindowRect(*app).left, 0);
    EXPECT_TRUE(IsWindowVisible(CD3DApplicationTestAccess::Window(*app)));
}

TEST_F(MonitorTableTest, AFullScreenStartCoversTheMonitorTopmost)
{
    devices.displays = {{"\\\\.\\DISPLAY1", "Card", kPrimary, {0, 0}, 640, 480, 60}};
    CD3DApplicationTestAccess::EnumerateMonitors(*app);
    CD3DApplicationTestAccess::Windowed(*app) = false;
    ASSERT_EQ(app->CreateMainWindow(GetModuleHandleA(nullptr)), S_OK);
    EXPECT_NE(GetWindowLongPtrA(CD3DApplicationTestAccess::Window(*app), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    EXPECT_EQ(CD3DApplicationTestAccess::MonitorWindowRect(*app).right, 640);
    EXPECT_EQ(CD3DApplicationTestAccess::MonitorWindowRect(*app).bottom, 480);
}

TEST_F(MonitorTableTest, OnlyTheMonitorOfTheAdapterInUseGetsTheMainWindow)
{
    devices.displays = {
            {"\\\\.\\DISPLAY1", "First", kPrimary, {0, 0}, 640, 480, 60},
            {"\\\\.\\DISPLAY3", "Second", kOnDesktop, {640, 0}, 800, 600, 60},
    };
    CD3DApplicationTestAccess::EnumerateMonitors(*app);
    CD3DApplicationTestAccess::Adapter(*app) = 1;
    CD3DApplicationTestAccess::Windowed(*app) = true;
    ASSERT_EQ(app->CreateMainWindow(GetModuleHandleA(nullptr)), S_OK);
    EXPECT_EQ(CD3DApplicationTestAccess::Monitors(*app)[0].hWnd, nullptr);
    EXPECT_EQ(CD3DApplicationTestAccess::Monitors(*app)[1].hWnd, CD3DApplicationTestAccess::Window(*app));
    // Not adapter 0: the window takes the whole monitor even when windowed.
    EXPECT_EQ(CD3DApplicationTestAccess::MonitorWindowRect(*app).left, 640);
    EXPECT_EQ(CD3DApplicationTestAccess::MonitorWindowRect(*app).right, 1440);
}

TEST_F(MonitorTableTest, AWallpaperWithoutCompositionGetsAnInvisibleWindow)
{
    devices.displays = {{"\\\\.\\DISPLAY1", "Card", kPrimary, {0, 0}, 640, 480, 60}};
    CD3DApplicationTestAccess::EnumerateMonitors(*app);
    CD3DApplicationTestAccess::WallpaperMode(*app) = true;
    CD3DApplicationTestAccess::CompositionChild(*app) = false;
    CD3DApplicationTestAccess::Windowed(*app) = true;
    ASSERT_EQ(app->CreateMainWindow(GetModuleHandleA(nullptr)), S_OK);
    // Compared whole, not by one bit: WS_VISIBLE or a frame style beside WS_POPUP would fail it.
    EXPECT_EQ(CD3DApplicationTestAccess::WindowStyle(*app), static_cast<DWORD>(WS_POPUP));
    EXPECT_FALSE(IsWindowVisible(CD3DApplicationTestAccess::Window(*app)));
    EXPECT_EQ(CD3DApplicationTestAccess::MonitorWindowRect(*app).right, 640); // a wallpaper always covers its monitor
}

// With no parent window the composition wallpaper has nowhere to go. The end of the process
// arrives here as a ProcessEnded exception, which lets the test look at the exit code, the missing
// window and the one message box.
TEST_F(MonitorTableTest, ACompositionWallpaperWithoutDesktopHostStops)
{
    devices.displays = {{"\\\\.\\DISPLAY1", "Card", kPrimary, {0, 0}, 640, 480, 60}};
    CD3DApplicationTestAccess::EnumerateMonitors(*app);
    CD3DApplicationTestAccess::WallpaperMode(*app) = true;
    CD3DApplicationTestAccess::CompositionChild(*app) = true;
    CD3DApplicationTestAccess::ParentWindow(*app) = nullptr;
    try {
        app->CreateMainWindow(GetModuleHandleA(nullptr));
        FAIL() << "the process should have ended";
    } catch (const ProcessEnded& ended) {
        EXPECT_EQ(ended.exitCode, kFatalStartupExitCode);
    }
    EXPECT_EQ(CD3DApplicationTestAccess::Window(*app), nullptr);
    ASSERT_EQ(platform.messageBoxTexts.size(), 1u);
    // rfind from position 0 can match only at the start, so this checks how the message begins and
    // leaves the rest open.
    EXPECT_EQ(platform.messageBoxTexts[0].rfind("Could not initialize wallpaper mode. Please write us at ", 0), 0u);
}

TEST_F(MonitorTableTest, ACompositionWallpaperIsAChildOfTheDesktopHostPlacedOnTheVirtualScreen)
{
    devices.displays = {
            {"\\\\.\\DISPLAY1", "First", kPrimary, {0, 0}, 640, 480, 60},
            {"\\\\.\\DISPLAY3", "Left", kOnDesktop, {-800, -50}, 800, 600, 60},
    };
    CD3DApplicationTestAccess::EnumerateMonitors(*app);
    HWND host = CreateWindowA("STATIC", "host", WS_POPUP, 0, 0, 2000, 2000, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(host, nullptr);
    CD3DApplicationTestAccess::WallpaperMode(*app) = true;
    CD3DApplicationTestAccess::CompositionChild(*app) = true;
    CD3DApplicationTestAccess::Windowed(*app) = true;
    CD3DApplicationTestAccess::ParentWindow(*app) = host;
    ASSERT_EQ(app->CreateMainWindow(GetModuleHandleA(nullptr)), S_OK);
    EXPECT_EQ(GetParent(CD3DApplicationTestAccess::Window(*app)), host);
    // GetParent also returns the owner of a popup, so the style is needed to tell a true child.
    EXPECT_NE(GetWindowLongPtrA(CD3DApplicationTestAccess::Window(*app), GWL_STYLE) & WS_CHILD, 0);
    // Moved by the virtual screen's origin (-800, -50).
    EXPECT_EQ(CD3DApplicationTestAccess::MonitorWindowRect(*app).left, 800);
    // The second monitor's corner is the virtual screen's: 0 - (-800) = 800 across and 0 - (-50) =
    // 50 down, since a child is placed from its parent's corner.
    EXPECT_EQ(CD3DApplicationTestAccess::MonitorWindowRect(*app).top, 50);
    // The child goes first. Destroying the host would take the child with it and leave TearDown a
    // dead handle in the table.
    DestroyWindow(CD3DApplicationTestAccess::Window(*app));
    CD3DApplicationTestAccess::Monitors(*app)[0].hWnd = nullptr;
    DestroyWindow(host);
}

} // namespace

// The probes' answer for the adapter in use is noted for later starts, and a later start for the same adapter and
// driver takes it without asking either probe; a note for another driver is replaced by what the probes answer.
TEST_F(MonitorTableTest, TheVideoMemoryNotedForTheSameAdapterAndDriverIsTakenWithoutTheProbes)
{
    D3DADAPTER_IDENTIFIER9& adapter = CD3DApplicationTestAccess::Adapters(*app)[0].d3dAdapterIdentifier;
    std::strcpy(adapter.DeviceName, "\\\\.\\DISPLAY_NOTE_TEST");
    std::strcpy(adapter.Description, "Test Adapter 9000");
    adapter.VendorId = 0x10de;
    adapter.DriverVersion.HighPart = MAKELONG(13, 21);
    devices.displays = {{"\\\\.\\DISPLAY_NOTE_TEST", "Card", kPrimary, {0, 0}, 640, 480, 60}};
    CD3DApplicationTestAccess::EnumerateMonitors(*app);
    // An invisible wallpaper window is quick to make.
    CD3DApplicationTestAccess::WallpaperMode(*app) = true;
    // One start with a chosen note: any old note goes, the given one (if any) is written, and both
    // memory fields are set to all ones. A field still at all ones afterwards shows that its probe
    // did not run. A failed assertion inside leaves only the lambda, not the test.
    const auto start = [&](const D3DADAPTER_IDENTIFIER9* noted, UINT64 bytes) {
        DeleteRegistryValue(HKEY_CURRENT_USER, kDisplayFactsKey, adapter.DeviceName, false);
        if (noted) NoteVideoMemory(*noted, bytes);
        CD3DApplicationTestAccess::VideoMemory(*app) = ~UINT64(0);
        CD3DApplicationTestAccess::DirectDrawVideoMemory(*app) = ~UINT64(0);
        CD3DApplicationTestAccess::Window(*app) = nullptr;
        ASSERT_EQ(app->CreateMainWindow(GetModuleHandleA(nullptr)), S_OK);
        DestroyWindow(CD3DApplicationTestAccess::Window(*app));
        CD3DApplicationTestAccess::Monitors(*app)[0].hWnd = nullptr;
    };

    // The first start asks the probes (under Wine WMI never matches, so DirectDraw answers) and notes the answer.
    start(nullptr, 0);
    const UINT64 probed = CD3DApplicationTestAccess::DirectDrawVideoMemory(*app);
    ASSERT_NE(probed, ~UINT64(0)) << "DirectDraw was not asked";
    ASSERT_GT(probed, 0u);
    EXPECT_EQ(ReadNotedVideoMemory(adapter), probed);

    // A later start for the same adapter and driver: the note, and neither probe (WMI would have set 0 first).
    const TestSupport::LogCapture log;
    start(&adapter, 3ull << 30);
    EXPECT_EQ(CD3DApplicationTestAccess::VideoMemory(*app), 3ull << 30);
    EXPECT_EQ(CD3DApplicationTestAccess::DirectDrawVideoMemory(*app), ~UINT64(0)) << "DirectDraw was asked";
    EXPECT_EQ(CD3DApplicationTestAccess::GetTotalVideoMemory(*app), 3ull << 30);
    EXPECT_TRUE(log.Contains("Video memory as an earlier start's probes found it for this adapter and driver"))
            << log.Messages();

    // A driver updated since: the probes again, and their answer replaces the note.
    D3DADAPTER_IDENTIFIER9 olderDriver = adapter;
    olderDriver.DriverVersion.HighPart = MAKELONG(12, 21);
    // The note is written for driver 12 while the framework's adapter still says 13, so it must
    // not be taken.
    start(&olderDriver, 3ull << 30);
    EXPECT_EQ(CD3DApplicationTestAccess::DirectDrawVideoMemory(*app), probed);
    EXPECT_EQ(CD3DApplicationTestAccess::GetTotalVideoMemory(*app), probed);
    EXPECT_EQ(ReadNotedVideoMemory(adapter), probed);
    // Leaves no note in the user's registry. After a run that stopped early, the first start's
    // delete clears it.
    DeleteRegistryValue(HKEY_CURRENT_USER, kDisplayFactsKey, adapter.DeviceName, false);
}
