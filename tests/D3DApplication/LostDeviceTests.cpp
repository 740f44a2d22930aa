// One frame of the framework on a device that reports itself lost, waiting
// for a reset, broken or fine: what is drawn, restored, reported and paused.
#include "FakeDevice.h"
#include "FrameworkTestApp.h"
#include "Utils/DXErrorName.h"
#include "Utils/Timer.h"
#include "D3DApplicationTestAccess.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A global clock that counts how it is held and let go, and otherwise stands still.
class HeldClock : public CTimer {
public:
    double GetTime() override { return 0.0; }
    void Pause() override { ++pauses; }
    void Resume() override { ++resumes; }
    int pauses = 0;
    int resumes = 0;
};

TEST(LostDevice, EachAnswerOfTheDeviceLeadsToItsOwnFrame)
{
    const struct {
        const char* what;
        HRESULT cooperativeLevel;
        HRESULT result;
        int renders, restores, pauses;
        bool logged; // "TestCooperativeLevel FAILED: " and the code's name
    } cases[] = {
            {"lost: the clock holds and nothing is drawn", D3DERR_DEVICELOST, S_OK, 0, 0, 1, false},
            {"waiting for a reset: the device objects are restored", D3DERR_DEVICENOTRESET, S_OK, 0, 1, 0, false},
            {"broken: the failure ends the frame", D3DERR_DRIVERINTERNALERROR, D3DERR_DRIVERINTERNALERROR, 0, 0, 0,
                    true},
            {"fine: one frame is moved and drawn", D3D_OK, S_OK, 1, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeFrameworkPlatform platform;
        FrameworkTestApp app(platform);
        FakeDevice device;
        device.cooperativeLevel = c.cooperativeLevel;
        HeldClock clock;
        CD3DApplicationTestAccess::Device(app) = &device;
        CD3DApplicationTestAccess::GlobalTimer(app) = &clock;
        CD3DApplicationTestAccess::SplashFade(app) = 1.0f; // no fade over the frame
        const TestSupport::LogCapture log;

        EXPECT_EQ(CD3DApplicationTestAccess::Render3DEnvironment(app), c.result);
        EXPECT_EQ(app.renders, c.renders);
        EXPECT_EQ(app.frameMoves, c.renders);
        EXPECT_EQ(app.restoreCalls, c.restores);
        EXPECT_EQ(clock.pauses, c.pauses);
        EXPECT_EQ(CD3DApplicationTestAccess::FrameCount(app), DWORD(c.renders));
        const std::string failure = std::string("TestCooperativeLevel FAILED: ") + GetDXErrorName(c.result);
        EXPECT_EQ(log.Contains(failure), c.logged) << log.Text();
        CD3DApplicationTestAccess::Device(app) = nullptr;
        CD3DApplicationTestAccess::GlobalTimer(app) = GetGlobalTimer();
    }
}

} // namespace
