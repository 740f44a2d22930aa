// The lock timers: each resource class's Lock and Unlock entries of its method
// table replaced by a timed call of the original. The table is shared by every
// object of the class, so the first object made replaces it for all.
#include <windows.h>

#include <d3d9.h>

#include "FrameRecorder.h"
#include "PlatformCallTimers.h"

namespace {

FrameRecorder* g_pLockRecorder = nullptr;

// Puts the replacement into the table's slot, keeping what was there; a slot
// that holds it already stays as it is.
template <class Method> void Replace(void* object, size_t index, Method replacement, Method& original)
{
    void** table = *static_cast<void***>(object);
    void** slot = table + index;
    if (*slot == reinterpret_cast<void*>(replacement)) return;
    DWORD protection = 0;
    if (!VirtualProtect(slot, sizeof(void*), PAGE_READWRITE, &protection)) return;
    original = reinterpret_cast<Method>(*slot);
    *slot = reinterpret_cast<void*>(replacement);
    VirtualProtect(slot, sizeof(void*), protection, &protection);
}

// Places in the method tables, fixed by the interfaces' order: IUnknown's 3 and
// IDirect3DResource9's 8 methods come first, then a buffer's Lock and Unlock;
// a texture has IDirect3DBaseTexture9's 6 and GetLevelDesc and its surface
// getter before LockRect and UnlockRect.
const size_t kBufferLock = 11, kBufferUnlock = 12, kTextureLock = 19, kTextureUnlock = 20;

HRESULT(STDMETHODCALLTYPE* g_vertexLock)(IDirect3DVertexBuffer9*, UINT, UINT, void**, DWORD);
HRESULT(STDMETHODCALLTYPE* g_vertexUnlock)(IDirect3DVertexBuffer9*);
HRESULT(STDMETHODCALLTYPE* g_indexLock)(IDirect3DIndexBuffer9*, UINT, UINT, void**, DWORD);
HRESULT(STDMETHODCALLTYPE* g_indexUnlock)(IDirect3DIndexBuffer9*);
HRESULT(STDMETHODCALLTYPE* g_textureLock)(IDirect3DTexture9*, UINT, D3DLOCKED_RECT*, const RECT*, DWORD);
HRESULT(STDMETHODCALLTYPE* g_textureUnlock)(IDirect3DTexture9*, UINT);
HRESULT(STDMETHODCALLTYPE* g_cubeLock)(IDirect3DCubeTexture9*, D3DCUBEMAP_FACES, UINT, D3DLOCKED_RECT*, const RECT*, DWORD);
HRESULT(STDMETHODCALLTYPE* g_cubeUnlock)(IDirect3DCubeTexture9*, D3DCUBEMAP_FACES, UINT);

HRESULT STDMETHODCALLTYPE VertexLock(IDirect3DVertexBuffer9* self, UINT offset, UINT size, void** data, DWORD flags)
{
    const DeviceCallTimer timer(*g_pLockRecorder, DeviceCall::VertexBufferLock);
    return g_vertexLock(self, offset, size, data, flags);
}

HRESULT STDMETHODCALLTYPE VertexUnlock(IDirect3DVertexBuffer9* self)
{
    const DeviceCallTimer timer(*g_pLockRecorder, DeviceCall::VertexBufferUnlock);
    return g_vertexUnlock(self);
}

HRESULT STDMETHODCALLTYPE IndexLock(IDirect3DIndexBuffer9* self, UINT offset, UINT size, void** data, DWORD flags)
{
    const DeviceCallTimer timer(*g_pLockRecorder, DeviceCall::IndexBufferLock);
    return g_indexLock(self, offset, size, data, flags);
}

HRESULT STDMETHODCALLTYPE IndexUnlock(IDirect3DIndexBuffer9* self)
{
    const DeviceCallTimer timer(*g_pLockRecorder, DeviceCall::IndexBufferUnlock);
    return g_indexUnlock(self);
}

HRESULT STDMETHODCALLTYPE TextureLock(
        IDirect3DTexture9* self, UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    const DeviceCallTimer timer(*g_pLockRecorder, DeviceCall::TextureLockRect);
    return g_textureLock(self, level, locked, rect, flags);
}

HRESULT STDMETHODCALLTYPE TextureUnlock(IDirect3DTexture9* self, UINT level)
{
    const DeviceCallTimer timer(*g_pLockRecorder, DeviceCall::TextureUnlockRect);
    return g_textureUnlock(self, level);
}

HRESULT STDMETHODCALLTYPE CubeLock(IDirect3DCubeTexture9* self, D3DCUBEMAP_FACES face, UINT level,
        D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    const DeviceCallTimer timer(*g_pLockRecorder, DeviceCall::CubeTextureLockRect);
    return g_cubeLock(self, face, level, locked, rect, flags);
}

HRESULT STDMETHODCALLTYPE CubeUnlock(IDirect3DCubeTexture9* self, D3DCUBEMAP_FACES face, UINT level)
{
    const DeviceCallTimer timer(*g_pLockRecorder, DeviceCall::CubeTextureUnlockRect);
    return g_cubeUnlock(self, face, level);
}

} // namespace

void TimeVertexBufferLocks(void* buffer, FrameRecorder& recorder)
{
    g_pLockRecorder = &recorder;
    Replace(buffer, kBufferLock, &VertexLock, g_vertexLock);
    Replace(buffer, kBufferUnlock, &VertexUnlock, g_vertexUnlock);
}

void TimeIndexBufferLocks(void* buffer, FrameRecorder& recorder)
{
    g_pLockRecorder = &recorder;
    Replace(buffer, kBufferLock, &IndexLock, g_indexLock);
    Replace(buffer, kBufferUnlock, &IndexUnlock, g_indexUnlock);
}

void TimeTextureLocks(void* texture, FrameRecorder& recorder)
{
    g_pLockRecorder = &recorder;
    Replace(texture, kTextureLock, &TextureLock, g_textureLock);
    Replace(texture, kTextureUnlock, &TextureUnlock, g_textureUnlock);
}

void TimeCubeTextureLocks(void* texture, FrameRecorder& recorder)
{
    g_pLockRecorder = &recorder;
    Replace(texture, kTextureLock, &CubeLock, g_cubeLock);
    Replace(texture, kTextureUnlock, &CubeUnlock, g_cubeUnlock);
}
