// The render-state cache against a recording fake device: what reaches the
// device, what the push levels give back, and what the cache starts from.
#include <gtest/gtest.h>

#include "FakeDevice.h"
#include "RenderCoreTestHelpers.h"

#include "Graphics/DeviceStateDefaults.h"
#include "Graphics/ResourceManager.h"

#include <string>
#include <vector>

namespace {

// Spells a call just as the fake records it, with decimal numbers, so expectations compare whole
// strings: RS(D3DRS_FOGENABLE, TRUE) gives "SetRenderState(28,1)".
std::string RS(DWORD state, DWORD value)
{
    return "SetRenderState(" + std::to_string(state) + "," + std::to_string(value) + ")";
}

std::string TSS(DWORD stage, DWORD type, DWORD value)
{
    return "SetTextureStageState(" + std::to_string(stage) + "," + std::to_string(type) + "," + std::to_string(value)
            + ")";
}

std::string SS(DWORD sampler, DWORD type, DWORD value)
{
    return "SetSamplerState(" + std::to_string(sampler) + "," + std::to_string(type) + "," + std::to_string(value)
            + ")";
}

typedef std::vector<std::string> Calls;

// The manager is a singleton shared by the tests, so a push left open would carry its level into
// the next one. That is why the depth is checked at both ends.
class StateCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        rm = CResourceManager::Instance();
        ASSERT_EQ(rm->GetPushDepth(), 0u);
        // Attaching a device makes the cache take over that device's values, so each test starts
        // from a fresh fake and not from what the last test set.
        rm->SetDevice(&device);
        device.Forget();
    }
    void TearDown() override
    {
        EXPECT_EQ(rm->GetPushDepth(), 0u) << "pushes and pops of the test must pair";
        // The singleton must let go of the fake before the fixture destroys it.
        rm->SetDevice(nullptr);
    }

    FakeDevice device;
    CResourceManager* rm = nullptr;
};

TEST_F(StateCacheTest, LoadsEveryStateTheDeviceReports)
{
    FakeDevice other;
    size_t count = 0;
    const DeviceStateDefault* render = GetRenderStateDefaults(&count);
    // Every cell gets a value that encodes its own position, so a value read from the wrong slot
    // shows up. Stage 3 type 5 holds 2305 and sampler 3 type 5 holds 3305; types stay below 100,
    // so neighbouring stages cannot overlap.
    for (size_t i = 0; i < count; ++i) other.renderStates[render[i].type] = 1000 + render[i].type;
    for (DWORD s = 0; s < 8; ++s) {
        for (DWORD t = 0; t < 33; ++t) other.stageStates[s][t] = 2000 + s * 100 + t;
        for (DWORD t = 0; t < 14; ++t) other.samplerStates[s][t] = 3000 + s * 100 + t;
    }
    rm->SetDevice(&other);

    for (size_t i = 0; i < count; ++i)
        EXPECT_EQ(rm->GetRenderState(D3DRENDERSTATETYPE(render[i].type)), 1000 + render[i].type)
                << "render state " << render[i].type;
    // Stage state types have gaps in their numbering, so the valid ones are listed instead of
    // looped over. Sampler types have none and run from 1 to 13.
    const DWORD stageTypes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 22, 23, 24, 26, 27, 28, 32};
    for (DWORD s = 0; s < 8; ++s) {
        for (DWORD t : stageTypes)
            EXPECT_EQ(rm->GetTextureStageState(s, D3DTEXTURESTAGESTATETYPE(t)), 2000 + s * 100 + t)
                    << "stage " << s << " type " << t;
        for (DWORD t = 1; t < 14; ++t)
            EXPECT_EQ(rm->GetSamplerState(s, D3DSAMPLERSTATETYPE(t)), 3000 + s * 100 + t)
                    << "sampler " << s << " type " << t;
    }
    EXPECT_TRUE(other.calls.empty()) << "loading only reads";
    // The local fake dies at the end of this test, so the manager goes back to the fixture's
    // device first.
    rm->SetDevice(&device);
}

