// The process-wide DirectSound layer: the DirectSound 8 device on the default
// output, the 44.1 kHz 16-bit stereo primary buffer, its 3D listener and the
// listener parameters kept in memory. Main thread only, but for the device lock:
// a song's ring is made on its opening's thread, through CreateSoundDeviceBuffer.
#pragma once

#include <windows.h>
#include <mmsystem.h>
#include <dsound.h>

#include <mutex>
#include <string>

// The primary buffer's format: 44.1 kHz, 16-bit, stereo.
WAVEFORMATEX PrimaryBufferFormat();
// Starts the device for the window; 0 on success, else the first failing result.
// A start that fails part way keeps what it made for ReleaseDirectSound.
HRESULT InitDirectSound(HWND hWnd);
// Gives a muted primary buffer its volume back, releases primary buffer,
// listener and device (logging each) and uninitialises COM. The device's
// last release, where a driver lets go of its stream, waits for the driver
// kSoundDeviceReleaseMs at most: past it the release is left to run on its
// own thread (said in the log, counted in WorkLeftRunning.h) and the run goes on.
void ReleaseDirectSound();
constexpr DWORD kSoundDeviceReleaseMs = 2000;
// Makes the device on the default output (DirectSoundCreate8); tests put in one that wraps it, as a driver that stalls
// its release. nullptr restores DirectSoundCreate8; returns the one before.
using SoundDeviceMaker = HRESULT (*)(IDirectSound8** device);
SoundDeviceMaker SetSoundDeviceMaker(SoundDeviceMaker maker);
// The device as it is now (null before a start, after the release and while resting): for asking whether there is
// one. Buffers are made through CreateSoundDeviceBuffer, never on this pointer, which a rest may release at once.
IDirectSound8* GetDirectSound();
// Makes a buffer on the device under the device lock, on any thread; with device, also gives the device with a
// reference the caller releases after the buffer (a buffer must not outlive its device). DSERR_UNINITIALIZED without
// a device; otherwise what the device's CreateSoundBuffer returned (DS_NO_VIRTUALIZATION is a success).
HRESULT CreateSoundDeviceBuffer(const DSBUFFERDESC& desc, IDirectSoundBuffer** buffer, IDirectSound8** device = nullptr);
// The primary buffer silenced (volume -10000) or given back the volume read at the start, which a rest keeps and
// the release gives back; nothing without a primary buffer.
void SetPrimaryBufferMuted(bool muted);
bool IsPrimaryBufferMuted();
// Whether the device was started as far as its 3D listener.
bool HasSoundListener();
// The primary buffer and the listener with a reference the caller releases (null without them): for reading what
// the device holds, even past its release.
IDirectSoundBuffer* HoldPrimaryBuffer();
IDirectSound3DListener* HoldSoundListener();
// Held by every change of the device's life (start, rest, wake, release) and by whoever makes a buffer on it off the
// main thread, which reads the device only under it: a buffer is made on the device as it is, never on one being
// released. A rest or a wake holds it throughout (SoundDeviceRest), so that a ring made meanwhile is either given back
// with the others or made on waking.
std::recursive_mutex& SoundDeviceLock();
// Releases the device, its primary buffer and listener while nothing is to be heard for a while (a driver's
// mixer and timer run as long as a device is open, playing or not), keeping the listener's parameters and the
// mute; the buffers made on it must be given back first. The device's release waits for its driver within the
// same bound as ReleaseDirectSound's. WakeDirectSound opens it again for the start's window.
void RestDirectSound();
HRESULT WakeDirectSound();
bool IsDirectSoundResting();

// The scene's axes (z up) to DirectSound's (y up) and back: the exchange is its own inverse.
inline D3DVECTOR SwapYZ(const D3DVECTOR& v)
{
    return D3DVECTOR {v.x, v.z, v.y};
}

HRESULT SetDistanceFactor(float factor);
HRESULT SetRolloffFactor(float factor);
float GetDistanceFactor();
// Scene vectors (z up) in; exchanged to DirectSound's y up and applied at once
// with the listener position and velocity set below.
HRESULT SetListenerParameters(const D3DVECTOR& front, const D3DVECTOR& top, float dopplerFactor);
void SetListenerPosition(const D3DVECTOR& position);
void SetListenerVelocity(const D3DVECTOR& velocity);
// The listener parameters as last written (DirectSound coordinates).
const DS3DLISTENER& GetListenerParameters();

DSCAPS GetSoundDeviceBufferCaps();
// The caps read when the device started (zeros before).
const DSCAPS& GetStartupDeviceCaps();
std::string GetSoundDeviceSpeakerConfig();
// The text for one speaker configuration value.
std::string DescribeSpeakerConfig(DWORD config);
