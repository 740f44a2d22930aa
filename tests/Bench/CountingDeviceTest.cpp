// The counting Direct3D layer: every call reaches the device underneath
// unchanged and is counted, the wrapper keeps its identity, and its lifetime
// follows the device's; over the recording fake device and a real one.
#include <gtest/gtest.h>

#include "CountingDevice.h"
#include "CountingDirect3D.h"
#include "FakeDevice.h"
#include "RequiredDevices.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Moves on by one at each reading, so no two readings are equal; the tests here check counts, not
// durations.
long long g_layerTicks = 0;
long long Ticks()
{
    return ++g_layerTicks;
}
long long UnixNs()
{
    // Not 0, because the recorder reports 0 while no scene frame has been presented.
    return 1;
}
unsigned long long WorkingSet()
{
    return 1;
}

// The callback is a plain function pointer and can carry no state, so it counts here; each test
// sets this back to 0 before it starts.
int g_releases = 0;
void OnReleased()
{
    ++g_releases;
}

const wchar_t kLayerFrame[] = L"Velmora frame";

BenchClock TestClock()
{
    return BenchClock {&Ticks, 1000, &UnixNs, &WorkingSet};
}

} // namespace

TEST(CountingDevice, ForwardsCountsAndFollowsTheDevicesLifetime)
{
    g_releases = 0;
    FakeDevice fake;
    FrameRecorder recorder(TestClock(), 16, kLayerFrame);
    fake.AddRef(); // the reference the wrapper takes over
    // Includes the reference just handed to the wrapper, so it is also the number of releases that
    // brings the count to zero.
    const ULONG before = fake.refs;
    IDirect3DDevice9* device = new CountingDevice(&fake, recorder, &OnReleased);

    recorder.BeginEvent(kLayerFrame);
    device->SetRenderState(D3DRS_FOGENABLE, TRUE);
    device->SetSamplerState(3, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADD);
    device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 2, 0, 4, 6, 2);
    recorder.EndEvent();
    device->Present(nullptr, nullptr, nullptr, nullptr);

    EXPECT_EQ(fake.renderStates[D3DRS_FOGENABLE], DWORD(TRUE));
    EXPECT_EQ(fake.samplerStates[3][D3DSAMP_MAGFILTER], DWORD(D3DTEXF_LINEAR));
    EXPECT_EQ(fake.stageStates[1][D3DTSS_COLOROP], DWORD(D3DTOP_ADD));
    EXPECT_EQ(fake.CountCalls("DrawIndexedPrimitive"), 1u);
    ASSERT_EQ(recorder.FrameCount(), 1u);
    // Three state sets and one draw. The present comes after the event has ended, so it shows only
    // in the count over all calls.
    EXPECT_EQ(recorder.Frame(0).deviceCalls, 4u);
    EXPECT_EQ(recorder.Frame(0).stateCalls, 3u);
    EXPECT_EQ(recorder.Frame(0).drawCalls, 1u);
    EXPECT_EQ(recorder.AllCalls(DeviceCall::Present), 1u);
    EXPECT_NE(recorder.FirstSceneFrameUnixNanoseconds(), 0) << "the present after the frame is the first scene frame";

    void* same = nullptr;
    ASSERT_EQ(device->QueryInterface(IID_IDirect3DDevice9, &same), S_OK);
    EXPECT_EQ(same, device) << "asked for a device, the wrapper answers with itself";
    EXPECT_EQ(fake.refs, before + 1);
    // Gives back the reference QueryInterface added, so that the counts below start from the
    // earlier figure again.
    device->Release();

    EXPECT_EQ(device->AddRef(), before + 1);
    EXPECT_EQ(device->Release(), before);
    EXPECT_EQ(g_releases, 0);
    // The last reference frees the wrapper (the fake itself belongs to the test).
    for (ULONG left = before; left > 0; --left) device->Release();
    // Called once, on the release that reached zero, and not on those before it. The wrapper is
    // gone by now, so only the fake may still be looked at.
    EXPECT_EQ(g_releases, 1);
    EXPECT_EQ(fake.refs, 0u);
}

