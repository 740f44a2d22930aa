// DirectSound start, the caps and speaker log, the listener, the primary buffer's mute and the release.
#include "Sound/DirectSoundDevice.h"

#include "Utils/DXErrorName.h"
#include "Utils/Log.h"
#include "Utils/WorkLeftRunning.h"

#include <atomic>

namespace {
// The device and what hangs on it, changed only under the device lock; others make buffers on it through
// CreateSoundDeviceBuffer, which holds the lock, and never see the pointers (a ring is made off the main thread).
IDirectSound8* g_pDS = nullptr;
IDirectSoundBuffer* g_pDSBPrimary = nullptr;
IDirectSound3DListener* g_pDSListener = nullptr;
// Outlives a rest: WakeDirectSound writes the whole structure to the new listener, so a value set
// only on the listener would be lost there.
DS3DLISTENER g_ListenerParams = {};
// Filled by a start, left alone by a wake and set back to zeros by ReleaseDirectSound.
DSCAPS g_DeviceCaps = {};
// In hundredths of a decibel, as DirectSound counts volume. Read only at a start, never after a
// mute, so unmuting cannot pick up the silenced value.
LONG g_nSavedPrimaryVolume = 0;
bool g_bPrimaryMuted = false;
// Released by RestDirectSound, to be opened again by WakeDirectSound for the same window.
bool g_bResting = false;
// Kept because every opening has to set the cooperative level for a window again, and
// WakeDirectSound takes none.
HWND g_hWnd = nullptr;
// Successful CoInitialize calls of the starts, each undone once by the release.
int g_nComInitialisations = 0;
// Position and velocity stay in the scene's axes here; SetListenerParameters exchanges y and z
// when it applies them.
D3DVECTOR g_ListenerPosition = {};
D3DVECTOR g_ListenerVelocity = {};

HRESULT MakeDefaultDevice(IDirectSound8** device)
{
    return DirectSoundCreate8(nullptr, device, nullptr);
}

// Read afresh by each OpenDevice, so a maker put in while a device is open counts from the next
// start or wake.
std::atomic<SoundDeviceMaker> g_MakeDevice {&MakeDefaultDevice};

// The device's last release on a thread of ours, waited for within its bound: a driver that never lets go of its
// stream (Wine's ALSA driver with the wall clock set back) must not hold the screensaver on screen after the key,
// nor the wallpaper's main thread at a rest.
void ReleaseDeviceWithinBound(IDirectSound8* device)
{
    // The pointer is captured by value: the callers null g_pDS right afterwards, while a release
    // that overran its bound may still be using the device on its own thread.
    if (!RunOrLeaveAfter("the sound device's release", kSoundDeviceReleaseMs, [device] { device->Release(); }))
        LogPrintf(&MainLog,
                " The sound driver had not let go of the device after %.0f s; the run goes on without waiting for it\n",
                kSoundDeviceReleaseMs / 1000.0);
}

BOOL CALLBACK LogSoundDevice(LPGUID, LPCSTR description, LPCSTR module, LPVOID)
{
    LogPrintf(&MainLog, " Sound device: %s\n", description ? description : "");
    LogPrintf(&MainLog, " Device module: %s\n", module ? module : "");
    // TRUE asks DirectSound for the next device; FALSE would end the enumeration after the first.
    return TRUE;
}

void LogDeviceCaps(const DSCAPS& caps)
{
    LogPrintf(&MainLog, " Sound device parameters:\n");
    if (caps.dwFlags & DSCAPS_EMULDRIVER)
        LogPrintf(&MainLog, "  is being emulated through the waveform-audio functions\n");
    if (caps.dwFlags & DSCAPS_PRIMARY16BIT)
        LogPrintf(&MainLog, "  supports primary sound buffers with 16-bit samples\n");
    if (caps.dwFlags & DSCAPS_PRIMARYSTEREO) LogPrintf(&MainLog, "  supports stereo primary buffers\n");
    if (caps.dwFlags & DSCAPS_SECONDARY16BIT)
        LogPrintf(&MainLog, "  supports hardware-mixed secondary sound buffers with 16-bit samples\n");
    if (caps.dwFlags & DSCAPS_SECONDARYSTEREO)
        LogPrintf(&MainLog, "  supports hardware-mixed stereo secondary buffers\n");
    LogPrintf(&MainLog, "  supports sample rates from %u Hz to %u Hz\n",
            static_cast<unsigned>(caps.dwMinSecondarySampleRate), static_cast<unsigned>(caps.dwMaxSecondarySampleRate));
    LogPrintf(&MainLog, "  number of unallocated static buffers %u\n",
            static_cast<unsigned>(caps.dwFreeHwMixingStaticBuffers));
    LogPrintf(&MainLog, "  maximum number of static buffers %u\n",
            static_cast<unsigned>(caps.dwMaxHwMixingStaticBuffers));
    LogPrintf(
            &MainLog, "  number of unallocated 3-D buffers %u\n", static_cast<unsigned>(caps.dwFreeHw3DStaticBuffers));
    LogPrintf(&MainLog, "  maximum number of static 3-D buffers %u\n",
            static_cast<unsigned>(caps.dwMaxHw3DStaticBuffers));
}
} // namespace

