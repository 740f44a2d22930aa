// Playing, volume, 3D placement and the per-frame update of one sound; the primary buffer's mute toggled.
#include "Sound/SoundObject.h"

#include "Scene/Object.h"
#include "Sound/DirectSoundDevice.h"
#include "Sound/SoundVolume.h"
#include "Utils/DXErrorName.h"
#include "Utils/Log.h"

#include <cfloat>

// Drives one sound's DirectSound buffer and keeps beside it the state the buffer can't hold:
// wanted volume, mute, pause and remaining plays. Both play methods go through StartPlaying, which
// restores a lost buffer, starts it and sets the count that Update later runs down. Volume changes
// pass through SetVolume, which stores the wish before it touches the buffer, so the wish outlives
// a mute or an absent buffer. Placement goes through SwapYZ on its way to and from the 3D buffer,
// and m_Params holds the block that ApplyParameters sends whole.
HRESULT SoundObject::StartPlaying(bool bLooping, unsigned plays)
{
    if (!m_pDSBuffer) return E_FAIL;
    HRESULT hr = RestoreBuffers();
    if (FAILED(hr)) return hr;
    DWORD status = 0;
    hr = m_pDSBuffer->GetStatus(&status);
    if (FAILED(hr)) {
        LogPrintf(&MainLog, "  SoundObject::PlayBuffer error: m_pDSBuffer->GetStatus for %s returned %s\n",
                m_strName.c_str(), GetDXErrorName(hr));
        return hr;
    }
    // A sound already playing is only rewound; its looping mode and remaining count stay as they
    // were.
    if (status & DSBSTATUS_PLAYING) return m_pDSBuffer->SetCurrentPosition(0);
    hr = m_pDSBuffer->Play(0, 0, bLooping ? DSBPLAY_LOOPING : 0);
    if (FAILED(hr)) return hr;
    // Set only once Play has succeeded, so a failed start leaves no repeats for Update to work
    // off.
    m_nRemainingPlays = plays;
    return S_OK;
}

HRESULT SoundObject::PlayBuffer(bool bLooping)
{
    return StartPlaying(bLooping, 1);
}

HRESULT SoundObject::PlayBufferTimes(unsigned count)
{
    return StartPlaying(false, count);
}

HRESULT SoundObject::Stop()
{
    if (!m_pDSBuffer) return E_FAIL;
    const HRESULT hr = m_pDSBuffer->Stop();
    if (FAILED(hr)) return hr;
    // With the count at zero Update starts no further repeat, and with the pause cleared Resume
    // won't bring the sound back.
    m_nRemainingPlays = 0;
    m_bPaused = false;
    return m_pDSBuffer->SetCurrentPosition(0);
}

bool SoundObject::IsPlaying()
{
    if (!m_pDSBuffer) return false;
    DWORD status = 0;
    return SUCCEEDED(m_pDSBuffer->GetStatus(&status)) && (status & DSBSTATUS_PLAYING);
}

void SoundObject::Pause()
{
    DWORD status = 0;
    // A sound that isn't playing is not marked paused, so a later Resume can't start one that was
    // already silent.
    if (m_bPaused || !m_pDSBuffer || FAILED(m_pDSBuffer->GetStatus(&status)) || !(status & DSBSTATUS_PLAYING)) return;
    if (FAILED(m_pDSBuffer->Stop())) return;
    m_bPaused = true;
    // The status was read before Stop, while the looping bit still told how the sound played.
    m_bPausedLooping = (status & DSBSTATUS_LOOPING) != 0;
}

void SoundObject::Resume()
{
    if (!m_bPaused) return;
    m_bPaused = false;
    // Play goes on from the current position, which Stop leaves alone, so the sound continues
    // where it was paused.
    if (m_pDSBuffer) m_pDSBuffer->Play(0, 0, m_bPausedLooping ? DSBPLAY_LOOPING : 0);
}

HRESULT SoundObject::SetVolume(unsigned percent)
{
    // Stored before the checks: a call that returns E_FAIL for a missing buffer or a mute still
    // decides the volume used on unmuting or on RecreateBuffer.
    m_nVolume = percent;
    if (!m_pDSBuffer) return E_FAIL;
    const unsigned effective = MapVolumeToRange(percent, m_nMinVolume, m_nMaxVolume);
    if (m_bMuted) return E_FAIL;
    const HRESULT hr = m_pDSBuffer->SetVolume(PercentToAttenuation(effective));
    if (FAILED(hr))
        LogPrintf(&MainLog, "  SoundObject::SetVolume error: SetVolume for %s returned %s\n", m_strName.c_str(),
                GetDXErrorName(hr));
    return hr;
}

