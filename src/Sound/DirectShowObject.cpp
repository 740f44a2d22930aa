// The DirectShow music back end: graph set-up, play, stop, pause, volume and
// the worker that changes the graph's state as asked, reads its position, and
// loops or stops the file at its end.
#include "Sound/DirectShowObject.h"

#include "Sound/MediaFileHead.h"
#include "Sound/SoundLocks.h"
#include "Sound/SoundVolume.h"
#include "Utils/CappedFileRead.h"
#include "Utils/Log.h"
#include "Utils/LogLines.h"
#include "Utils/WideText.h"

#include <vector>

namespace {
// How long one wait for the end of the file lasts before the stop flag is looked at again.
constexpr long kCompletionPollMs = 100;
} // namespace

DirectShowObject::DirectShowObject() = default;

DirectShowObject::~DirectShowObject()
{
    Release();
}

bool DirectShowObject::Init()
{
    if (m_nState != kNone) return true;
    if (!m_bComReady && SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) {
        m_bComReady = true;
        m_dwComThread = GetCurrentThreadId();
    }
    HRESULT hr = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
            reinterpret_cast<void**>(&m_pGraphBuilder));
    if (FAILED(hr)) {
        LogFailure("CoCreateInstance(CLSID_FilterGraph)", hr);
        m_pGraphBuilder = nullptr;
        return false;
    }
    IGraphBuilder* graph = m_pGraphBuilder;
    m_pGraphBuilder = nullptr;
    const bool ready = Init(graph);
    graph->Release();
    return ready;
}

bool DirectShowObject::Init(IGraphBuilder* pGraph)
{
    if (m_nState != kNone) return true;
    if (!pGraph) return false;
    m_pGraphBuilder = pGraph;
    m_pGraphBuilder->AddRef();
    HRESULT hr = m_pGraphBuilder->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&m_pMediaControl));
    if (FAILED(hr)) LogFailure("m_pGraphBuilder->QueryInterface(IID_IMediaControl)", hr), m_pMediaControl = nullptr;
    hr = m_pGraphBuilder->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(&m_pMediaEvent));
    if (FAILED(hr)) LogFailure("m_pGraphBuilder->QueryInterface(IID_IMediaEvent)", hr), m_pMediaEvent = nullptr;
    hr = m_pGraphBuilder->QueryInterface(IID_IMediaPosition, reinterpret_cast<void**>(&m_pMediaPosition));
    if (FAILED(hr)) LogFailure("m_pGraphBuilder->QueryInterface(IID_IMediaPosition)", hr), m_pMediaPosition = nullptr;
    hr = m_pGraphBuilder->QueryInterface(IID_IBasicAudio, reinterpret_cast<void**>(&m_pBasicAudio));
    if (FAILED(hr)) LogFailure("m_pGraphBuilder->QueryInterface(IID_IBasicAudio)", hr), m_pBasicAudio = nullptr;
    m_nState = kReady;
    return true;
}

bool DirectShowObject::Open(const char* name)
{
    if (!m_pGraphBuilder || !name) return false;
    const std::wstring wide = WideFromUtf8(name);
    if (wide.empty()) return false;
    // A file on disk whose first bytes are no media is not rendered, nor one whose first bytes cannot be read (a pipe
    // or a device, which the graph's read might wait on for ever, a file another program holds locked). The caller
    // names the file in its one line. A name that is no file (a URL) is left to the graph.
    std::vector<unsigned char> head;
    const CappedRead read = ReadFileHead(wide, kMediaHeadBytes, head);
    if (read == CappedRead::Failed || (read == CappedRead::Read && !IsMediaFileHead(head.data(), head.size())))
        return false;
    HRESULT hr = m_pGraphBuilder->RenderFile(wide.c_str(), nullptr);
    if (FAILED(hr)) {
        LogFailure("m_pGraphBuilder->RenderFile", hr);
        return false;
    }
    IVideoWindow* window = nullptr;
    if (SUCCEEDED(m_pGraphBuilder->QueryInterface(IID_IVideoWindow, reinterpret_cast<void**>(&window)))) {
        window->put_AutoShow(OAFALSE);
        window->Release();
    }
    if (m_pMediaPosition) {
        REFTIME seconds = 0.0;
        hr = m_pMediaPosition->get_Duration(&seconds);
        if (FAILED(hr)) LogFailure("m_pMediaPosition->get_Duration", hr);
        m_fDuration = SUCCEEDED(hr) ? static_cast<float>(seconds) : 0.0f;
    }
    return true;
}