// States whose assumed starting values differ from what devices hold: a set to
// the device's real value must be dropped, a set to the assumed one must arrive.
TEST_F(StateCacheTest, StartingValuesAreTheDevicesNotTheCommonlyAssumedOnes)
{
    struct Case {
        const char* name;
        bool sampler;
        DWORD type;
        DWORD deviceValue;
        DWORD otherValue;
    };
    // Float states are passed as raw bits, so 1.0f and the integer 1 are different values.
    // MAXANISOTROPY is an integer state, and its case tells the two apart.
    const Case cases[] = {
            {"FOGSTART", false, D3DRS_FOGSTART, 0, FloatBits(1.0f)},
            {"POINTSCALE_B", false, D3DRS_POINTSCALE_B, 0, FloatBits(1.0f)},
            {"POINTSCALE_C", false, D3DRS_POINTSCALE_C, 0, FloatBits(1.0f)},
            {"POINTSIZE_MAX", false, D3DRS_POINTSIZE_MAX, FloatBits(255.0f), 0},
            {"MAXANISOTROPY", true, D3DSAMP_MAXANISOTROPY, 1, FloatBits(1.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device.Forget();
        if (c.sampler) {
            // The pair of sets finds out the starting value without asking for it. A cache that
            // started from otherValue would send this set and drop the next one, failing both
            // checks.
            rm->SetSamplerState(0, D3DSAMPLERSTATETYPE(c.type), c.deviceValue);
            EXPECT_TRUE(device.calls.empty());
            rm->SetSamplerState(0, D3DSAMPLERSTATETYPE(c.type), c.otherValue);
            EXPECT_EQ(device.calls, Calls({SS(0, c.type, c.otherValue)}));
        } else {
            rm->SetRenderState(D3DRENDERSTATETYPE(c.type), c.deviceValue);
            EXPECT_TRUE(device.calls.empty());
            rm->SetRenderState(D3DRENDERSTATETYPE(c.type), c.otherValue);
            EXPECT_EQ(device.calls, Calls({RS(c.type, c.otherValue)}));
        }
    }
}

TEST_F(StateCacheTest, PureDeviceStartsFromTheDocumentedDefaults)
{
    FakeDevice pure;
    pure.pure = true;
    // Junk in every render state cell: had the cache read from this device, the checks below would
    // see 0xEEEEEEEE. A pure device does not support reading its states, so the values have to
    // come from the defaults table.
    std::memset(pure.renderStates, 0xEE, sizeof(pure.renderStates));
    rm->SetDevice(&pure);

    struct Case {
        DWORD state;
        DWORD value;
    };
    // POINTSIZE_MAX shows which source was used: the table says 64, while the fixture's ordinary
    // fake reports 255.
    const Case render[] = {
            {D3DRS_ZENABLE, D3DZB_TRUE},
            {D3DRS_CULLMODE, D3DCULL_CCW},
            {D3DRS_FOGSTART, 0},
            {D3DRS_FOGEND, FloatBits(1.0f)},
            {D3DRS_POINTSIZE_MAX, FloatBits(64.0f)},
            {D3DRS_POINTSCALE_B, 0},
            {D3DRS_COLORWRITEENABLE, 0xF},
            {D3DRS_DEBUGMONITORTOKEN, 0xBAADCAFE},
            {D3DRS_SRCBLENDALPHA, D3DBLEND_ONE},
    };
    for (const Case& c : render)
        EXPECT_EQ(rm->GetRenderState(D3DRENDERSTATETYPE(c.state)), c.value) << "render state " << c.state;
    // Stage defaults depend on the stage number: stage 0 modulates, later stages such as 3 are
    // disabled, and TEXCOORDINDEX equals the stage itself.
    EXPECT_EQ(rm->GetTextureStageState(0, D3DTSS_COLOROP), DWORD(D3DTOP_MODULATE));
    EXPECT_EQ(rm->GetTextureStageState(3, D3DTSS_COLOROP), DWORD(D3DTOP_DISABLE));
    EXPECT_EQ(rm->GetTextureStageState(5, D3DTSS_TEXCOORDINDEX), 5u);
    EXPECT_EQ(rm->GetSamplerState(2, D3DSAMP_MAXANISOTROPY), 1u);
    EXPECT_EQ(rm->GetSamplerState(2, D3DSAMP_ADDRESSU), DWORD(D3DTADDRESS_WRAP));
    rm->SetDevice(&device);
}

TEST_F(StateCacheTest, RedundantSetsNeverReachTheDeviceNorTheLevel)
{
    // The sets are made inside a level so that the pop can reveal whether a dropped set was still
    // recorded.
    rm->PushStates();
    rm->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);              // the device's value
    rm->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE); // ditto
    rm->SetSamplerState(1, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);   // ditto
    EXPECT_TRUE(device.calls.empty());
    rm->PopStates();
    EXPECT_TRUE(device.calls.empty()) << "nothing was recorded, so nothing goes back";
}

