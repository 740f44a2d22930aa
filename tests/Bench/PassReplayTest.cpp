// A pass recorded through the counting layer and replayed by the glow twin's replay on another device: the replay
// draws what the recording says (the state the pass began with, its clear, its buffers and textures), puts the state
// back after it, and refuses a damaged recording with a reason.
#include <gtest/gtest.h>

#include "CountingDirect3D.h"
#include "PassCapture.h"
#include "PassRecording.h"
#include "PassReplay.h"
#include "PixelCompare.h"
#include "RequiredDevices.h"
#include "ScratchFolder.h"

#include <string>
#include <vector>

using TestSupport::Near;
using TestSupport::Rgb;

namespace {

// Each call returns one more than the last, so readings strictly rise whatever the real time is,
// and no result here depends on how fast the machine runs.
long long ReplayTicks()
{
    static long long ticks = 0;
    return ++ticks;
}
long long ReplayUnixNs()
{
    return 1;
}
unsigned long long ReplayWorkingSet()
{
    return 1;
}

// One size serves the window, the back buffer, the read-back copy and the bounds check in
// RegionNear. They must agree: GetRenderTargetData needs a copy of the same size as its source.
const UINT kSize = 64;
const wchar_t kReplayFrame[] = L"Velmora frame";

// The field order is the one kVertexFormat demands: position with rhw, then one pair of texture
// coordinates. Six floats make 24 bytes, so kTriangle holds 72, a number the refusal messages in
// the last test quote.
struct Vertex {
    float x, y, z, rhw, u, v;
};
const DWORD kVertexFormat = D3DFVF_XYZRHW | D3DFVF_TEX1;
// A triangle over the upper left of the screen, its centre included; the lower right corner outside it.
const Vertex kTriangle[3] = {{0, 0, 0.5f, 1, 0, 0}, {96, 0, 0.5f, 1, 1, 0}, {0, 96, 0.5f, 1, 0, 1}};
// The triangle's slanted edge runs where x + y = 96. The last pixel of the centre area is (39,39),
// sum 78, well inside; the first pixel of the corner area is (54,54), sum 108, outside. Moving
// either area or the triangle must keep the edge clear of both.
const RECT kCentre = {24, 24, 40, 40};
const RECT kCorner = {54, 54, 64, 64};

// The three colours are far apart, so a pixel check can tell them from each other. kOtherColour is
// never an expected pixel: it is what shows if a recorded clear or colour source was not applied.
const D3DCOLOR kRecordedClear = D3DCOLOR_XRGB(20, 90, 40);
const D3DCOLOR kTriangleColour = D3DCOLOR_XRGB(230, 160, 30);
const D3DCOLOR kOtherColour = D3DCOLOR_XRGB(60, 60, 200);

Rgb ToRgbOf(D3DCOLOR c)
{
    return TestSupport::ToRgb(c);
}

// A window and a windowed HAL device of kSize x kSize, through the layer when it is given.
struct TestDevice {
    HWND window = nullptr;
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;

    // Returns an empty string on success and otherwise the reason. Whatever was made before a
    // failure stays in the members, and the destructor frees it.
    std::string Open(FrameRecorder* recorder = nullptr, PassCapture* capture = nullptr)
    {
        window = CreateWindowExA(0, "STATIC", "pass replay", WS_POPUP | WS_VISIBLE, 0, 0, int(kSize), int(kSize),
                nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        if (!window) return "no window";
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        if (!d3d) return "no Direct3D 9 here";
        // The wrapper takes the place of the plain interface before CreateDevice, so the device is
        // requested through the layer. Without a recorder the device is plain.
        if (recorder) d3d = new CountingDirect3D(d3d, *recorder, nullptr, capture);
        D3DPRESENT_PARAMETERS params = {};
        params.Windowed = TRUE;
        params.BackBufferWidth = kSize;
        params.BackBufferHeight = kSize;
        params.BackBufferFormat = D3DFMT_X8R8G8B8;
        params.SwapEffect = D3DSWAPEFFECT_DISCARD;
        params.EnableAutoDepthStencil = TRUE;
        params.AutoDepthStencilFormat = D3DFMT_D24S8;
        params.hDeviceWindow = window;
        if (FAILED(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                    &params, &device)))
            return "no device here";
        return "";
    }
    ~TestDevice()
    {
        if (device) {
            // The count must fall to zero here, so a resource or reference a test still holds on
            // the device fails the test. Anything made on the device has to be gone before this
            // object is destroyed.
            EXPECT_EQ(device->Release(), 0u);
        }
        if (d3d) d3d->Release();
        if (window) DestroyWindow(window);
    }

