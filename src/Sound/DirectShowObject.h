// DirectShowObject: a music file played through a DirectShow filter graph; its
// worker thread waits for the end of the file and rewinds for a loop or stops.
// The graph's state changes (run, pause) and its position are the worker's too:
// a graph whose parser waits in a read of storage that stopped answering holds
// them until the read returns, so play, pause and resume only say what the
// worker does next, and the position is the worker's last reading. Stop and
// the release wait for the graph (the track runs them on a thread of its own).
#pragma once

#include "Sound/Thread.h"

#include <dshow.h>

#include <atomic>
#include <mutex>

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
    // The audio renderer's own interface, which no read holds: on the calling thread.
    bool SetVolume(unsigned percent);
    unsigned GetVolume();
    void ToggleMute();
    // The length read once the file was rendered, and where the worker last saw the graph stand, in seconds.
    float GetDuration() const { return m_fDuration; }
    float GetPosition() const { return m_fPosition; }
    void Release();

private:
    // What the worker does to the graph next: run it on, or hold it where it is (a pause).
    enum Change { kNoChange = 0, kRunOn = 1, kHold = 2 };
    // Asks the worker for a change and wakes it.
    void Want(Change change);
    // On the worker: the change asked for (a play's start from the beginning first), the position, the file's end.
    void ApplyWantedChange();
    void ReadPosition();
    void OnEnd(long code);
    bool IsChangeWanted() const { return m_bStartOver || m_nWanted != kNoChange; }

    IGraphBuilder* m_pGraphBuilder = nullptr;
    IMediaControl* m_pMediaControl = nullptr;
    IMediaPosition* m_pMediaPosition = nullptr;
    IMediaEvent* m_pMediaEvent = nullptr;
    IBasicAudio* m_pBasicAudio = nullptr;
    unsigned m_nSavedVolume = 0;
    bool m_bMuted = false;
    std::atomic<bool> m_bLoop {false};
    std::atomic<int> m_nState {kNone};
    std::atomic<int> m_nWanted {kNoChange};
    std::atomic<bool> m_bStartOver {false};
    // Held by whoever changes the graph's state (the worker, a stop): never by a thread that must answer meanwhile.
    std::mutex m_GraphLock;
    // The graph ran since its last stop; under the graph lock.
    bool m_bGraphRan = false;
    float m_fDuration = 0.0f;
    std::atomic<float> m_fPosition {0.0f};
    bool m_bPositionFailed = false;
    bool m_bComReady = false;
    DWORD m_dwComThread = 0;
};
