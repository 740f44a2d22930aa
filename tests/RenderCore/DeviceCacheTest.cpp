// The render-state cache on a real device: its starting values are the
// device's, after creation and after a reset, and the self-test finds nothing.
#include "RenderCoreDevice.h"
#include "RenderCoreTestHelpers.h"

#include "Graphics/DeviceStateDefaults.h"
#include "LogCapture.h"

#include <cstdlib>

namespace {

// Reads each state twice, once from the cache through rm and once straight from m_pDevice, so a
// value that reached only one side fails under its own state number. The tests change states
// through rm and then run the same comparison, which holds after creation, after a reset, after
// the self-test and after balanced pops.
class DeviceCacheTest : public RenderCoreDeviceTest {
protected:
    // Every state the cache loads, compared with what the device reports.
    void ExpectCacheMatchesDevice()
    {
        // One count serves all three tables. Each Get...Defaults call overwrites it, so a table's
        // loops have to finish before the next table is fetched.
        size_t count = 0;
        const DeviceStateDefault* render = GetRenderStateDefaults(&count);
        for (size_t i = 0; i < count; ++i) {
            const D3DRENDERSTATETYPE state = D3DRENDERSTATETYPE(render[i].type);
            DWORD value = 0;
            // ASSERT returns from this helper only. The calling test goes on, already marked as
            // failed.
            ASSERT_EQ(m_pDevice->GetRenderState(state, &value), D3D_OK);
            EXPECT_EQ(rm->GetRenderState(state), value) << "render state " << state;
        }
        const DeviceStateDefault* stage = GetTextureStageStateDefaults(&count);
        for (DWORD s = 0; s < 8; ++s) {
            for (size_t i = 0; i < count; ++i) {
                const D3DTEXTURESTAGESTATETYPE type = D3DTEXTURESTAGESTATETYPE(stage[i].type);
                DWORD value = 0;
                ASSERT_EQ(m_pDevice->GetTextureStageState(s, type, &value), D3D_OK);
                EXPECT_EQ(rm->GetTextureStageState(s, type), value) << "stage " << s << " type " << type;
            }
        }
        const DeviceStateDefault* sampler = GetSamplerStateDefaults(&count);
        for (DWORD s = 0; s < 8; ++s) {
            for (size_t i = 0; i < count; ++i) {
                const D3DSAMPLERSTATETYPE type = D3DSAMPLERSTATETYPE(sampler[i].type);
                DWORD value = 0;
                ASSERT_EQ(m_pDevice->GetSamplerState(s, type, &value), D3D_OK);
                EXPECT_EQ(rm->GetSamplerState(s, type), value) << "sampler " << s << " type " << type;
            }
        }
    }
};

TEST_F(DeviceCacheTest, StartsFromTheDevicesStateAfterCreationAndAfterReset)
{
    ExpectCacheMatchesDevice();

    // FOGSTART is a float passed as the bits of a DWORD: 1.0f goes in as 0x3F800000, not as 1.
    rm->SetRenderState(D3DRS_FOGSTART, FloatBits(1.0f));
    rm->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
    // These two sets have no check of their own. They differ from the device's starting values, so
    // a cache that kept them across the reset fails the second comparison.
    rm->SetTextureStageState(2, D3DTSS_COLOROP, D3DTOP_ADD);
    rm->SetSamplerState(3, D3DSAMP_MAXANISOTROPY, 4);
    DWORD fogStart = 0;
    m_pDevice->GetRenderState(D3DRS_FOGSTART, &fogStart);
    EXPECT_EQ(fogStart, FloatBits(1.0f)) << "1.0 is not the device's starting value, so the set arrives";

    ASSERT_TRUE(Reset());
    ExpectCacheMatchesDevice();
    // A state set before the reset and set again after it reaches the device.
    rm->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
    // Starts as FALSE, so a set that the cache dropped as no change, because it still held TRUE
    // from before the reset, cannot pass.
    DWORD scissor = 0;
    m_pDevice->GetRenderState(D3DRS_SCISSORTESTENABLE, &scissor);
    EXPECT_EQ(scissor, DWORD(TRUE));
    // Turned off again so that the next test does not start with scissoring on.
    rm->SetRenderState(D3DRS_SCISSORTESTENABLE, FALSE);
}

TEST_F(DeviceCacheTest, SelfTestOverARandomSequenceFindsNoDifference)
{
    // A fixed seed makes a sequence drawn from std::rand the same on each run, so a difference can
    // be reproduced.
    std::srand(20240601);
    // The self-test returns nothing that is checked here. Its findings are read from the log, so
    // the capture has to exist before CheckStates runs.
    TestSupport::LogCapture mark;
    rm->CheckStates(20, 1000);
    EXPECT_EQ(mark.Text(), "");
    EXPECT_EQ(rm->GetPushDepth(), 0u);
    ExpectCacheMatchesDevice();
}

TEST_F(DeviceCacheTest, PopsPutTheDeviceBackWhereItWas)
{
    // Two levels deep: blending goes TRUE in the outer level and FALSE in the inner one. The first
    // pop has to bring back TRUE and the second the starting FALSE, while CULLMODE changes in the
    // inner level alone.
    rm->PushStates();
    rm->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    rm->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    rm->SetSamplerState(1, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    rm->PushStates();
    rm->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    rm->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    rm->PopStates();
    rm->PopStates();
    ExpectCacheMatchesDevice();
    // Starts as 1, so a read that failed and left it alone would not pass for FALSE.
    DWORD blend = 1;
    m_pDevice->GetRenderState(D3DRS_ALPHABLENDENABLE, &blend);
    EXPECT_EQ(blend, DWORD(FALSE));
}

} // namespace