    // The back buffer's pixels, X8R8G8B8, row by row.
    std::vector<D3DCOLOR> ReadBack() const
    {
        // Stays empty when a step fails; RegionNear then reports a missing read-back instead of
        // comparing.
        std::vector<D3DCOLOR> pixels;
        IDirect3DSurface9* backBuffer = nullptr;
        IDirect3DSurface9* copy = nullptr;
        device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer);
        // GetRenderTargetData copies only into a system memory surface of the same size and format
        // as the back buffer, hence the same constants as in Open.
        device->CreateOffscreenPlainSurface(kSize, kSize, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr);
        D3DLOCKED_RECT locked = {};
        if (backBuffer && copy && SUCCEEDED(device->GetRenderTargetData(backBuffer, copy))
                && SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
            // Pitch counts bytes and may exceed the 256 that 64 pixels take, so each row starts at
            // y * Pitch / 4 pixels, not at y * kSize.
            for (UINT y = 0; y < kSize; ++y)
                for (UINT x = 0; x < kSize; ++x)
                    pixels.push_back(static_cast<const D3DCOLOR*>(locked.pBits)[y * UINT(locked.Pitch) / 4 + x]);
            copy->UnlockRect();
        }
        if (copy) copy->Release();
        if (backBuffer) backBuffer->Release();
        return pixels;
    }
};

::testing::AssertionResult RegionNear(const std::vector<D3DCOLOR>& pixels, const RECT& area, D3DCOLOR expected)
{
    // The loops below index by kSize without a further check, so a short read-back has to stop
    // here.
    if (pixels.size() != size_t(kSize) * kSize) return ::testing::AssertionFailure() << "no read-back";
    for (LONG y = area.top; y < area.bottom; ++y)
        for (LONG x = area.left; x < area.right; ++x) {
            ::testing::AssertionResult close = Near(pixels[size_t(y) * kSize + size_t(x)], ToRgbOf(expected));
            if (!close) return close << " at (" << x << "," << y << ")";
        }
    return ::testing::AssertionSuccess();
}

// Where the triangle's colour comes from, and whether it is set before the pass opens (the recording's opening
// state) or inside it (its calls).
enum class ColourFrom { TextureFactorBeforeThePass, TextureInsideThePass, TextureFactorInsideThePass };

// The caller owns the returned texture and must release it; it is null when creation fails. The
// managed pool allows the plain lock below, and the rows are again stepped by the pitch.
IDirect3DTexture9* SolidTexture(IDirect3DDevice9* device, D3DCOLOR colour)
{
    IDirect3DTexture9* texture = nullptr;
    if (FAILED(device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr))) return nullptr;
    D3DLOCKED_RECT locked = {};
    texture->LockRect(0, &locked, nullptr, 0);
    for (UINT y = 0; y < 8; ++y)
        for (UINT x = 0; x < 8; ++x) static_cast<D3DCOLOR*>(locked.pBits)[y * UINT(locked.Pitch) / 4 + x] = colour;
    texture->UnlockRect(0);
    return texture;
}