WAVEFORMATEX PrimaryBufferFormat()
{
    WAVEFORMATEX format = {};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 2;
    // The derived fields must agree with the rest or SetFormat refuses the format: a block is 2
    // channels * 2 bytes = 4 bytes, and a second is 44100 * 4 = 176400 bytes.
    format.nSamplesPerSec = 44100;
    format.nAvgBytesPerSec = 176400;
    format.nBlockAlign = 4;
    format.wBitsPerSample = 16;
    return format;
}

namespace {
// Called with the device lock held. The listener and the primary buffer go before the device they
// belong to, and the pointers are nulled so that a second call finds nothing to release.
void ReleaseDeviceObjects()
{
    if (g_pDSListener) g_pDSListener->Release();
    if (g_pDSBPrimary) g_pDSBPrimary->Release();
    if (g_pDS) ReleaseDeviceWithinBound(g_pDS);
    g_pDSListener = nullptr;
    g_pDSBPrimary = nullptr;
    g_pDS = nullptr;
}

// The device, its primary buffer in our format and the listener, for the window.
HRESULT OpenDevice(HWND hWnd, bool logCaps)
{
    // Called with the device lock held and the old objects already released, as the globals are
    // overwritten here. A failure after this step leaves what was made in the globals, for the
    // caller to release.
    HRESULT hr = g_MakeDevice.load()(&g_pDS);
    if (FAILED(hr)) {
        LogPrintf(&MainLog, "  InitDirectSound error: DirectSoundCreate8 returned %s\n", GetDXErrorName(hr));
        g_pDS = nullptr;
        return hr;
    }
    // Must follow the device's making, as both queries read g_pDS. A wake skips this, so the
    // startup caps stay those of the start and the log is not filled again at each wake.
    if (logCaps) {
        g_DeviceCaps = GetSoundDeviceBufferCaps();
        LogDeviceCaps(g_DeviceCaps);
        LogPrintf(&MainLog, "%s\n", GetSoundDeviceSpeakerConfig().c_str());
    }

    // DirectSound wants the level set before buffers are played, and SetFormat on the primary
    // buffer below needs at least the priority level.
    hr = g_pDS->SetCooperativeLevel(hWnd, DSSCL_PRIORITY);
    if (FAILED(hr)) {
        LogPrintf(&MainLog, "  InitDirectSound error: SetCooperativeLevel returned %s\n", GetDXErrorName(hr));
        return hr;
    }

    // The zeroed size and format pointer matter: DirectSound requires both to be empty for a
    // primary buffer, whose format is set separately afterwards.
    DSBUFFERDESC desc = {};
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D | DSBCAPS_CTRLVOLUME;
    desc.guid3DAlgorithm = GUID_NULL;
    hr = g_pDS->CreateSoundBuffer(&desc, &g_pDSBPrimary, nullptr);
    if (FAILED(hr)) {
        LogPrintf(&MainLog, "  InitDirectSound error: CreateSoundBuffer with DSBCAPS_CTRLVOLUME returned %s\n",
                GetDXErrorName(hr));
        // Second try without volume control: the 3D flag has to stay, since the listener is asked
        // of this buffer, while setting or reading the primary volume is then refused.
        desc.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D;
        hr = g_pDS->CreateSoundBuffer(&desc, &g_pDSBPrimary, nullptr);
        if (FAILED(hr)) {
            LogPrintf(&MainLog, "  InitDirectSound error: CreateSoundBuffer returned %s\n", GetDXErrorName(hr));
            g_pDSBPrimary = nullptr;
            return hr;
        }
    }

    // The query adds a reference of its own, which is why listener and primary buffer are released
    // separately.
    hr = g_pDSBPrimary->QueryInterface(IID_IDirectSound3DListener, reinterpret_cast<void**>(&g_pDSListener));
    if (FAILED(hr)) {
        LogPrintf(&MainLog, "  InitDirectSound error: QueryInterface( IID_IDirectSound3DListener8 ) returned %s\n",
                GetDXErrorName(hr));
        g_pDSListener = nullptr;
        return hr;
    }
    const WAVEFORMATEX format = PrimaryBufferFormat();
    hr = g_pDSBPrimary->SetFormat(&format);
    if (FAILED(hr)) {
        LogPrintf(&MainLog, "  InitDirectSound error: SetFormat returned %s\n", GetDXErrorName(hr));
        return hr;
    }
    return S_OK;
}
} // namespace