// Reads the buffer, not m_nVolume, so the result is the level after the range mapping, or the
// silent one while muted. It is 0 without a buffer.
unsigned SoundObject::GetVolume()
{
    if (!m_pDSBuffer) return 0;
    LONG attenuation = 0;
    const HRESULT hr = m_pDSBuffer->GetVolume(&attenuation);
    if (FAILED(hr)) {
        LogPrintf(&MainLog, "  SoundObject::GetVolume error: GetVolume for %s returned %s\n", m_strName.c_str(),
                GetDXErrorName(hr));
        return 0;
    }
    return AttenuationToPercent(attenuation);
}

void SoundObject::SetMaxVolume(unsigned percent)
{
    m_nMinVolume = 0;
    m_nMaxVolume = percent;
    SetVolume(m_nVolume);
}

void SoundObject::ToggleMute()
{
    if (m_bMuted) {
        // Cleared before the call, because SetVolume leaves the buffer untouched while the flag is
        // set.
        m_bMuted = false;
        SetVolume(m_nVolume);
    } else {
        // Goes past SetVolume so that m_nVolume keeps the level to return to.
        if (m_pDSBuffer) m_pDSBuffer->SetVolume(DSBVOLUME_MIN);
        m_bMuted = true;
    }
}

void SoundObject::SetPosition(const D3DXVECTOR3& position)
{
    // Kept even without a 3D buffer, because UpdatePosition sends this value again.
    m_Position = position;
    if (m_pDS3DBuffer) {
        const D3DVECTOR p = SwapYZ(position);
        m_pDS3DBuffer->SetPosition(p.x, p.y, p.z, DS3D_IMMEDIATE);
    }
}

D3DXVECTOR3 SoundObject::GetPosition()
{
    D3DVECTOR p = {};
    if (!m_pDS3DBuffer || FAILED(m_pDS3DBuffer->GetPosition(&p))) return D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    return D3DXVECTOR3(SwapYZ(p));
}

void SoundObject::SetVelocity(const D3DXVECTOR3& velocity)
{
    if (m_pDS3DBuffer) {
        const D3DVECTOR v = SwapYZ(velocity);
        m_pDS3DBuffer->SetVelocity(v.x, v.y, v.z, DS3D_IMMEDIATE);
    }
}

D3DXVECTOR3 SoundObject::GetVelocity()
{
    D3DVECTOR v = {};
    if (!m_pDS3DBuffer || FAILED(m_pDS3DBuffer->GetVelocity(&v))) return D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    return D3DXVECTOR3(SwapYZ(v));
}

// Writes the whole parameter block at once, so fields of m_Params the caller did not refresh go to
// the buffer too. A null operation means a failure is returned without a log line.
HRESULT SoundObject::ApplyParameters(const char* operation)
{
    if (!m_pDS3DBuffer) return E_FAIL;
    const HRESULT hr = m_pDS3DBuffer->SetAllParameters(&m_Params, DS3D_IMMEDIATE);
    if (FAILED(hr) && operation)
        LogPrintf(&MainLog, "  SoundObject::%s error: SetAllParameters for %s returned %s\n", operation,
                m_strName.c_str(), GetDXErrorName(hr));
    return hr;
}

HRESULT SoundObject::SetObjectProperties(float minDistance, float maxDistance)
{
    if (m_pDS3DBuffer) {
        // SetPosition and SetVelocity don't touch m_Params, so the current values are fetched
        // first; otherwise changing the distances would move the sound back to an older place.
        m_pDS3DBuffer->GetPosition(&m_Params.vPosition);
        m_pDS3DBuffer->GetVelocity(&m_Params.vVelocity);
    }
    // Keeps the minimum distance above zero: 0 or -5 becomes FLT_EPSILON, while 2 stays 2.
    m_Params.flMinDistance = minDistance > FLT_EPSILON ? minDistance : FLT_EPSILON;
    m_Params.flMaxDistance = maxDistance;
    return ApplyParameters("SetObjectProperties");
}

HRESULT SoundObject::SetObjectProperties(const DS3DBUFFER& params)
{
    m_Params.flMinDistance = params.flMinDistance > FLT_EPSILON ? params.flMinDistance : FLT_EPSILON;
    m_Params.flMaxDistance = params.flMaxDistance;
    return ApplyParameters(nullptr);
}

