// The glow pass's bare twin for the benchmark: the floor's frame (clear, one quad, present) plus the device work of
// the player's glow pass at its shipped values, without any of our code in between: a 1024 x 1024 target with its
// depth, into which the player's own occluder calls are replayed when a recording of them is given (the counting
// layer's, VELMORA_BENCH_RECORD: the same draws, vertex data, shaders and states, PassReplay.h; without one it is
// cleared and given one quad), five blur passes that each clear a 1024 x 1024 target and draw one full-target quad
// sampling the previous one through four texture stages (eight texture-coordinate sets, mirrored addressing, added
// with ONE/ONE), then three additive quads of the result over the whole screen, or over the rectangle the player's
// pass worked on when one is given (fractions of the screen, as the player's benchmark view logs it). Its frames and
// its two halves ("glow occluders", "glow blur") are marked like the player's, so the counting layer measures both
// alike; twin minus floor is what that work costs on the platform. A recording that cannot be read or made again
// ends it with status 7 and the reason on its standard error.
//   BenchGlowTwin.exe [frames [left top right bottom [recording]]]
#include "BenchScreen.h"
#include "PassRecording.h"
#include "PassReplay.h"

#include "Bench/FrameEvent.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr UINT kTargetSize = 1024;
constexpr int kBlurPasses = 5;
constexpr int kTapsPerPass = 4;
constexpr int kCoordinateSets = 8;
constexpr int kAdds = 3;

struct GlowTargets {
    IDirect3DTexture9* source = nullptr;
    IDirect3DSurface9* sourceDepth = nullptr;
    IDirect3DTexture9* blur[2] = {};

    bool Create(IDirect3DDevice9* device)
    {
        if (FAILED(device->CreateTexture(kTargetSize, kTargetSize, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                    D3DPOOL_DEFAULT, &source, nullptr)))
            return false;
        if (FAILED(device->CreateDepthStencilSurface(kTargetSize, kTargetSize, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0,
                    TRUE, &sourceDepth, nullptr)))
            return false;
        for (IDirect3DTexture9*& target : blur)
            if (FAILED(device->CreateTexture(kTargetSize, kTargetSize, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                        D3DPOOL_DEFAULT, &target, nullptr)))
                return false;
        return true;
    }
    void Release()
    {
        if (source) source->Release();
        if (sourceDepth) sourceDepth->Release();
        for (IDirect3DTexture9* target : blur)
            if (target) target->Release();
        *this = GlowTargets();
    }
};

void SetTarget(IDirect3DDevice9* device, IDirect3DTexture9* texture, IDirect3DSurface9* depth)
{
    IDirect3DSurface9* level = nullptr;
    texture->GetSurfaceLevel(0, &level);
    device->SetRenderTarget(0, level);
    level->Release();
    device->SetDepthStencilSurface(depth);
    const D3DVIEWPORT9 viewport = {0, 0, kTargetSize, kTargetSize, 0.0f, 1.0f};
    device->SetViewport(&viewport);
}

// The screen's share the additions cover, in fractions: left, top, right, bottom.
struct AddRectangle {
    float left = 0.0f, top = 0.0f, right = 1.0f, bottom = 1.0f;
};

// A pre-transformed quad over the rectangle with the given texture-coordinate sets, each shifted a little.
std::vector<float> Quad(float left, float top, float right, float bottom, int sets)
{
    const float corners[6][4] = {{left, top, 0, 0}, {right, top, 1, 0}, {right, bottom, 1, 1}, {left, top, 0, 0},
            {right, bottom, 1, 1}, {left, bottom, 0, 1}};
    const int floats = 4 + 2 * sets;
    std::vector<float> vertices(size_t(6 * floats), 0.0f);
    for (int v = 0; v < 6; ++v) {
        float* vertex = &vertices[size_t(v * floats)];
        vertex[0] = corners[v][0] - 0.5f;
        vertex[1] = corners[v][1] - 0.5f;
        vertex[3] = 1.0f;
        for (int set = 0; set < sets; ++set) {
            vertex[4 + 2 * set] = corners[v][2] + 0.01f * float(set);
            vertex[5 + 2 * set] = corners[v][3] - 0.01f * float(set);
        }
    }
    return vertices;
}