std::recursive_mutex& SoundDeviceLock()
{
    // Recursive because calls nest on one thread: DirectSoundStream::Create holds it while calling
    // GetDirectSound, IsDirectSoundResting and CreateSoundDeviceBuffer, which each take it again.
    // Being local, it is made on first use, whichever thread comes first.
    static std::recursive_mutex lock;
    return lock;
}

HRESULT InitDirectSound(HWND hWnd)
{
    const std::lock_guard<std::recursive_mutex> hold(SoundDeviceLock());
    // A second start (music after sounds failed) begins afresh: a first start's
    // half-made objects would otherwise leak.
    ReleaseDeviceObjects();
    g_bResting = false;
    g_hWnd = hWnd;
    // S_FALSE, for a thread where COM was already initialised, is a success too and must also be
    // balanced, so it is counted below like S_OK.
    HRESULT hr = CoInitialize(nullptr);
    if (FAILED(hr)) {
        LogPrintf(&MainLog, "  InitDirectSound error: CoInitialize returned %s\n", GetDXErrorName(hr));
        return hr;
    }
    ++g_nComInitialisations;
    DirectSoundEnumerateA(&LogSoundDevice, nullptr);

    hr = OpenDevice(hWnd, true);
    if (FAILED(hr)) return hr;
    // DirectSound checks the size before filling the structure, so it has to be set first; the
    // later SetAllParameters calls rely on it as well.
    g_ListenerParams.dwSize = sizeof(g_ListenerParams);
    g_pDSListener->GetAllParameters(&g_ListenerParams);
    g_pDSBPrimary->GetVolume(&g_nSavedPrimaryVolume);
    return S_OK;
}

void ReleaseDirectSound()
{
    const std::lock_guard<std::recursive_mutex> hold(SoundDeviceLock());
    // Has to come before the release, while there is still a buffer to set the volume on.
    if (g_bPrimaryMuted && g_pDSBPrimary) g_pDSBPrimary->SetVolume(g_nSavedPrimaryVolume);
    g_bPrimaryMuted = false;
    LogPrintf(&MainLog, " Release g_pDSBPrimary\n");
    if (g_pDSBPrimary) g_pDSBPrimary->Release();
    g_pDSBPrimary = nullptr;
    LogPrintf(&MainLog, " Release g_pDSListener\n");
    if (g_pDSListener) g_pDSListener->Release();
    g_pDSListener = nullptr;
    LogPrintf(&MainLog, " Release g_pDS\n");
    if (g_pDS) ReleaseDeviceWithinBound(g_pDS);
    g_pDS = nullptr;
    g_bResting = false;
    g_DeviceCaps = DSCAPS();
    // A release without a start must not take COM away from whoever else initialised it.
    for (; g_nComInitialisations > 0; --g_nComInitialisations) CoUninitialize();
}

SoundDeviceMaker SetSoundDeviceMaker(SoundDeviceMaker maker)
{
    // The exchange swaps and returns the previous maker in one step, so the caller can put that
    // one back later.
    return g_MakeDevice.exchange(maker ? maker : &MakeDefaultDevice);
}

void RestDirectSound()
{
    const std::lock_guard<std::recursive_mutex> hold(SoundDeviceLock());
    // Without a device the resting flag stays as it is: a second rest remains a rest, and a rest
    // before any start does not make a later wake open a device.
    if (!g_pDS) return;
    ReleaseDeviceObjects();
    g_bResting = true;
}

HRESULT WakeDirectSound()
{
    const std::lock_guard<std::recursive_mutex> hold(SoundDeviceLock());
    // S_OK here also covers a device never started or already released, so success alone does not
    // mean there is a device.
    if (!g_bResting) return S_OK;
    const HRESULT hr = OpenDevice(g_hWnd, false);
    if (FAILED(hr)) {
        // Half-made objects go; the next wake tries again.
        ReleaseDeviceObjects();
        return hr;
    }
    g_bResting = false;
    // The new listener starts with DirectSound's defaults; this gives it the factors, position and
    // orientation from before the rest.
    g_pDSListener->SetAllParameters(&g_ListenerParams, DS3D_IMMEDIATE);
    // The mute belonged to the released buffer, so the new one has to be silenced again.
    if (g_bPrimaryMuted) g_pDSBPrimary->SetVolume(DSBVOLUME_MIN);
    return S_OK;
}