HRESULT SoundObject::SetObjectPropertiesFull(
        const D3DXVECTOR3& position, const D3DXVECTOR3& velocity, float minDistance, float maxDistance)
{
    // Stored unswapped as well, so the next UpdatePosition sends this place and not the previous
    // one.
    m_Position = position;
    m_Params.vPosition = SwapYZ(position);
    m_Params.vVelocity = SwapYZ(velocity);
    m_Params.flMinDistance = minDistance > FLT_EPSILON ? minDistance : FLT_EPSILON;
    m_Params.flMaxDistance = maxDistance;
    return ApplyParameters("SetObjectProperties");
}

void SoundObject::Get3DParameters(DS3DBUFFER* pParams)
{
    // DirectSound wants the size set before the call. Without a 3D buffer this is the only field
    // written, and the caller's other values stay.
    pParams->dwSize = sizeof(DS3DBUFFER);
    if (m_pDS3DBuffer) m_pDS3DBuffer->GetAllParameters(pParams);
}

void SoundObject::SetConeAngles(DWORD inside, DWORD outside)
{
    // Kept in m_Params too, or the next ApplyParameters would put the old angles back.
    m_Params.dwInsideConeAngle = inside;
    m_Params.dwOutsideConeAngle = outside;
    if (m_pDS3DBuffer) m_pDS3DBuffer->SetConeAngles(inside, outside, DS3D_IMMEDIATE);
}

// The object is not owned and is read on each Update, so it must be detached before it goes away.
// Null is ignored here; DetachFromObject ends the link.
void SoundObject::AttachToObject(Object* pObject)
{
    if (!pObject) return;
    m_pAttachedObject = pObject;
    Update();
}

void SoundObject::UpdatePosition()
{
    if (m_pAttachedObject) m_Position = *m_pAttachedObject->GetPosition();
    if (m_pDS3DBuffer) {
        const D3DVECTOR p = SwapYZ(m_Position);
        m_pDS3DBuffer->SetPosition(p.x, p.y, p.z, DS3D_IMMEDIATE);
    }
}

void SoundObject::Update()
{
    if (m_pAttachedObject) UpdatePosition();
    // A paused buffer is stopped but not finished; without the pause check it would count as a
    // completed play.
    if (m_nRemainingPlays == 0 || m_bPaused) return;
    if (m_pDSBuffer && IsPlaying()) return;
    // PlayBufferTimes(3) starts the first play with the count at 3. Its end makes it 2 and starts
    // the second, the next end makes it 1 and starts the third, and the last end makes it 0 and
    // starts nothing.
    --m_nRemainingPlays;
    if (m_nRemainingPlays != 0) PlayBufferTimes(m_nRemainingPlays);
}

DSBCAPS SoundObject::GetCaps()
{
    DSBCAPS caps = {};
    caps.dwSize = sizeof(caps);
    if (m_pDSBuffer) m_pDSBuffer->GetCaps(&caps);
    return caps;
}

bool SoundObject::IsSoftwareBuffer()
{
    // Needed because GetCaps returns zero flags without a buffer, which the test below would take
    // for a software buffer.
    if (!m_pDSBuffer) return false;
    return !(GetCaps().dwFlags & DSBCAPS_LOCHARDWARE);
}

DWORD SoundObject::GetFrequency()
{
    DWORD frequency = 0;
    if (m_pDSBuffer) m_pDSBuffer->GetFrequency(&frequency);
    return frequency;
}

void SoundObject::SetFrequency(DWORD frequency)
{
    const DSCAPS& caps = GetStartupDeviceCaps();
    // A limit reported as 0 is not applied. With limits of 100 and 200000, a request for 250000
    // becomes 200000 and one for 50 becomes 100.
    if (caps.dwMinSecondarySampleRate && frequency < caps.dwMinSecondarySampleRate)
        frequency = caps.dwMinSecondarySampleRate;
    if (caps.dwMaxSecondarySampleRate && frequency > caps.dwMaxSecondarySampleRate)
        frequency = caps.dwMaxSecondarySampleRate;
    if (m_pDSBuffer) m_pDSBuffer->SetFrequency(frequency);
}

void SoundObject::MutePrimary()
{
    SetPrimaryBufferMuted(!IsPrimaryBufferMuted());
}