// The benchmark's switch lets repeats through to count what the cache saves;
// what the levels record, and so what a pop gives back, must not change.
TEST_F(StateCacheTest, PassingRedundantSetsSendsThemButRecordsNothingMore)
{
    // The switch lives in the singleton, so it has to be turned off again before the test ends, or
    // later tests would see repeats reach their device.
    rm->SetRedundantStatesPassed(true);
    rm->PushStates();
    rm->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);              // the device's value
    rm->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE); // ditto
    rm->SetSamplerState(1, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);   // ditto
    rm->SetRenderState(D3DRS_FOGENABLE, TRUE);
    rm->SetRenderState(D3DRS_FOGENABLE, TRUE);
    // Five sets give five calls, although only the first FOGENABLE changes a value.
    EXPECT_EQ(device.calls,
            Calls({RS(D3DRS_CULLMODE, D3DCULL_CCW), TSS(0, D3DTSS_COLOROP, D3DTOP_MODULATE),
                    SS(1, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP), RS(D3DRS_FOGENABLE, TRUE), RS(D3DRS_FOGENABLE, TRUE)}));
    device.Forget();
    // The pop runs with the switch still on. Even so, the three sets to unchanged values are not
    // sent back, because the level never recorded them.
    rm->PopStates();
    rm->SetRedundantStatesPassed(false);
    EXPECT_EQ(device.calls, Calls({RS(D3DRS_FOGENABLE, FALSE)})) << "only the real change goes back";

    device.Forget();
    // The pop has just put FOGENABLE back to FALSE, which makes this set a repeat.
    rm->SetRenderState(D3DRS_FOGENABLE, FALSE);
    EXPECT_TRUE(device.calls.empty()) << "switched off again, repeats are dropped";
}

TEST_F(StateCacheTest, PopGivesBackTheValueFromBeforeTheFirstChange)
{
    // SRCBLEND goes from ONE to SRCALPHA to DESTCOLOR within one level. Only the value before the
    // first change may be kept; saving on each change would restore SRCALPHA.
    rm->PushStates();
    rm->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    rm->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    rm->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_DESTCOLOR); // second change of the same state
    rm->SetRenderState(D3DRS_FOGENABLE, TRUE);
    rm->SetRenderState(D3DRS_FOGENABLE, FALSE); // set back by hand: nothing to restore
    device.Forget();
    rm->PopStates();

    // Both the cache and the device must end on the old value. If a pop updated only one of them,
    // the next set could be dropped wrongly.
    EXPECT_EQ(device.calls, Calls({RS(D3DRS_ALPHABLENDENABLE, FALSE), RS(D3DRS_SRCBLEND, D3DBLEND_ONE)}));
    EXPECT_EQ(rm->GetRenderState(D3DRS_SRCBLEND), DWORD(D3DBLEND_ONE));
    EXPECT_EQ(device.renderStates[D3DRS_SRCBLEND], DWORD(D3DBLEND_ONE));
}

TEST_F(StateCacheTest, NestedPopsRestoreTheirOwnPushes)
{
    // ZENABLE starts as 1, becomes 0 in the outer level and 2 in the inner one. The inner pop must
    // return it to 0, not to 1, and the outer pop then returns it to 1.
    rm->PushStates();
    rm->SetRenderState(D3DRS_ZENABLE, FALSE);
    rm->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADD);
    rm->PushStates();
    rm->SetRenderState(D3DRS_ZENABLE, 2);
    rm->SetRenderState(D3DRS_LIGHTING, FALSE);
    rm->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SUBTRACT);
    device.Forget();

    rm->PopStates();
    EXPECT_EQ(device.calls,
            Calls({RS(D3DRS_ZENABLE, FALSE), RS(D3DRS_LIGHTING, TRUE), TSS(1, D3DTSS_COLOROP, D3DTOP_ADD)}));
    device.Forget();

    rm->PopStates();
    // LIGHTING is absent here because only the inner level changed it, and the inner pop already
    // gave it back.
    EXPECT_EQ(device.calls, Calls({RS(D3DRS_ZENABLE, TRUE), TSS(1, D3DTSS_COLOROP, D3DTOP_DISABLE)}));
}

