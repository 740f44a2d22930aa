// DirectShowObject: a music file played through a DirectShow filter graph; its
// worker thread waits for the end of the file and rewinds for a loop or stops.
#pragma once

#include "Sound/Thread.h"

#include <dshow.h>

#include <atomic>

class DirectShowObject final : public CThreadImpl<DirectShowObject> {
public:
    enum State { kNone = 0, kReady = 1, kRunning = 2, kPaused = 3 };

    DirectShowObject();
    ~DirectShowObject();

    bool Init();
    // The same on a graph made elsewhere (a test's fake); takes a reference of its own.
    bool Init(IGraphBuilder* pGraph);
    bool Open(const char* name);
    // Made and opened on a thread that ends before the graph does (the track's opening): the COM initialisation
    // made there is undone there, the only thread that may; the graph serves other threads from then on.
    void LeaveMakingThread();
    DWORD Run();
    bool Play(bool bLooping);
    bool Stop();
    bool Pause();
    bool Resume();
    bool Rewind();
    bool IsPlaying() const { return m_nState == kRunning; }
    bool HasMediaControl() const { return m_pMediaControl != nullptr; }
    bool SetVolume(unsigned percent);
    unsigned GetVolume();
    void ToggleMute();
    float GetDuration();
    float GetPosition();
    void Release();

private:
    IGraphBuilder* m_pGraphBuilder = nullptr;
    IMediaControl* m_pMediaControl = nullptr;
    IMediaPosition* m_pMediaPosition = nullptr;
    IMediaEvent* m_pMediaEvent = nullptr;
    IBasicAudio* m_pBasicAudio = nullptr;
    unsigned m_nSavedVolume = 0;
    bool m_bMuted = false;
    std::atomic<bool> m_bLoop {false};
    std::atomic<int> m_nState {kNone};
    bool m_bComReady = false;
    DWORD m_dwComThread = 0;
};
