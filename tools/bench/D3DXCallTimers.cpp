// The D3DX timers: the program's import table entries for the D3DX functions
// its frames may call replaced by timed calls of the originals, the loaders as
// the platform's time, the arithmetic as ours (the mesh optimisers are left
// alone: Wine's raise an exception, which would leave the recorder inside a
// call).
#include <windows.h>

#include <d3dx9.h>

#include "FrameRecorder.h"
#include "ImportPatch.h"
#include "PlatformCallTimers.h"

// The platform's: loading and making textures and shaders, and saving surfaces.
#define VELMORA_PLATFORM_D3DX(X) \
    X(D3DXAssembleShader) \
    X(D3DXAssembleShaderFromFileA) \
    X(D3DXAssembleShaderFromResourceA) \
    X(D3DXCompileShader) \
    X(D3DXCreateCubeTexture) \
    X(D3DXCreateCubeTextureFromFileInMemory) \
    X(D3DXCreateTexture) \
    X(D3DXCreateTextureFromFileA) \
    X(D3DXCreateTextureFromFileExA) \
    X(D3DXCreateTextureFromFileInMemory) \
    X(D3DXCreateTextureFromFileInMemoryEx) \
    X(D3DXCreateTextureFromResourceA) \
    X(D3DXCreateTextureFromResourceExA) \
    X(D3DXLoadSurfaceFromFileInMemory) \
    X(D3DXSaveSurfaceToFileA)

// Ours: arithmetic our code asks for, the same work on any machine and driver.
// Timed only to print its share of our own time.
#define VELMORA_ARITHMETIC_D3DX(X) \
    X(D3DXGetFVFVertexSize) \
    X(D3DXMatrixInverse) \
    X(D3DXMatrixLookAtLH) \
    X(D3DXMatrixMultiply) \
    X(D3DXMatrixOrthoLH) \
    X(D3DXMatrixPerspectiveFovLH) \
    X(D3DXMatrixReflect) \
    X(D3DXMatrixRotationAxis) \
    X(D3DXMatrixRotationQuaternion) \
    X(D3DXMatrixRotationX) \
    X(D3DXMatrixRotationY) \
    X(D3DXMatrixRotationYawPitchRoll) \
    X(D3DXMatrixRotationZ) \
    X(D3DXMatrixScaling) \
    X(D3DXMatrixTransformation) \
    X(D3DXMatrixTranslation) \
    X(D3DXMatrixTranspose) \
    X(D3DXPlaneFromPoints) \
    X(D3DXPlaneTransform) \
    X(D3DXQuaternionMultiply) \
    X(D3DXQuaternionRotationAxis) \
    X(D3DXVec3Normalize) \
    X(D3DXVec3Transform) \
    X(D3DXVec3TransformCoord) \
    X(D3DXVec3TransformNormal)

#define VELMORA_TIMED_D3DX(X) VELMORA_PLATFORM_D3DX(X) VELMORA_ARITHMETIC_D3DX(X)

namespace {

FrameRecorder* g_pD3DXRecorder = nullptr;

// A timed call of the original, which the import table held before.
template <class Function, DeviceCall Kind> struct Timed;
template <class Result, class... Args, DeviceCall Kind> struct Timed<Result(WINAPI*)(Args...), Kind> {
    template <Result(WINAPI** Original)(Args...)> static Result WINAPI Call(Args... args)
    {
        const DeviceCallTimer timer(*g_pD3DXRecorder, Kind);
        return (*Original)(args...);
    }
};

#define VELMORA_ORIGINAL(name) decltype(&::name) g_original_##name = nullptr;
VELMORA_TIMED_D3DX(VELMORA_ORIGINAL)
#undef VELMORA_ORIGINAL

const ImportHook kD3DXHooks[] = {
#define VELMORA_HOOK(name, kind) \
    {#name, reinterpret_cast<void**>(&g_original_##name), \
            reinterpret_cast<void*>(&Timed<decltype(&::name), kind>::Call<&g_original_##name>)},
#define VELMORA_PLATFORM_HOOK(name) VELMORA_HOOK(name, DeviceCall::D3DX)
#define VELMORA_ARITHMETIC_HOOK(name) VELMORA_HOOK(name, DeviceCall::D3DXArithmetic)
        VELMORA_PLATFORM_D3DX(VELMORA_PLATFORM_HOOK) VELMORA_ARITHMETIC_D3DX(VELMORA_ARITHMETIC_HOOK)
#undef VELMORA_ARITHMETIC_HOOK
#undef VELMORA_PLATFORM_HOOK
#undef VELMORA_HOOK
};

} // namespace

void TimeD3DXCalls(void* module, FrameRecorder& recorder)
{
    g_pD3DXRecorder = &recorder;
    PatchImports(module, "d3dx9_43.dll", kD3DXHooks, sizeof(kD3DXHooks) / sizeof(kD3DXHooks[0]));
}