// Stage 0 passes its first argument through unchanged: the texture if there is one, otherwise the
// factor. The factor is set in both cases, so a caller with a texture can give a different factor
// to prove that the texture is what was drawn.
void SetColourSource(IDirect3DDevice9* device, IDirect3DTexture9* texture, D3DCOLOR factor)
{
    device->SetRenderState(D3DRS_TEXTUREFACTOR, factor);
    device->SetTexture(0, texture);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, texture ? D3DTA_TEXTURE : D3DTA_TFACTOR);
}

// The layer's record, kept for the buffers of every device made later: the lock timers it gives them point to it.
FrameRecorder& LayerRecorder()
{
    static FrameRecorder recorder(
            BenchClock {&ReplayTicks, 1000, &ReplayUnixNs, &ReplayWorkingSet}, 16, kReplayFrame);
    return recorder;
}

// Draws the triangle through the layer with the capture armed around the pass; the recording as it was written
// to the file and read back.
::testing::AssertionResult RecordTriangle(
        const TestDevice& layered, PassCapture& capture, ColourFrom from, PassRecording& read)
{
    IDirect3DDevice9* device = layered.device;
    IDirect3DTexture9* texture = SolidTexture(device, kTriangleColour);
    IDirect3DVertexBuffer9* vertices = nullptr;
    IDirect3DIndexBuffer9* indices = nullptr;
    device->CreateVertexBuffer(sizeof(kTriangle), D3DUSAGE_WRITEONLY, kVertexFormat, D3DPOOL_MANAGED, &vertices, nullptr);
    device->CreateIndexBuffer(3 * sizeof(WORD), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices, nullptr);
    void* data = nullptr;
    vertices->Lock(0, 0, &data, 0);
    std::memcpy(data, kTriangle, sizeof(kTriangle));
    vertices->Unlock();
    const WORD order[3] = {0, 1, 2};
    indices->Lock(0, 0, &data, 0);
    std::memcpy(data, order, sizeof(order));
    indices->Unlock();

    device->BeginScene();
    // Each case begins from the same state: no colour source left by the one before.
    SetColourSource(device, nullptr, D3DCOLOR_XRGB(0, 0, 0));
    // The helper above left the stage selecting the factor. These two lines return it to
    // modulating with the texture, so a case that sets its source inside the pass cannot get it
    // from the opening state.
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    if (from == ColourFrom::TextureFactorBeforeThePass) SetColourSource(device, nullptr, kTriangleColour);
    // Everything set above comes before arming, so it can reach the recording only as opening
    // state. From here to End the calls themselves belong to the pass.
    capture.Arm();
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kRecordedClear, 1.0f, 0);
    // The factor is deliberately the wrong colour: a replay that loses the texture or its stage
    // state cannot draw the expected one.
    if (from == ColourFrom::TextureInsideThePass) SetColourSource(device, texture, kOtherColour);
    if (from == ColourFrom::TextureFactorInsideThePass) {
        SetColourSource(device, nullptr, kTriangleColour);
        device->SetFVF(kVertexFormat);
        // The vertices come straight from memory, so the recording has to carry their bytes, with
        // no vertex or index buffer involved.
        device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, kTriangle, sizeof(Vertex));
    } else {
        device->SetFVF(kVertexFormat);
        device->SetStreamSource(0, vertices, 0, sizeof(Vertex));
        device->SetIndices(indices);
        device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 3, 0, 1);
    }
    // The capture ends before the unbinding below, which is clean-up and not part of the pass.
    capture.End();
    device->EndScene();
    // A device holds a reference to what is bound. Unbinding first lets the releases below drop
    // the last references held here.
    device->SetTexture(0, nullptr);
    device->SetStreamSource(0, nullptr, 0, 0);
    device->SetIndices(nullptr);
    texture->Release();
    vertices->Release();
    indices->Release();

    TestSupport::ScratchFolder folder("pass-replay");
    const std::string path = folder.File("glow-occluders.rec");
    // Going through a file rather than handing over the recording in memory makes each case test
    // writing and reading too.
    if (!WritePassRecording(capture.Recording(), std::wstring(path.begin(), path.end())))
        return ::testing::AssertionFailure() << "the recording was not written";
    std::string error;
    if (!ReadPassRecording(std::wstring(path.begin(), path.end()), read, error))
        return ::testing::AssertionFailure() << "the recording was not read back: " << error;
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(PassReplay, ARecordedPassDrawsOnAnotherDeviceAsItWasDrawn)
{
    // Declared before the devices, so it is destroyed after them and the layered device never
    // outlives the capture it was given.
    PassCapture capture;
    TestDevice layered, fresh;
    std::string missing = layered.Open(&LayerRecorder(), &capture);
    if (missing.empty()) missing = fresh.Open();
    if (!missing.empty()) SKIP_OR_FAIL_WITHOUT_DEVICE() << missing;
    IDirect3DDevice9* device = fresh.device;
    const struct {
        const char* name;
        ColourFrom from;
    } cases[] = {
            {"the colour set before the pass opened", ColourFrom::TextureFactorBeforeThePass},
            {"a texture bound inside the pass", ColourFrom::TextureInsideThePass},
            {"vertices drawn from memory inside the pass", ColourFrom::TextureFactorInsideThePass},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PassRecording recording;
        ASSERT_TRUE(RecordTriangle(layered, capture, c.from, recording));
        // The replay's device starts elsewhere: another colour source, another clear.
        device->SetRenderState(D3DRS_TEXTUREFACTOR, kOtherColour);
        PassReplay replay;
        std::string error;
        ASSERT_TRUE(replay.Create(device, recording, error)) << error;
        EXPECT_EQ(replay.DrawCount(), 1u);
        // The target is filled with a colour the recording does not contain, so the corner check
        // passes only if the replay performs the recorded clear.
        device->Clear(0, nullptr, D3DCLEAR_TARGET, kOtherColour, 1.0f, 0);
        ASSERT_EQ(device->BeginScene(), D3D_OK);
        // The replay is drawn between BeginScene and EndScene, which Direct3D 9 requires around
        // draw calls.
        replay.Draw();
        device->EndScene();
        const std::vector<D3DCOLOR> pixels = fresh.ReadBack();
        EXPECT_TRUE(RegionNear(pixels, kCentre, kTriangleColour)) << "the recorded triangle";
        EXPECT_TRUE(RegionNear(pixels, kCorner, kRecordedClear)) << "the recorded clear";

        // What the calls changed is put back as it was when the replay was made.
        DWORD factor = 0, colourOp = 0;
        device->GetRenderState(D3DRS_TEXTUREFACTOR, &factor);
        device->GetTextureStageState(0, D3DTSS_COLOROP, &colourOp);
        EXPECT_EQ(factor, kOtherColour);
        // Modulate is the device's default for stage 0 and this test never sets it on this device,
        // while each recorded case selects the first argument.
        EXPECT_EQ(colourOp, DWORD(D3DTOP_MODULATE));
        IDirect3DBaseTexture9* bound = nullptr;
        device->GetTexture(0, &bound);
        EXPECT_EQ(bound, nullptr);
        // GetTexture adds a reference to what it returns; keeping it would upset the device's
        // final count.
        if (bound) bound->Release();
        replay.Release();
    }
}