TEST_F(StateCacheTest, PopRestoresRenderThenStageThenSamplerStatesInFirstChangeOrder)
{
    // The three kinds are deliberately mixed and start with a sampler, so the grouped order of the
    // pop differs from the order of the sets. Sampler 2 is touched before sampler 0 to show that
    // the order within a kind is that of the first change, not of the index.
    rm->PushStates();
    rm->SetSamplerState(2, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    rm->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    rm->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    rm->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    rm->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    rm->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device.Forget();
    rm->PopStates();

    EXPECT_EQ(device.calls,
            Calls({
                    RS(D3DRS_ZWRITEENABLE, TRUE),
                    RS(D3DRS_CULLMODE, D3DCULL_CCW),
                    TSS(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1),
                    TSS(0, D3DTSS_COLORARG1, D3DTA_TEXTURE),
                    SS(2, D3DSAMP_MAGFILTER, D3DTEXF_POINT),
                    SS(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP),
            }));
}

TEST_F(StateCacheTest, IndicesOutsideTheCacheAreRejected)
{
    // These two cells are the neighbours a stray write could hit, so their values are kept for
    // comparison.
    const DWORD samplerBefore = rm->GetSamplerState(0, D3DSAMP_ADDRESSU);
    const DWORD stageBefore = rm->GetTextureStageState(1, D3DTSS_COLOROP);

    // Stages and samplers run from 0 to 7, stage types up to 32 and sampler types up to 13. The
    // value 0xFFFFFFFF would pass an upper-bound check made on signed numbers, where it reads as
    // -1.
    rm->SetRenderState(D3DRENDERSTATETYPE(210), 5);
    rm->SetRenderState(D3DRENDERSTATETYPE(0xFFFFFFFF), 5);
    rm->SetTextureStageState(8, D3DTSS_COLOROP, D3DTOP_ADD);
    rm->SetTextureStageState(0, D3DTEXTURESTAGESTATETYPE(33), 7); // would land on stage 1's first cell
    rm->SetSamplerState(8, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    rm->SetSamplerState(D3DVERTEXTEXTURESAMPLER0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    rm->SetSamplerState(0, D3DSAMPLERSTATETYPE(14), 9);

    EXPECT_TRUE(device.calls.empty());
    EXPECT_EQ(rm->GetSamplerState(0, D3DSAMP_ADDRESSU), samplerBefore);
    EXPECT_EQ(rm->GetTextureStageState(1, D3DTSS_COLOROP), stageBefore);
    // Reading outside the range answers 0 instead of touching memory beyond the table.
    EXPECT_EQ(rm->GetTextureStageState(8, D3DTSS_COLOROP), 0u);
}

TEST_F(StateCacheTest, PushesBeyondTheLastLevelAndPopsAtTheBaseStayHarmless)
{
    rm->PopStates(); // at the base: nothing to close
    EXPECT_TRUE(device.calls.empty());
    EXPECT_EQ(rm->GetPushDepth(), 0u);

    // Each push counts towards the depth, so twelve pops bring it back to 0. ALPHAREF takes a new
    // value from 1 to 12 at each push, yet has to end at the 0 it held before the first.
    for (int i = 0; i < 12; ++i) {
        rm->PushStates();
        rm->SetRenderState(D3DRS_ALPHAREF, DWORD(i + 1));
    }
    EXPECT_EQ(rm->GetPushDepth(), 12u);
    for (int i = 0; i < 12; ++i) rm->PopStates();
    EXPECT_EQ(rm->GetPushDepth(), 0u);
    EXPECT_EQ(rm->GetRenderState(D3DRS_ALPHAREF), 0u);
    EXPECT_EQ(device.renderStates[D3DRS_ALPHAREF], 0u);
}

TEST_F(StateCacheTest, TransformsAreCachedAndAlwaysSent)
{
    D3DXMATRIX world;
    D3DXMatrixTranslation(&world, 1.0f, 2.0f, 3.0f);
    // Unlike render states, a repeated transform is not dropped: two equal sets give two device
    // calls.
    rm->SetTransform(D3DTS_WORLD, &world);
    rm->SetTransform(D3DTS_WORLD, &world);
    EXPECT_EQ(device.CountCalls("SetTransform(256,"), 2u);
    EXPECT_EQ(*rm->GetTransform(D3DTS_WORLD), world);

    // Types without a slot share one spare matrix.
    D3DXMATRIX other;
    D3DXMatrixScaling(&other, 4.0f, 5.0f, 6.0f);
    // Setting one slotless type replaces what the others return, so matrix 9 reads back what was
    // set for matrix 4. The pointers are equal too, while D3DTS_WORLD has its own slot and keeps
    // its value.
    rm->SetTransform(D3DTS_WORLDMATRIX(4), &other);
    EXPECT_EQ(*rm->GetTransform(D3DTS_WORLDMATRIX(9)), other);
    EXPECT_EQ(rm->GetTransform(D3DTS_WORLDMATRIX(9)), rm->GetTransform(D3DTS_WORLDMATRIX(4)));
    EXPECT_EQ(*rm->GetTransform(D3DTS_WORLD), world);
}

TEST_F(StateCacheTest, NearPlaneScaleMovesOnlyTheDevicesNearPlane)
{
    D3DXMATRIX projection;
    D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 3.0f, 1.5f, 2.0f, 500.0f);
    rm->SetTransform(D3DTS_PROJECTION, &projection);
    device.Forget();

    // A scale of 0.5 moves the near plane from 2 to 2 x (1 + 0.5) = 3, which is the value used for
    // the expected matrix. The far plane stays at 500.
    rm->SetNearPlaneScale(0.5f);
    D3DXMATRIX expected;
    D3DXMatrixPerspectiveFovLH(&expected, D3DX_PI / 3.0f, 1.5f, 3.0f, 500.0f);
    ASSERT_EQ(device.calls.size(), 1u);
    // Recovering the perspective from the matrix costs a little precision.
    float m11, m22, m33, m43;
    // The recorded text carries only elements 11, 22, 33 and 43. The near plane affects the last
    // two; the first two show that field of view and aspect survived.
    ASSERT_EQ(sscanf(device.calls[0].c_str(), "SetTransform(3,%g,%g,%g,%g)", &m11, &m22, &m33, &m43), 4);
    EXPECT_NEAR(m11, expected._11, 1e-4f);
    EXPECT_NEAR(m22, expected._22, 1e-4f);
    EXPECT_NEAR(m33, expected._33, 1e-4f);
    // This element is about -3.02, three times the size of element 33, hence the wider tolerance.
    EXPECT_NEAR(m43, expected._43, 1e-3f);
    EXPECT_EQ(*rm->GetTransform(D3DTS_PROJECTION), projection) << "the cache keeps what it was given";

    device.Forget();
    // An unchanged scale sends nothing, while going back to 0 has to send the projection once
    // more.
    rm->SetNearPlaneScale(0.5f);
    EXPECT_TRUE(device.calls.empty());
    rm->SetNearPlaneScale(0.0f);
    EXPECT_EQ(device.CountCalls("SetTransform(3,"), 1u);
}

// Identity view and projection make the world and clip-space forms of a plane equal until a test
// sets a view of its own. The update at the end of set-up uses up the change those two transforms
// cause, so tests start with nothing pending.
class ClipPlaneTest : public StateCacheTest {
protected:
    void SetUp() override
    {
        StateCacheTest::SetUp();
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        rm->SetTransform(D3DTS_VIEW, &identity);
        rm->SetTransform(D3DTS_PROJECTION, &identity);
        rm->UpdateClipSpacePlane(); // settle the flags
    }
    void TearDown() override
    {
        // The plane is disabled while the device is still attached; the base class detaches it
        // afterwards.
        rm->SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
        StateCacheTest::TearDown();
    }
};

TEST_F(ClipPlaneTest, DisabledPlaneOperationsDoNothing)
{
    device.Forget();
    rm->SetClipPlaneForShaders();
    rm->SetClipPlaneForFixedFunction();
    EXPECT_TRUE(device.calls.empty());
}

TEST_F(ClipPlaneTest, ShadersGetTheClipSpaceFormAndFixedFunctionTheWorldForm)
{
    // The world-space plane is what the device holds when the plane is enabled.
    device.clipPlane[0] = 0.0f;
    device.clipPlane[1] = 1.0f;
    device.clipPlane[2] = 0.0f;
    device.clipPlane[3] = -2.0f;
    D3DXMATRIX view;
    D3DXMatrixTranslation(&view, 0.0f, 3.0f, 0.0f); // a world point (0, y, 0) is at (0, y + 3, 0)
    rm->SetTransform(D3DTS_VIEW, &view);
    rm->SetRenderState(D3DRS_CLIPPLANEENABLE, D3DCLIPPLANE0);
    device.Forget();

    // The plane is read from the device here, on first use after the enable, and then kept: no
    // later call in this test reads it again.
    rm->SetClipPlaneForShaders();
    // y - 2 >= 0 in the world is y' - 5 >= 0 after the view.
    EXPECT_EQ(device.calls, Calls({"GetClipPlane(0)", "SetClipPlane(0,0,1,0,-5)"}));
    device.Forget();

    rm->SetClipPlaneForShaders(); // nothing changed, the device has the clip-space form
    EXPECT_TRUE(device.calls.empty());

    // The world form has to come from the kept copy. The device now holds the clip-space form, so
    // reading it back would give -5 where -2 is needed.
    rm->SetClipPlaneForFixedFunction();
    EXPECT_EQ(device.calls, Calls({"SetClipPlane(0,0,1,0,-2)"}));
    device.Forget();
    rm->SetClipPlaneForFixedFunction();
    EXPECT_TRUE(device.calls.empty());
}

TEST_F(ClipPlaneTest, SettingTheEnableToItsOwnValueDoesNotMarkThePlaneChanged)
{
    device.clipPlane[1] = 1.0f;
    rm->SetRenderState(D3DRS_CLIPPLANEENABLE, D3DCLIPPLANE0);
    rm->SetClipPlaneForShaders();
    device.Forget();

    // A repeated enable must not count as a new plane. The device may already hold the clip-space
    // form, and reading that back would take it for a world plane.
    rm->SetRenderState(D3DRS_CLIPPLANEENABLE, D3DCLIPPLANE0);
    EXPECT_FALSE(rm->UpdateClipSpacePlane());
    EXPECT_TRUE(device.calls.empty());

    // A new view does call for a new clip-space plane, without reading the plane back.
    D3DXMATRIX view;
    D3DXMatrixTranslation(&view, 0.0f, 1.0f, 0.0f);
    rm->SetTransform(D3DTS_VIEW, &view);
    device.Forget();
    // The result tells whether the clip-space plane was computed anew. The update itself sends
    // nothing; passing the plane to the device is left to SetClipPlaneForShaders.
    EXPECT_TRUE(rm->UpdateClipSpacePlane());
    EXPECT_TRUE(device.calls.empty());
}

TEST_F(StateCacheTest, LightEnableAndSetLightFollowTheDevice)
{
    EXPECT_EQ(rm->LightEnable(2, TRUE), D3D_OK);
    // The second enable is answered with D3D_OK from the cache, without a device call, and does
    // not raise the count.
    EXPECT_EQ(rm->LightEnable(2, TRUE), D3D_OK);
    EXPECT_EQ(device.CountCalls("LightEnable"), 1u);
    EXPECT_EQ(rm->GetEnabledLightCount(), 1);
    EXPECT_TRUE(rm->IsLightEnabled(2));

    device.lightEnableResult = D3DERR_INVALIDCALL;
    // A refused enable must leave both the flag and the count alone, or the cache would list a
    // light the device has off.
    EXPECT_EQ(rm->LightEnable(3, TRUE), D3DERR_INVALIDCALL);
    EXPECT_FALSE(rm->IsLightEnabled(3));
    EXPECT_EQ(rm->GetEnabledLightCount(), 1);
    device.lightEnableResult = D3D_OK;

    D3DLIGHT9 light = {};
    light.Type = D3DLIGHT_POINT;
    light.Range = 42.0f;
    EXPECT_EQ(rm->SetLight(3, &light), D3D_OK);
    D3DLIGHT9 out = {};
    EXPECT_EQ(rm->GetLight(3, &out), E_FAIL) << "a disabled light is copied but reported as such";
    EXPECT_EQ(out.Range, 42.0f);

    device.setLightResult = E_FAIL;
    light.Range = 7.0f;
    EXPECT_EQ(rm->SetLight(3, &light), E_FAIL);
    rm->GetLight(3, &out);
    EXPECT_EQ(out.Range, 42.0f) << "a failed set leaves the cache alone";

    // Lights run from 0 to 7, so 8 is refused even though the fake's result is back to D3D_OK.
    EXPECT_EQ(rm->LightEnable(8, TRUE), D3DERR_INVALIDCALL);
    EXPECT_EQ(rm->LightEnable(2, FALSE), D3D_OK);
    EXPECT_EQ(rm->GetEnabledLightCount(), 0);
}

} // namespace
