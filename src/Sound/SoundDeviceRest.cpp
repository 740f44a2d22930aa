// Releasing the device with every buffer on it, and making them again.
#include "Sound/SoundDeviceRest.h"

#include "Sound/DirectSoundDevice.h"
#include "Sound/DirectSoundStream.h"
#include "Sound/SoundObject.h"
#include "Utils/DXErrorName.h"
#include "Utils/Log.h"

void RestSoundDevice()
{
    // One step for a ring made on another thread: it is made before (and given back here) or after (and made on
    // waking), never between the buffers' release and the device's.
    const std::lock_guard<std::recursive_mutex> hold(SoundDeviceLock());
    if (!GetDirectSound()) return;
    SoundObject::ReleaseAllBuffers();
    DirectSoundStream::ReleaseAllBuffers();
    RestDirectSound();
    LogPrintf(&MainLog, "DirectSound released while paused\n");
}

HRESULT WakeSoundDevice()
{
    const std::lock_guard<std::recursive_mutex> hold(SoundDeviceLock());
    if (!IsDirectSoundResting()) return S_OK;
    const HRESULT hr = WakeDirectSound();
    if (FAILED(hr)) {
        LogPrintf(&MainLog, "Warning: DirectSound could not be opened again: %s\n", GetDXErrorName(hr));
        return hr;
    }
    SoundObject::RecreateAllBuffers();
    DirectSoundStream::RecreateAllBuffers();
    LogPrintf(&MainLog, "DirectSound opened again\n");
    return S_OK;
}