bool IsDirectSoundResting()
{
    const std::lock_guard<std::recursive_mutex> hold(SoundDeviceLock());
    return g_bResting;
}

IDirectSound8* GetDirectSound()
{
    const std::lock_guard<std::recursive_mutex> hold(SoundDeviceLock());
    return g_pDS;
}

HRESULT CreateSoundDeviceBuffer(const DSBUFFERDESC& desc, IDirectSoundBuffer** buffer, IDirectSound8** device)
{
    const std::lock_guard<std::recursive_mutex> hold(SoundDeviceLock());
    *buffer = nullptr;
    // Both outputs are nulled before anything can fail, so a caller may test them whatever the
    // result.
    if (device) *device = nullptr;
    if (!g_pDS) return DSERR_UNINITIALIZED;
    const HRESULT hr = g_pDS->CreateSoundBuffer(&desc, buffer, nullptr);
    if (FAILED(hr)) {
        *buffer = nullptr;
        return hr;
    }
    if (device) {
        *device = g_pDS;
        // Taken while the lock is still held: a rest on another thread cannot release the device
        // between the buffer's making and this reference.
        g_pDS->AddRef();
    }
    return hr;
}

bool HasSoundListener()
{
    const std::lock_guard<std::recursive_mutex> hold(SoundDeviceLock());
    return g_pDSListener != nullptr;
}

IDirectSoundBuffer* HoldPrimaryBuffer()
{
    const std::lock_guard<std::recursive_mutex> hold(SoundDeviceLock());
    // The reference is added under the lock, so a rest cannot free the buffer before the caller
    // has its own hold on it.
    if (g_pDSBPrimary) g_pDSBPrimary->AddRef();
    return g_pDSBPrimary;
}

IDirectSound3DListener* HoldSoundListener()
{
    const std::lock_guard<std::recursive_mutex> hold(SoundDeviceLock());
    if (g_pDSListener) g_pDSListener->AddRef();
    return g_pDSListener;
}

HRESULT SetDistanceFactor(float factor)
{
    if (!g_pDSListener) return E_FAIL;
    const HRESULT hr = g_pDSListener->SetDistanceFactor(factor, DS3D_IMMEDIATE);
    // The copy has to follow, because SetListenerParameters writes the whole structure: with 2.0
    // set only on the listener, the next call would put the old factor back.
    g_ListenerParams.flDistanceFactor = factor;
    if (FAILED(hr))
        LogPrintf(&MainLog, "  SetDistanceFactor error: SetDistanceFactor returned %s\n", GetDXErrorName(hr));
    return hr;
}

HRESULT SetRolloffFactor(float factor)
{
    if (!g_pDSListener) return E_FAIL;
    const HRESULT hr = g_pDSListener->SetRolloffFactor(factor, DS3D_IMMEDIATE);
    // Kept in the copy for the same reason as the distance factor.
    g_ListenerParams.flRolloffFactor = factor;
    if (FAILED(hr)) LogPrintf(&MainLog, "  SetRolloffFactor error: SetRolloffFactor returned %s\n", GetDXErrorName(hr));
    return hr;
}

float GetDistanceFactor()
{
    // 0 stands for no listener as well as for a failed read; otherwise the listener itself is
    // asked, not the copy.
    if (!g_pDSListener) return 0.0f;
    float factor = 0.0f;
    const HRESULT hr = g_pDSListener->GetDistanceFactor(&factor);
    if (FAILED(hr)) {
        LogPrintf(&MainLog, "  GetDistanceFactor error: GetDistanceFactor returned %s\n", GetDXErrorName(hr));
        return 0.0f;
    }
    return factor;
}

void SetListenerPosition(const D3DVECTOR& position)
{
    // Only stored: nothing is heard of it until the next SetListenerParameters.
    g_ListenerPosition = position;
}

void SetListenerVelocity(const D3DVECTOR& velocity)
{
    g_ListenerVelocity = velocity;
}

const DS3DLISTENER& GetListenerParameters()
{
    return g_ListenerParams;
}