void DirectShowObject::LeaveMakingThread()
{
    if (m_bComReady && GetCurrentThreadId() == m_dwComThread) CoUninitialize();
    m_bComReady = false;
}

DWORD DirectShowObject::Run()
{
    for (;;) {
        if (IsStopRequested()) return 0;
        ApplyWantedChange();
        if (m_nState != kRunning) {
            if (!Park()) return 0;
            continue;
        }
        // A graph without its event interface has no end to wait for: the worker only follows its state.
        if (!m_pMediaEvent) {
            ReadPosition();
            if (!Nap(kCompletionPollMs)) return 0;
            continue;
        }
        long code = 0;
        const HRESULT hr = m_pMediaEvent->WaitForCompletion(kCompletionPollMs, &code);
        if (IsStopRequested()) return 0;
        ReadPosition();
        if (hr == E_ABORT) continue; // not finished yet
        // The graph stopped (a stop, a pause) before the new state was stored: the next turn looks at the state again,
        // after a pause so that a graph stopped for good costs no spin.
        if (hr == VFW_E_WRONG_STATE) {
            if (!Nap(kCompletionPollMs)) return 0;
            continue;
        }
        if (FAILED(hr)) {
            // Ending the thread here would leave the track playing for ever in the player's eyes.
            LogFailure("m_pMediaEvent->WaitForCompletion", hr);
            code = EC_ERRORABORT;
        }
        OnEnd(code);
    }
}

void DirectShowObject::ApplyWantedChange()
{
    const std::lock_guard<std::mutex> hold(m_GraphLock);
    const bool startOver = m_bStartOver.exchange(false);
    const int change = m_nWanted.exchange(kNoChange);
    if (!m_pMediaControl) return;
    if (startOver && m_bGraphRan) {
        // A track that plays starts again from its beginning.
        const HRESULT hr = m_pMediaControl->Stop();
        if (FAILED(hr)) LogFailure("m_pMediaControl->Stop", hr);
        Rewind();
        m_bGraphRan = false;
    }
    if (change == kRunOn) {
        const HRESULT hr = m_pMediaControl->Run();
        if (SUCCEEDED(hr)) {
            m_bGraphRan = true;
        } else {
            LogFailure("m_pMediaControl->Run", hr);
            // A graph that does not run is a track that ended, unless something newer was asked meanwhile.
            if (!IsChangeWanted()) m_nState = kReady;
        }
    } else if (change == kHold) {
        const HRESULT hr = m_pMediaControl->Pause();
        if (FAILED(hr)) LogFailure("m_pMediaControl->Pause", hr);
    }
}

void DirectShowObject::ReadPosition()
{
    if (!m_pMediaPosition) return;
    REFTIME seconds = 0.0;
    const HRESULT hr = m_pMediaPosition->get_CurrentPosition(&seconds);
    // Said once while it fails, not at each look.
    if (FAILED(hr) && !m_bPositionFailed) LogFailure("m_pMediaPosition->get_CurrentPosition", hr);
    m_bPositionFailed = FAILED(hr);
    m_fPosition = SUCCEEDED(hr) ? static_cast<float>(seconds) : 0.0f;
}

void DirectShowObject::OnEnd(long code)
{
    const std::lock_guard<std::mutex> hold(m_GraphLock);
    if (code == EC_COMPLETE && m_pMediaPosition) {
        const HRESULT rewind = m_pMediaPosition->put_CurrentPosition(0);
        if (FAILED(rewind)) LogFailure("m_pMediaPosition->put_CurrentPosition", rewind);
    }
    // A looping file runs on from its beginning; any other end (an error or an abort of the graph included) stops the
    // track, so the music player sees it end, unless a play, a pause or a stop came meanwhile.
    if ((code != EC_COMPLETE || !m_bLoop) && m_pMediaControl && m_nState == kRunning && !IsChangeWanted()) {
        const HRESULT stop = m_pMediaControl->Stop();
        if (FAILED(stop)) LogFailure("m_pMediaControl->Stop", stop);
        Rewind();
        m_bGraphRan = false;
        m_nState = kReady;
    }
}

