#pragma once

// A Direct3D 9 device that passes every call to the real one, counting and
// timing it in a FrameRecorder. It lives as long as the real device: the
// release that frees the device frees it too. While a pass capture is armed
// or open, it hands it the calls (before passing them on).
#include <windows.h>

#include <d3d9.h>

#include "FrameRecorder.h"
#include "PassCapture.h"
#include "PlatformCallTimers.h"

#include <cstdint>

class CountingDevice final : public IDirect3DDevice9 {
public:
    // Takes over the caller's reference to the device.
    CountingDevice(IDirect3DDevice9* device, FrameRecorder& recorder, void (*onReleased)(),
            PassCapture* capture = nullptr);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

#include "CountingDeviceMethods.inc"

private:
    ~CountingDevice() = default;

    static void TimeLocks(IDirect3DVertexBuffer9* b, FrameRecorder& r) { TimeVertexBufferLocks(b, r); }
    static void TimeLocks(IDirect3DIndexBuffer9* b, FrameRecorder& r) { TimeIndexBufferLocks(b, r); }
    static void TimeLocks(IDirect3DTexture9* t, FrameRecorder& r) { TimeTextureLocks(t, r); }
    static void TimeLocks(IDirect3DCubeTexture9* t, FrameRecorder& r) { TimeCubeTextureLocks(t, r); }

    // The capture when it wants this call, opened over the device's state at its first one; null otherwise.
    PassCapture* Capturing()
    {
        if (!m_pCapture || !(m_pCapture->IsArmed() || m_pCapture->IsOpen())) return nullptr;
        if (!m_pCapture->IsOpen()) {
            const RecorderAside aside(*m_pRecorder);
            m_pCapture->Begin(m_pDevice);
        }
        return m_pCapture;
    }

    IDirect3DDevice9* m_pDevice;
    PassCapture* m_pCapture;
    FrameRecorder* m_pRecorder;
    void (*m_pfnOnReleased)();
};