HRESULT SetListenerParameters(const D3DVECTOR& front, const D3DVECTOR& top, float dopplerFactor)
{
    // While resting this leaves the copy untouched, so a wake brings back the parameters from
    // before the rest; the stored position and velocity wait for the next call.
    if (!g_pDSListener) return E_FAIL;
    // For example, a scene position of (1, 2, 3) becomes (1, 3, 2).
    g_ListenerParams.vPosition = SwapYZ(g_ListenerPosition);
    g_ListenerParams.vVelocity = SwapYZ(g_ListenerVelocity);
    g_ListenerParams.vOrientFront = SwapYZ(front);
    g_ListenerParams.vOrientTop = SwapYZ(top);
    g_ListenerParams.flDopplerFactor = dopplerFactor;
    return g_pDSListener->SetAllParameters(&g_ListenerParams, DS3D_IMMEDIATE);
}

DSCAPS GetSoundDeviceBufferCaps()
{
    DSCAPS caps = {};
    // GetCaps refuses a structure whose size is not set.
    caps.dwSize = sizeof(caps);
    if (!g_pDS) return caps;
    const HRESULT hr = g_pDS->GetCaps(&caps);
    if (FAILED(hr)) {
        LogPrintf(&MainLog, "  GetSoundDeviceBufferCaps error: GetCaps returned %s\n", GetDXErrorName(hr));
        // Starts over so that nothing half-filled is returned: on failure the caller gets zeros
        // with only the size set.
        caps = DSCAPS();
        caps.dwSize = sizeof(caps);
    }
    return caps;
}

const DSCAPS& GetStartupDeviceCaps()
{
    // A reference to the global, not a copy: a caller that keeps it sees zeros after
    // ReleaseDirectSound.
    return g_DeviceCaps;
}

std::string DescribeSpeakerConfig(DWORD config)
{
    // The value packs the arrangement in its lowest byte and the stereo arc in its third:
    // 0x00140004 is stereo (4) with an arc of 0x14, or 20 degrees.
    switch (DSSPEAKER_CONFIG(config)) {
    case DSSPEAKER_DIRECTOUT: return "The audio is passed through directly, without being configured for speakers.";
    case DSSPEAKER_HEADPHONE: return "The audio is played through headphones.";
    case DSSPEAKER_MONO: return "The audio is played through a single speaker.";
    case DSSPEAKER_QUAD: return "The audio is played through quadraphonic speakers.";
    case DSSPEAKER_STEREO: {
        std::string text = "The audio is played through stereo speakers.\n";
        const DWORD arc = DSSPEAKER_GEOMETRY(config);
        // These are the arcs DirectSound names. With any other, such as 0 for none given, the text
        // ends after its first sentence and line break.
        if (arc == 20 || arc == 10 || arc == 5 || arc == 180)
            text += "The speakers are directed over an arc of " + std::to_string(arc) + " degrees.";
        return text;
    }
    case DSSPEAKER_SURROUND: return "The audio is played through surround speakers.";
    case DSSPEAKER_5POINT1:
        return "The audio is played through a speaker arrangement of five surround speakers with a subwoofer.";
    case DSSPEAKER_7POINT1:
        return "The audio is played through a speaker arrangement of seven surround speakers with a subwoofer.";
    default: return "unknown speaker config";
    }
}

std::string GetSoundDeviceSpeakerConfig()
{
    if (!g_pDS) return "unknown speaker config";
    DWORD config = 0;
    const HRESULT hr = g_pDS->GetSpeakerConfig(&config);
    if (FAILED(hr)) {
        LogPrintf(&MainLog, "  GetSoundDeviceSpeakerConfig error: GetSpeakerConfig returned %s\n", GetDXErrorName(hr));
        return "unknown speaker config";
    }
    return DescribeSpeakerConfig(config);
}

void SetPrimaryBufferMuted(bool muted)
{
    const std::lock_guard<std::recursive_mutex> hold(SoundDeviceLock());
    if (!g_pDSBPrimary) return;
    // Muting twice is harmless, as the saved volume is not read again here.
    g_pDSBPrimary->SetVolume(muted ? DSBVOLUME_MIN : g_nSavedPrimaryVolume);
    // WakeDirectSound and ReleaseDirectSound go by this flag, not by the buffer's volume.
    g_bPrimaryMuted = muted;
}

bool IsPrimaryBufferMuted()
{
    const std::lock_guard<std::recursive_mutex> hold(SoundDeviceLock());
    // The remembered state, so it stays true through a rest, when there is no primary buffer to
    // ask.
    return g_bPrimaryMuted;
}