void DirectShowObject::Want(Change change)
{
    m_nWanted = change;
    CThreadImpl::Resume();
}

bool DirectShowObject::Play(bool bLooping)
{
    if (!m_pMediaControl) return false;
    m_bLoop = bLooping;
    m_bStartOver = true;
    m_nState = kRunning;
    Want(kRunOn);
    return true;
}

bool DirectShowObject::Stop()
{
    if (!m_pMediaControl) return false;
    const std::lock_guard<std::mutex> hold(m_GraphLock);
    m_bStartOver = false;
    m_nWanted = kNoChange;
    if (m_nState == kReady) return true;
    const HRESULT hr = m_pMediaControl->Stop();
    if (FAILED(hr)) {
        LogFailure("m_pMediaControl->Stop", hr);
        return false;
    }
    Rewind();
    m_bGraphRan = false;
    m_fPosition = 0.0f;
    m_nState = kReady;
    return true;
}

bool DirectShowObject::Pause()
{
    if (!m_pMediaControl) return false;
    m_nState = kPaused;
    Want(kHold);
    return true;
}

bool DirectShowObject::Resume()
{
    if (!m_pMediaControl) return false;
    m_nState = kRunning;
    Want(kRunOn);
    return true;
}

bool DirectShowObject::Rewind()
{
    if (!m_pMediaPosition) return false;
    const HRESULT hr = m_pMediaPosition->put_CurrentPosition(0);
    if (FAILED(hr)) LogFailure("m_pMediaPosition->put_CurrentPosition", hr);
    return true;
}

bool DirectShowObject::SetVolume(unsigned percent)
{
    if (!m_pBasicAudio) return false;
    if (m_bMuted) {
        m_nSavedVolume = percent;
        return true;
    }
    const HRESULT hr = m_pBasicAudio->put_Volume(PercentToAttenuation(percent));
    if (FAILED(hr)) {
        LogFailure("m_pBasicAudio->put_Volume", hr);
        return false;
    }
    return true;
}

unsigned DirectShowObject::GetVolume()
{
    if (!m_pBasicAudio) return 0;
    long attenuation = 0;
    const HRESULT hr = m_pBasicAudio->get_Volume(&attenuation);
    if (FAILED(hr)) {
        LogFailure("m_pBasicAudio->get_Volume", hr);
        return 0;
    }
    return AttenuationToPercent(attenuation);
}

void DirectShowObject::ToggleMute()
{
    HRESULT hr = S_OK;
    if (m_bMuted) {
        m_bMuted = false;
        if (m_pBasicAudio) hr = m_pBasicAudio->put_Volume(PercentToAttenuation(m_nSavedVolume));
    } else {
        m_nSavedVolume = GetVolume();
        if (m_pBasicAudio) hr = m_pBasicAudio->put_Volume(-10000);
        m_bMuted = true;
    }
    if (FAILED(hr)) LogFailure("m_pBasicAudio->put_Volume", hr);
}

void DirectShowObject::Release()
{
    {
        // After the worker's change under way, if any: nothing asked of it is done any more, and a graph started as
        // this runs is stopped too.
        const std::lock_guard<std::mutex> hold(m_GraphLock);
        m_bStartOver = false;
        m_nWanted = kNoChange;
        if (m_nState == kRunning && m_pMediaControl) {
            const HRESULT hr = m_pMediaControl->Stop();
            if (FAILED(hr)) LogFailure("m_pMediaControl->Stop", hr);
            m_nState = kReady;
        }
    }
    Terminate();
    ReleaseInterface(m_pBasicAudio);
    ReleaseInterface(m_pMediaPosition);
    ReleaseInterface(m_pMediaEvent);
    ReleaseInterface(m_pMediaControl);
    ReleaseInterface(m_pGraphBuilder);
    m_nState = kNone;
    // Undone only on the thread that made it: another thread's count is not ours to lower.
    LeaveMakingThread();
}