void DrawGlowWork(
        const BenchScreen& screen, const GlowTargets& targets, const AddRectangle& added, const PassReplay& occluders)
{
    IDirect3DDevice9* device = screen.device;
    IDirect3DSurface9* backBuffer = nullptr;
    IDirect3DSurface9* depth = nullptr;
    device->GetRenderTarget(0, &backBuffer);
    device->GetDepthStencilSurface(&depth);
    const float size = float(kTargetSize), width = float(screen.mode.Width), height = float(screen.mode.Height);
    static const std::vector<float> sourceQuad = Quad(0.0f, 0.0f, size, size, 1);
    static const std::vector<float> blurQuad = Quad(0.0f, 0.0f, size, size, kCoordinateSets);
    static const std::vector<float> addQuad
            = Quad(width * added.left, height * added.top, width * added.right, height * added.bottom, 1);

    if (SUCCEEDED(device->BeginScene())) {
        // The glow source: the player's occluder pass replayed into its target (its clear among the calls), or the
        // target cleared with depth and one quad drawn into it.
        D3DPERF_BeginEvent(0, L"glow occluders");
        SetTarget(device, targets.source, targets.sourceDepth);
        if (occluders.IsCreated()) {
            occluders.Draw();
        } else {
            device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
            device->SetRenderState(D3DRS_ZENABLE, FALSE);
            device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
            device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
            device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
            device->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX1);
            device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, sourceQuad.data(), 6 * sizeof(float));
        }
        D3DPERF_EndEvent();
        D3DPERF_BeginEvent(0, L"glow blur");

        // The blur's passes, ping-pong between the two targets.
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
        device->SetRenderState(D3DRS_TEXTUREFACTOR, D3DCOLOR_ARGB(64, 64, 64, 64));
        for (int stage = 0; stage < kTapsPerPass; ++stage) {
            const DWORD s = DWORD(stage);
            device->SetSamplerState(s, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR);
            device->SetSamplerState(s, D3DSAMP_ADDRESSV, D3DTADDRESS_MIRROR);
            device->SetTextureStageState(s, D3DTSS_TEXCOORDINDEX, s);
            device->SetTextureStageState(s, D3DTSS_COLORARG1, stage == 0 ? D3DTA_TEXTURE : D3DTA_CURRENT);
            device->SetTextureStageState(s, D3DTSS_COLORARG2, stage == 0 ? D3DTA_TFACTOR : D3DTA_TEXTURE);
            device->SetTextureStageState(s, D3DTSS_COLOROP, stage == 0 ? D3DTOP_MODULATE : D3DTOP_MODULATEALPHA_ADDCOLOR);
            device->SetTextureStageState(s, D3DTSS_ALPHAARG1, D3DTA_TFACTOR);
            device->SetTextureStageState(s, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        }
        device->SetTextureStageState(kTapsPerPass, D3DTSS_COLOROP, D3DTOP_DISABLE);
        device->SetTextureStageState(kTapsPerPass, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        device->SetFVF(D3DFVF_XYZRHW | (DWORD(kCoordinateSets) << D3DFVF_TEXCOUNT_SHIFT));
        IDirect3DTexture9* input = targets.source;
        for (int pass = 0; pass < kBlurPasses; ++pass) {
            IDirect3DTexture9* output = targets.blur[pass % 2];
            SetTarget(device, output, nullptr);
            device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_ARGB(255, 0, 0, 0), 1.0f, 0);
            for (int stage = 0; stage < kTapsPerPass; ++stage) device->SetTexture(DWORD(stage), input);
            device->DrawPrimitiveUP(
                    D3DPT_TRIANGLELIST, 2, blurQuad.data(), UINT((4 + 2 * kCoordinateSets) * sizeof(float)));
            for (int stage = 0; stage < kTapsPerPass; ++stage) device->SetTexture(DWORD(stage), nullptr);
            input = output;
        }

        // The additions over the frame.
        device->SetRenderTarget(0, backBuffer);
        device->SetDepthStencilSurface(depth);
        const D3DVIEWPORT9 full = {0, 0, screen.mode.Width, screen.mode.Height, 0.0f, 1.0f};
        device->SetViewport(&full);
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
        device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
        device->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX1);
        device->SetTexture(0, input);
        for (int add = 0; add < kAdds; ++add)
            device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, addQuad.data(), 6 * sizeof(float));
        device->SetTexture(0, nullptr);
        D3DPERF_EndEvent();
        device->EndScene();
    }
    backBuffer->Release();
    if (depth) depth->Release();
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int)
{
    const long frames = BenchFrameCount(commandLine);
    AddRectangle added;
    long ignored = 0;
    AddRectangle read;
    char recordingPath[MAX_PATH] = {};
    const int fields = std::sscanf(commandLine, "%ld %f %f %f %f %259s", &ignored, &read.left, &read.top, &read.right,
            &read.bottom, recordingPath);
    if (fields >= 5 && read.right > read.left && read.bottom > read.top) added = read;
    PassRecording recording;
    std::string error;
    const std::string path = fields == 6 ? recordingPath : "";
    if (!path.empty() && !ReadPassRecording(std::wstring(path.begin(), path.end()), recording, error)) {
        std::fprintf(stderr, "BenchGlowTwin: the recording %s %s\n", path.c_str(), error.c_str());
        return 7;
    }
    BenchScreen screen;
    int exitCode = OpenBenchScreen(instance, "Velmora bench glow twin", screen);
    GlowTargets targets;
    if (exitCode == 0 && !targets.Create(screen.device)) exitCode = 6;
    PassReplay occluders;
    if (exitCode == 0 && !path.empty() && !occluders.Create(screen.device, recording, error)) {
        std::fprintf(stderr, "BenchGlowTwin: the recording %s: %s\n", path.c_str(), error.c_str());
        exitCode = 7;
    }
    for (long frame = 0; exitCode == 0 && frame < frames && PumpBenchMessages(); ++frame) {
        D3DPERF_BeginEvent(0, VELMORA_BENCH_FRAME_EVENT);
        DrawFloorWork(screen);
        DrawGlowWork(screen, targets, added, occluders);
        D3DPERF_EndEvent();
        if (FAILED(screen.device->Present(nullptr, nullptr, nullptr, nullptr))) exitCode = 5;
    }
    occluders.Release();
    targets.Release();
    CloseBenchScreen(screen);
    return exitCode;
}
