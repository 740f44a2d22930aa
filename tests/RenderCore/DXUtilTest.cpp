// DXUtil's device-free parts and its state side against the recording fake:
// frustum tests, projection to the screen, the stopwatch, the gamma ramp and fog.
#include <gtest/gtest.h>

#include "FakeDevice.h"
#include "RenderCoreTestHelpers.h"

#include "Graphics/ResourceManager.h"
#include "Utils/DXUtil.h"
#include "DrawingUtils/DXUtilFrustum.h"
#include "DrawingUtils/FogParameters.h"
#include "Utils/GammaRamp.h"
#include "Utils/Stopwatch.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

typedef std::vector<std::string> Calls;

// The box -1..1 on every axis, planes facing inwards.
const D3DXPLANE kBox[6] = {
        D3DXPLANE(1, 0, 0, 1),
        D3DXPLANE(-1, 0, 0, 1),
        D3DXPLANE(0, 1, 0, 1),
        D3DXPLANE(0, -1, 0, 1),
        D3DXPLANE(0, 0, 1, 1),
        D3DXPLANE(0, 0, -1, 1),
};

TEST(FrustumTest, PointsInsideAndOnThePlanesAreIn)
{
    struct Case {
        D3DXVECTOR3 point;
        bool inside;
    };
    // A point is in when no plane gives a negative distance. (1, 0, 0) gives -1 + 1 = 0 on the
    // second plane and still counts; 1.001 gives -0.001 and does not.
    const Case cases[] = {
            {D3DXVECTOR3(0, 0, 0), true},
            {D3DXVECTOR3(1, 0, 0), true},
            {D3DXVECTOR3(-1, -1, -1), true},
            {D3DXVECTOR3(1.001f, 0, 0), false},
            {D3DXVECTOR3(0, 0, -1.5f), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DXUtil::IsPointInFrustum(kBox, c.point), c.inside)
                << c.point.x << "," << c.point.y << "," << c.point.z;
}

TEST(FrustumTest, ACubeIsInWhenAnyCornerIs)
{
    // The last argument is half the edge length: the nearest corner is at 1.5 - 0.6 = 0.9 on each
    // axis, inside the box. In the next check the cube reaches no closer than x = 2.5.
    EXPECT_TRUE(DXUtil::IsCubeInFrustum(kBox, D3DXVECTOR3(1.5f, 1.5f, 1.5f), 0.6f)) << "one corner reaches in";
    EXPECT_FALSE(DXUtil::IsCubeInFrustum(kBox, D3DXVECTOR3(3, 0, 0), 0.5f));
}

// Connects the resource manager to a fake device, so that state set through its cache shows up as
// recorded calls.
class DeviceStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        rm = CResourceManager::Instance();
        rm->SetDevice(&device);
        // Drops whatever setting the device recorded, so the call lists below hold just what the
        // test causes.
        device.Forget();
    }
    // The fake device dies with the fixture, and the resource manager outlives it.
    void TearDown() override { rm->SetDevice(nullptr); }
    FakeDevice device;
    CResourceManager* rm = nullptr;
};

TEST_F(DeviceStateTest, ProjectToScreenUsesTheCachedCameraAndTheViewportSize)
{
    device.viewport = {100, 50, 640, 480, 0.0f, 1.0f}; // the origin is not added
    D3DXMATRIX view, projection;
    D3DXMatrixIdentity(&view);
    D3DXMatrixIdentity(&projection);
    // The transforms go through the resource manager, since the projection reads its cached
    // copies.
    rm->SetTransform(D3DTS_VIEW, &view);
    rm->SetTransform(D3DTS_PROJECTION, &projection);

    D3DXVECTOR3 screen;
    DXUtil::ProjectToScreen(&screen, D3DXVECTOR3(0.5f, 0.5f, 0.25f));
    // With identity matrices, x = (0.5 + 1) x 640 / 2 = 480 and y = (1 - 0.5) x 480 / 2 = 120, as
    // y is flipped. Adding the viewport's origin would give 580 and 170.
    EXPECT_FLOAT_EQ(screen.x, 480.0f);
    EXPECT_FLOAT_EQ(screen.y, 120.0f);
    EXPECT_FLOAT_EQ(screen.z, 0.25f);

    D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 2.0f, 4.0f / 3.0f, 1.0f, 100.0f);
    rm->SetTransform(D3DTS_PROJECTION, &projection);
    DXUtil::ProjectToScreen(&screen, D3DXVECTOR3(0.0f, 0.0f, 10.0f));
    EXPECT_NEAR(screen.x, 320.0f, 1e-3f);
    EXPECT_NEAR(screen.y, 240.0f, 1e-3f);
    EXPECT_GT(screen.z, 0.0f) << "in front of the camera";
    // A plain division by w would hide that the point is behind: its clip depth of about -11.1
    // over a w of -10 is positive, about 1.11. Callers rely on the negative sign to tell the two
    // sides apart.
    DXUtil::ProjectToScreen(&screen, D3DXVECTOR3(0.0f, 0.0f, -10.0f));
    EXPECT_LT(screen.z, 0.0f) << "behind the camera";
}

