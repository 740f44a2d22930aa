// SoundObject: one short sound decoded whole into a static DirectSound buffer,
// optionally placed in 3D or following a scene object, played once, looping or
// a number of times in a row, with its volume in percent. Every living sound is
// in one process-wide list that the per-frame update and mute-all walk.
// Main thread only.
#pragma once

#include <windows.h>
#include <mmsystem.h>
#include <dsound.h>
#include <d3dx9math.h>

#include <string>
#include <vector>

class CSoundRead;
class Object;

class SoundObject {
public:
    // What long decoding calls after every block so a loading screen stays drawn.
    class CLoadingProgressHandler {
    public:
        virtual int OnLoadingProgress(int a, int b) = 0;

    protected:
        ~CLoadingProgressHandler() = default;
    };

    enum ReaderType { kWave = 0, kOgg = 1 };

    SoundObject();
    ~SoundObject();
    SoundObject(const SoundObject&) = delete;
    SoundObject& operator=(const SoundObject&) = delete;

    // Builds and fills the buffer; a failed fill leaves the object without a buffer.
    HRESULT Create(unsigned resourceId, const char* name, int readerType, bool b3D, bool bFrequencyControl);
    HRESULT CreateStaticBuffer(unsigned resourceId, const char* name, int readerType, bool b3D, bool bFrequencyControl);
    HRESULT FillBuffer();
    // Restores a lost buffer and fills it again from a reopened reader; 0 when nothing was lost.
    HRESULT RestoreBuffers();
    // Gives the buffer back before the device rests, keeping its bytes, play cursor, volume, frequency and 3D
    // parameters; RecreateBuffer makes it again on the device woken since, as it was.
    void ReleaseBuffer();
    HRESULT RecreateBuffer();

    HRESULT PlayBuffer(bool bLooping);
    HRESULT PlayBufferTimes(unsigned count);
    HRESULT Stop();
    bool IsPlaying();
    // Stops a playing sound where it is (an open stream keeps Windows awake) and
    // continues it later as it played, looping or not.
    void Pause();
    void Resume();

    HRESULT SetVolume(unsigned percent);
    unsigned GetVolume();
    void SetMaxVolume(unsigned percent);
    void ToggleMute();
    bool IsMuted() const { return m_bMuted; }

    void SetPosition(const D3DXVECTOR3& position);
    D3DXVECTOR3 GetPosition();
    void SetVelocity(const D3DXVECTOR3& velocity);
    D3DXVECTOR3 GetVelocity();
    HRESULT SetObjectProperties(float minDistance, float maxDistance);
    HRESULT SetObjectProperties(const DS3DBUFFER& params);
    HRESULT SetObjectPropertiesFull(
            const D3DXVECTOR3& position, const D3DXVECTOR3& velocity, float minDistance, float maxDistance);
    void Get3DParameters(DS3DBUFFER* pParams);
    void SetConeAngles(DWORD inside, DWORD outside);
    void AttachToObject(Object* pObject);
    Object* GetAttachedObject() const { return m_pAttachedObject; }
    void DetachFromObject() { m_pAttachedObject = nullptr; }
    void UpdatePosition();

    std::string GetName() const { return m_strName; }
    float GetDuration() const { return m_fDuration; }
    DSBCAPS GetCaps();
    bool Is3D() const { return m_pDS3DBuffer != nullptr; }
    bool IsSoftwareBuffer();
    DWORD GetFrequency();
    DWORD GetInitialFrequency() const { return m_dwInitialFrequency; }
    void SetFrequency(DWORD frequency);
    IDirectSoundBuffer* GetBuffer() const { return m_pDSBuffer; }

    // The per-frame work: follow the attached object, start due repeats.
    void Update();
    static void UpdateAll();
    static void UpdateAllPositions();
    // The process-wide scale of sound positions (1 at start): stored, then every sound is placed again.
    static void SetPositionScale(float scale);
    static float GetPositionScale();
    static size_t ToggleMuteAll();
    // Toggles the device's primary buffer between silence and the volume read when the device started; nothing
    // without a primary buffer. The device layer keeps both (DirectSoundDevice.cpp).
    static void MutePrimary();
    static void PauseAll();
    static void ResumeAll();
    static void ReleaseAllBuffers();
    static void RecreateAllBuffers();
    static SoundObject* FindByObject(Object* pObject);
    // A new reader of the kind (kWave, kOgg), not yet open; null for another kind.
    static CSoundRead* MakeReader(int readerType);
    static void SetLoadingProgressHandler(CLoadingProgressHandler* pHandler);
    static CLoadingProgressHandler* GetLoadingProgressHandler();
    // The living sounds, in construction order.
    static const std::vector<SoundObject*>& GetSoundList();

private:
    HRESULT StartPlaying(bool bLooping, unsigned plays);
    HRESULT ApplyParameters(const char* operation);

    IDirectSoundBuffer* m_pDSBuffer = nullptr;
    IDirectSound3DBuffer* m_pDS3DBuffer = nullptr;
    DS3DBUFFER m_Params = {};
    DWORD m_dwDataSize = 0;
    float m_fDuration = 0.0f;
    CSoundRead* m_pReader = nullptr;
    std::string m_strName;
    unsigned m_nMinVolume = 0;
    unsigned m_nMaxVolume = 100;
    unsigned m_nVolume = 100;
    bool m_bMuted = false;
    unsigned m_nRemainingPlays = 0;
    D3DXVECTOR3 m_Position = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    Object* m_pAttachedObject = nullptr;
    DWORD m_dwInitialFrequency = 0;
    // Where the sound came from, so a lost buffer can be refilled from a fresh reader.
    unsigned m_nResourceId = 0;
    std::string m_strSource;
    int m_nReaderType = kWave;
    // The reader serves bytes decoded ahead (CSoundDecodeAhead), which a refill can't use again.
    bool m_bDecodedAhead = false;
    bool m_bPaused = false;
    bool m_bPausedLooping = false;
    // What the buffer was made with, and what it held while the device rested.
    WAVEFORMATEX m_Format = {};
    DWORD m_dwCreateFlags = 0;
    struct Rested {
        bool bReleased = false;
        std::vector<BYTE> bytes;
        DWORD dwCursor = 0;
        DWORD dwFrequency = 0;
    } m_Rested;
};
