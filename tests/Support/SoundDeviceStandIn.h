// The system's DirectSound device behind a stand-in that passes every call through, for SetSoundDeviceMaker: a test
// derives one that acts where a driver would (a last release that never lets go, a primary buffer the system starts at
// a volume of its own) and makes it with MakeSoundDeviceStandIn.
#pragma once

#include <windows.h>
#include <mmsystem.h>
#include <dsound.h>

#include <atomic>

namespace TestSupport {

class SoundDeviceStandIn : public IDirectSound8 {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override
    {
        if (id == IID_IUnknown || id == IID_IDirectSound || id == IID_IDirectSound8) {
            *object = this;
            AddRef();
            return S_OK;
        }
        return m_real->QueryInterface(id, object);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_count; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const ULONG count = --m_count;
        if (count > 0) return count;
        LastRelease();
        delete this;
        return 0;
    }
    HRESULT STDMETHODCALLTYPE CreateSoundBuffer(
            LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* buffer, LPUNKNOWN outer) override
    {
        const HRESULT hr = m_real->CreateSoundBuffer(desc, buffer, outer);
        if (SUCCEEDED(hr) && desc && buffer && *buffer) Made(*desc, *buffer);
        return hr;
    }
    HRESULT STDMETHODCALLTYPE GetCaps(LPDSCAPS caps) override { return m_real->GetCaps(caps); }
    HRESULT STDMETHODCALLTYPE DuplicateSoundBuffer(LPDIRECTSOUNDBUFFER original, LPDIRECTSOUNDBUFFER* copy) override
    {
        return m_real->DuplicateSoundBuffer(original, copy);
    }
    HRESULT STDMETHODCALLTYPE SetCooperativeLevel(HWND window, DWORD level) override
    {
        return m_real->SetCooperativeLevel(window, level);
    }
    HRESULT STDMETHODCALLTYPE Compact() override { return m_real->Compact(); }
    HRESULT STDMETHODCALLTYPE GetSpeakerConfig(LPDWORD config) override { return m_real->GetSpeakerConfig(config); }
    HRESULT STDMETHODCALLTYPE SetSpeakerConfig(DWORD config) override { return m_real->SetSpeakerConfig(config); }
    HRESULT STDMETHODCALLTYPE Initialize(LPCGUID device) override { return m_real->Initialize(device); }
    HRESULT STDMETHODCALLTYPE VerifyCertification(LPDWORD certified) override
    {
        return m_real->VerifyCertification(certified);
    }

protected:
    explicit SoundDeviceStandIn(IDirectSound8* real) : m_real(real) { }
    virtual ~SoundDeviceStandIn() = default;
    // The last release of the stand-in: the real device's, unless the driver does otherwise.
    virtual void LastRelease() { m_real->Release(); }
    // A buffer the device made, before the caller sees it.
    virtual void Made(const DSBUFFERDESC&, IDirectSoundBuffer*) { }

    IDirectSound8* m_real;

private:
    std::atomic<ULONG> m_count {1};
};

// The system's device on the default output behind a stand-in of the kind T (constructed from the real device).
template <class T> HRESULT MakeSoundDeviceStandIn(IDirectSound8** device)
{
    IDirectSound8* real = nullptr;
    const HRESULT hr = DirectSoundCreate8(nullptr, &real, nullptr);
    *device = SUCCEEDED(hr) ? new T(real) : nullptr;
    return hr;
}

} // namespace TestSupport