TEST_F(DeviceStateTest, FogGoesThroughTheCacheByMode)
{
    FogParameters linear;
    linear.mode = D3DFOG_LINEAR;
    linear.color = 0x00808080;
    linear.start = 10.0f;
    linear.end = 200.0f;
    linear.density = 0.5f;
    linear.Apply();
    // Linear fog sends the enable flag, colour (0x808080 is 8421504), vertex mode 3, start and
    // end. The density is set but not sent, as this mode does not use it. Float values travel as
    // their bit patterns.
    EXPECT_EQ(device.calls,
            Calls({
                    "SetRenderState(28,1)",
                    "SetRenderState(34,8421504)",
                    "SetRenderState(140,3)",
                    "SetRenderState(36," + std::to_string(FloatBits(10.0f)) + ")",
                    "SetRenderState(37," + std::to_string(FloatBits(200.0f)) + ")",
            }));

    device.Forget();
    FogParameters exp = linear;
    exp.mode = D3DFOG_EXP;
    exp.rangeFog = true;
    exp.Apply();
    // The enable flag and the colour are unchanged, so the cache does not send them again.
    // Exponential fog uses the density and leaves start and end out.
    EXPECT_EQ(device.calls,
            Calls({
                    "SetRenderState(140,1)",
                    "SetRenderState(38," + std::to_string(FloatBits(0.5f)) + ")",
                    "SetRenderState(48,1)",
            }));

    device.Forget();
    FogParameters none;
    // The default parameters switch fog off. Range fog was turned on by the previous Apply and
    // stays on, so a later user of fog inherits it.
    none.Apply();
    EXPECT_EQ(rm->GetRenderState(D3DRS_FOGENABLE), 0u);
    EXPECT_EQ(rm->GetRenderState(D3DRS_RANGEFOGENABLE), 1u) << "a clear flag leaves range fog alone";
}

// The stopwatch driven by a clock the test moves by hand.
std::int64_t g_ticks = 0;
// A plain function, handed to the stopwatch as its time source, so the tests never wait and their
// results are exact.
std::int64_t TestClock()
{
    return g_ticks;
}

TEST(StopwatchTest, TimeSpentStoppedDoesNotCount)
{
    g_ticks = 5000;
    // The second argument is the tick rate: 1000 ticks make one second. The clock starts at 5000,
    // not 0, so the times must be measured from Start.
    CStopwatch watch(TestClock, 1000.0);
    watch.Start();
    g_ticks += 2000;
    watch.Stop();
    g_ticks += 3000;
    EXPECT_DOUBLE_EQ(watch.GetAppTime(), 2.0) << "frozen while stopped";
    // If this moved the stopping point to the present, the 3000 ticks spent stopped would count
    // after the restart and the next reading would be 6.0 instead of 3.0.
    watch.Stop(); // a second stop changes nothing
    watch.Start();
    g_ticks += 1000;
    EXPECT_DOUBLE_EQ(watch.GetAppTime(), 3.0);

    watch.Start(); // while running: from 0 again
    g_ticks += 500;
    EXPECT_DOUBLE_EQ(watch.GetAppTime(), 0.5);
}