TEST(CountingDevice, ARealDeviceDrawsThroughTheLayer)
{
    HWND window = CreateWindowExA(0, "STATIC", "counting device", WS_POPUP | WS_VISIBLE, 0, 0, 64, 64, nullptr, nullptr,
            GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    IDirect3D9* real = Direct3DCreate9(D3D_SDK_VERSION);
    if (!real) {
        DestroyWindow(window);
        SKIP_OR_FAIL_WITHOUT_DEVICE() << "no Direct3D 9 here";
    }
    g_releases = 0;
    FrameRecorder recorder(TestClock(), 16, kLayerFrame);
    // Takes over the reference to the real object, which is why the test releases only the wrapper
    // from here on.
    IDirect3D9* d3d = new CountingDirect3D(real, recorder, &OnReleased);
    D3DPRESENT_PARAMETERS params = {};
    params.Windowed = TRUE;
    params.BackBufferWidth = 64;
    params.BackBufferHeight = 64;
    params.BackBufferFormat = D3DFMT_X8R8G8B8;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.hDeviceWindow = window;
    IDirect3DDevice9* device = nullptr;
    HRESULT hr = d3d->CreateDevice(
            D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &params, &device);
    if (FAILED(hr)) {
        d3d->Release();
        DestroyWindow(window);
        SKIP_OR_FAIL_WITHOUT_DEVICE() << "no device here";
    }
    // The real device would draw just as well, but none of its calls would be counted.
    ASSERT_NE(dynamic_cast<CountingDevice*>(device), nullptr) << "the layer hands out its own devices";

    recorder.BeginEvent(kLayerFrame);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(200, 40, 90), 1.0f, 0);
    recorder.EndEvent();

    // Read the back buffer back through the layer: the arguments arrived intact.
    IDirect3DSurface9* backBuffer = nullptr;
    IDirect3DSurface9* copy = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer), D3D_OK);
    // GetRenderTargetData copies only into a system-memory surface of the same size and format as
    // the render target.
    ASSERT_EQ(device->CreateOffscreenPlainSurface(64, 64, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr), D3D_OK);
    ASSERT_EQ(device->GetRenderTargetData(backBuffer, copy), D3D_OK);
    D3DLOCKED_RECT locked = {};
    ASSERT_EQ(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    // Pitch is in bytes and may be wider than the row, so it is divided by 4 to step in DWORDs:
    // with a pitch of 256, row 32 and column 32 give index 2048 + 32. The mask drops the unused X
    // byte, whose value is not defined.
    const DWORD pixel = static_cast<const DWORD*>(locked.pBits)[32 * locked.Pitch / 4 + 32] & 0xFFFFFF;
    copy->UnlockRect();
    // The clear colour in hexadecimal: 200 is C8, 40 is 28 and 90 is 5A.
    EXPECT_EQ(pixel, 0xC8285Au);
    // Comes after the read-back, since the discard swap effect leaves the back buffer's contents
    // undefined once it is presented.
    device->Present(nullptr, nullptr, nullptr, nullptr);
    copy->Release();
    // A back buffer reference still held would make the Reset further down fail.
    backBuffer->Release();

    // Buffer and texture locks are timed as the platform's, not as device calls.
    IDirect3DVertexBuffer9* vertices = nullptr;
    IDirect3DTexture9* texture = nullptr;
    // Both resources are in the managed pool, which survives a Reset, so they can stay alive
    // across the one below.
    ASSERT_EQ(device->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &vertices, nullptr), D3D_OK);
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    recorder.BeginEvent(kLayerFrame);
    void* data = nullptr;
    ASSERT_EQ(vertices->Lock(0, 0, &data, 0), D3D_OK);
    std::memset(data, 0, 64);
    EXPECT_EQ(vertices->Unlock(), D3D_OK);
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    EXPECT_EQ(texture->UnlockRect(0), D3D_OK);
    device->SetTexture(0, texture);
    // The same texture in the same stage again: this is the one redundant set expected below.
    device->SetTexture(0, texture);
    recorder.EndEvent();
    EXPECT_EQ(recorder.CallsInFrames(DeviceCall::VertexBufferLock), 1u);
    EXPECT_EQ(recorder.CallsInFrames(DeviceCall::VertexBufferUnlock), 1u);
    EXPECT_EQ(recorder.CallsInFrames(DeviceCall::TextureLockRect), 1u);
    EXPECT_EQ(recorder.CallsInFrames(DeviceCall::TextureUnlockRect), 1u);
    EXPECT_EQ(recorder.Frame(1).deviceCalls, 2u) << "the locks are no device calls";
    // One lock and one unlock for the vertex buffer, and the same for the texture.
    EXPECT_EQ(recorder.Frame(1).otherPlatformCalls, 4u);
    EXPECT_EQ(recorder.RedundantInFrames(DeviceCall::SetTexture), 1u);
    // Outside any frame, so it adds nothing to the frame figures, but it leaves null as the last
    // value of stage 0.
    device->SetTexture(0, nullptr);
    // A reset forgets what was set.
    ASSERT_EQ(device->Reset(&params), D3D_OK);
    recorder.BeginEvent(kLayerFrame);
    device->SetTexture(0, nullptr);
    recorder.EndEvent();
    // The null set after the reset repeats the value from before it. Had the layer still
    // remembered that value, this would be 2.
    EXPECT_EQ(recorder.RedundantInFrames(DeviceCall::SetTexture), 1u);
    texture->Release();
    vertices->Release();

    // The clear, the locks with the texture sets, and the single set after the reset.
    EXPECT_EQ(recorder.FrameCount(), 3u);
    EXPECT_EQ(recorder.CallsInFrames(DeviceCall::Clear), 1u);
    EXPECT_EQ(recorder.AllCalls(DeviceCall::GetRenderTargetData), 1u);
    EXPECT_EQ(recorder.AllCalls(DeviceCall::Present), 1u);

    // Direct3D resources keep their device alive, so this reaches 0 only because the surfaces, the
    // texture and the vertex buffer were released first.
    EXPECT_EQ(device->Release(), 0u);
    EXPECT_EQ(g_releases, 1) << "the figures are written when the device is freed";
    EXPECT_EQ(d3d->Release(), 0u);
    DestroyWindow(window);
}