TEST(PassReplay, ADamagedRecordingIsRefusedWithItsReason)
{
    TestSupport::ScratchFolder folder("pass-replay-damaged");
    PassRecording good;
    RecordedItem buffer;
    // The arguments follow CreateVertexBuffer: length, usage, format, pool. The usage, args[1], is
    // not set here.
    buffer.kind = uint32_t(RecordedResource::VertexBuffer);
    buffer.args[0] = sizeof(kTriangle);
    buffer.args[2] = kVertexFormat;
    buffer.args[3] = D3DPOOL_MANAGED;
    buffer.bytes.assign(reinterpret_cast<const unsigned char*>(kTriangle),
            reinterpret_cast<const unsigned char*>(kTriangle) + sizeof(kTriangle));
    good.resources.push_back(buffer);
    RecordedItem stream;
    stream.kind = uint32_t(RecordedCall::SetStreamSource);
    // Resources are numbered from 1, so this names the vertex buffer just added, and 2 would
    // already be past the end.
    stream.args[1] = 1;
    stream.args[3] = sizeof(Vertex);
    good.calls.push_back(stream);
    const std::string path = folder.File("good.rec");
    ASSERT_TRUE(WritePassRecording(good, std::wstring(path.begin(), path.end())));
    const std::string bytes = folder.Read("good.rec");

    // The file itself.
    const struct {
        const char* name;
        std::string bytes;
        const char* reason;
    } files[] = {
            {"not a recording", "MZ" + bytes.substr(2), "is no recorded pass"},
            {"cut inside its call", bytes.substr(0, bytes.size() - 8), "ends inside call 0"},
            {"cut inside its buffer's bytes", bytes.substr(0, 70), "announces 72 bytes"},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        ASSERT_TRUE(folder.Write("damaged.rec", f.bytes));
        const std::string damaged = folder.File("damaged.rec");
        PassRecording read;
        std::string error;
        EXPECT_FALSE(ReadPassRecording(std::wstring(damaged.begin(), damaged.end()), read, error));
        EXPECT_NE(error.find(f.reason), std::string::npos) << error;
        // A refused file must leave nothing half read behind for a caller to use.
        EXPECT_TRUE(read.resources.empty() && read.calls.empty());
    }

    // Calls that do not hold together.
    TestDevice fresh;
    const std::string missing = fresh.Open();
    if (!missing.empty()) SKIP_OR_FAIL_WITHOUT_DEVICE() << missing;
    // Each copy gets a single fault, so the reason reported can come only from that.
    PassRecording wrongKind = good, outOfRange = good, shortDraw = good;
    // The call now asks for indices from resource 1, which exists but is a vertex buffer.
    wrongKind.calls[0].kind = uint32_t(RecordedCall::SetIndices);
    wrongKind.calls[0].args[0] = 1;
    outOfRange.calls[0].args[1] = 2;
    RecordedItem draw;
    draw.kind = uint32_t(RecordedCall::DrawPrimitiveUP);
    draw.args[0] = D3DPT_TRIANGLELIST;
    // Two triangles need 6 vertices of 24 bytes, 144 in all, but only 3 vertices, 72 bytes, are
    // supplied. The stream call before it stays valid, so the draw is what gets refused.
    draw.args[1] = 2;
    draw.args[2] = sizeof(Vertex);
    draw.bytes.resize(3 * sizeof(Vertex));
    shortDraw.calls.push_back(draw);
    const struct {
        const char* name;
        const PassRecording* recording;
        const char* reason;
    } recordings[] = {
            {"an index buffer that is a vertex buffer", &wrongKind, "names resource 1, which is missing or of another kind"},
            {"a resource past the last", &outOfRange, "names resource 2"},
            {"a draw from memory shorter than its triangles", &shortDraw, "carries 72 bytes, 144 needed"},
    };
    for (const auto& r : recordings) {
        SCOPED_TRACE(r.name);
        PassReplay replay;
        std::string error;
        // The refusal must come from Create, before anything is drawn, and leave the replay not
        // created.
        EXPECT_FALSE(replay.Create(fresh.device, *r.recording, error));
        EXPECT_NE(error.find(r.reason), std::string::npos) << error;
        EXPECT_FALSE(replay.IsCreated());
    }
    // The undamaged recording is accepted on the same device, which shows that the refusals above
    // come from the damage. The replay is declared after the device and so is destroyed before it.
    PassReplay replay;
    std::string error;
    EXPECT_TRUE(replay.Create(fresh.device, good, error)) << error;
}
