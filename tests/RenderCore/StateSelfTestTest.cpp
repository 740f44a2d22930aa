// State display names and the cache's self-test against the recording fake.
#include <gtest/gtest.h>

#include "FakeDevice.h"
#include "RenderCoreTestHelpers.h"

#include "Graphics/DeviceStateDefaults.h"
#include "Graphics/ResourceManager.h"
#include "Graphics/StateNames.h"
#include "LogCapture.h"

#include <cstdlib>
#include <set>
#include <string>

namespace {

// Types without a name give an empty string, not null, so the result can be printed or compared
// directly. SCISSORTESTENABLE and CONSTANT are real Direct3D 9 states but are treated like the
// unknown numbers 0 and 300.
TEST(StateNamesTest, NamesOfKnownStatesAndEmptyForOthers)
{
    struct Case {
        DWORD type;
        const char* name;
    };
    const Case render[] = {
            {D3DRS_ZENABLE, "ZEnable"},
            {D3DRS_SRCBLEND, "SrcBlend"},
            {D3DRS_WRAP7, "Wrap7"},
            {D3DRS_POINTSIZE_MAX, "PointSizeMax"},
            {D3DRS_MULTISAMPLEANTIALIAS, "MultiSampleAntialias"},
            {D3DRS_DEPTHBIAS, "DepthBias"},
            {D3DRS_SCISSORTESTENABLE, ""},
            {0, ""},
            {300, ""},
    };
    for (const Case& c : render)
        EXPECT_STREQ(GetRenderStateName(D3DRENDERSTATETYPE(c.type)), c.name) << "render state " << c.type;

    const Case stage[] = {
            {D3DTSS_COLOROP, "ColorOp"},
            {D3DTSS_BUMPENVLOFFSET, "BumpEnvLOffset"},
            {D3DTSS_RESULTARG, "ResultArg"},
            {12, ""},
            {D3DTSS_CONSTANT, ""},
    };
    for (const Case& c : stage)
        EXPECT_STREQ(GetTextureStageStateName(D3DTEXTURESTAGESTATETYPE(c.type)), c.name) << "stage type " << c.type;
}

TEST(StateNamesTest, SixtyNineNamedRenderStatesAllLoadedFromTheDevice)
{
    size_t count = 0;
    const D3DRENDERSTATETYPE* named = GetNamedRenderStates(&count);
    EXPECT_EQ(count, 69u);
    size_t defaultsCount = 0;
    const DeviceStateDefault* defaults = GetRenderStateDefaults(&defaultsCount);
    // The defaults table lists the states the cache loads when a device is attached. A named state
    // outside it would have no loaded value to compare with the device's.
    std::set<DWORD> defined;
    for (size_t i = 0; i < defaultsCount; ++i) defined.insert(defaults[i].type);
    for (size_t i = 0; i < count; ++i) {
        EXPECT_NE(std::string(GetRenderStateName(named[i])), "");
        EXPECT_TRUE(defined.count(named[i])) << named[i] << " is loaded from the device";
    }
    GetNamedTextureStageStates(&count);
    // One fewer than the 18 stage types the cache loads: D3DTSS_CONSTANT has no name.
    EXPECT_EQ(count, 17u);
}

class SelfTestTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CResourceManager::Instance()->SetDevice(&device);
        // A fixed seed makes rand() repeat its sequence, so a failing run can be reproduced.
        std::srand(1234);
    }
    void TearDown() override { CResourceManager::Instance()->SetDevice(nullptr); }
    FakeDevice device;
};

TEST_F(SelfTestTest, ADeviceThatKeepsEveryValueLogsNothing)
{
    // The capture starts before the check, so earlier log text does not count.
    TestSupport::LogCapture mark;
    CResourceManager::Instance()->CheckStates(40, 500);
    EXPECT_EQ(mark.Text(), "");
    EXPECT_EQ(CResourceManager::Instance()->GetPushDepth(), 0u) << "the test closes the levels it opened";
}

TEST_F(SelfTestTest, AStateChangedBehindTheCachesBackIsReportedByName)
{
    // The fake ignores sets of this one state, so the cache moves on while the device stays at 3,
    // which is D3DCULL_CCW.
    device.ignoredRenderState = D3DRS_CULLMODE;
    TestSupport::LogCapture mark;
    CResourceManager::Instance()->CheckStates(10, 500);
    const std::string text = mark.Text();
    // The manager's value is left open because it depends on the states the run happened to set;
    // the device's value is known and is checked below.
    EXPECT_NE(text.find("Error: RenderState values not equal(State: CullMode; ManagerValue: "), std::string::npos)
            << text;
    EXPECT_NE(text.find("; DeviceValue: 3)\n"), std::string::npos) << "the device kept its starting value";
    // Only the kind of state that differs may be reported.
    EXPECT_EQ(text.find("TextureStageState"), std::string::npos);
}

} // namespace