TEST(StopwatchTest, TheProcessStopwatchAnswersItsCommands)
{
    EXPECT_EQ(DXUtil::Timer(DXUtil::TIMER_START), 0.0f);
    const float t = DXUtil::Timer(DXUtil::TIMER_GETAPPTIME);
    EXPECT_GE(t, 0.0f);
    // This one runs on the real clock, so the test can give only a generous upper bound.
    EXPECT_LT(t, 5.0f);
    // 3 and 0 are not commands the timer knows, and it answers them with -1.
    EXPECT_EQ(DXUtil::Timer(3), -1.0f);
    EXPECT_EQ(DXUtil::Timer(0), -1.0f);
}

// Builds a ramp with the same curve in all three channels. The parameter is a plain function
// pointer, so a lambda passed here cannot capture anything.
D3DGAMMARAMP Ramp(WORD (*entry)(int))
{
    D3DGAMMARAMP ramp;
    for (int i = 0; i < 256; ++i) ramp.red[i] = ramp.green[i] = ramp.blue[i] = entry(i);
    return ramp;
}

TEST(GammaRampTest, TheReportedRampIsReadAsTheDeviceMeansIt)
{
    struct Case {
        const char* name;
        bool reports;
        D3DGAMMARAMP reported;
        WORD expected128;
        WORD expected255;
    };
    // The identity ramp is i x 257, which reaches 65535 at 255. A rising 16-bit ramp is taken as
    // it is, and values of 0 to 255 are scaled by 257. An all-zero or falling ramp is replaced by
    // the identity.
    const Case cases[] = {
            {"nothing reported (Wine without gamma)", false, {}, 128 * 257, 65535},
            {"16-bit ramp", true, Ramp([](int i) { return WORD(i * 200); }), 128 * 200, 255 * 200},
            {"8-bit values", true, Ramp([](int i) { return WORD(i); }), 128 * 257, 65535},
            {"all zero", true, Ramp([](int) { return WORD(0); }), 128 * 257, 65535},
            {"falling", true, Ramp([](int i) { return WORD(65535 - i * 257); }), 128 * 257, 65535},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDevice device;
        device.reportsGamma = c.reports;
        device.gamma = c.reported;
        CSavedGammaRamp saved;
        // A linear factor of 1.0 changes nothing, so the ramp sent to the device is the base that
        // was read.
        saved.Apply(&device, DXUtil::GammaLinear, 1.0);
        EXPECT_EQ(device.lastSetGamma.green[128], c.expected128);
        EXPECT_EQ(device.lastSetGamma.blue[255], c.expected255);
    }
}

TEST(GammaRampTest, FunctionsWorkFromTheSavedRampEachTimeAndItGoesBackAtTheEnd)
{
    FakeDevice device; // reports nothing: the identity ramp is the base
    CSavedGammaRamp saved;
    saved.Apply(&device, DXUtil::GammaPower, 2.0);
    const WORD brightened = device.lastSetGamma.red[64];
    // The power 2.0 acts as the exponent 1 / 2.0. Entry 64 is 16448, about 0.251 of full scale;
    // its square root, about 0.501, gives 32831.
    EXPECT_EQ(brightened, WORD(std::pow(64 * 257 / 65535.0, 0.5) * 65535.0));
    // The curve alone would lift entry 1 from 257 to about 4104.
    EXPECT_EQ(device.lastSetGamma.red[1], 257) << "the first two entries stay";
    EXPECT_EQ(device.lastSetGamma.red[255], 65535);

    // The device now reports the changed ramp, but the base stays the saved one.
    device.reportsGamma = true;
    device.gamma = device.lastSetGamma;
    saved.Apply(&device, DXUtil::GammaLinear, 0.5);
    // Half of the saved 16448 is 8224. Working from the ramp now reported would give about 16415,
    // and repeated changes would pile up.
    EXPECT_EQ(device.lastSetGamma.red[64], WORD(64 * 257 * 0.5));

    device.Forget();
    saved.Restore(&device);
    EXPECT_EQ(device.calls, Calls({"SetGammaRamp(0,0)"}));
    // The saved base goes back, not the brightened ramp the device reports by now.
    EXPECT_EQ(device.lastSetGamma.red[64], 64 * 257);

    CSavedGammaRamp untouched;
    device.Forget();
    untouched.Restore(&device);
    EXPECT_TRUE(device.calls.empty()) << "nothing to give back when nothing was changed";
}

} // namespace
