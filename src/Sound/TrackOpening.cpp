#include "Sound/TrackOpening.h"

#include "Sound/DirectShowObject.h"
#include "Sound/TrackBackEnd.h"
#include "Utils/OurThread.h"
#include "Utils/PathList.h"

#include <windows.h>

namespace {
std::atomic<int> g_Running {0};
} // namespace

CTrackOpening::CTrackOpening(const CMusicTrack& track, bool lookFirst, const BassLibrary* bass)
    : m_State(std::make_shared<State>())
{
    m_State->track.SetSource(track.GetName().c_str(), track.GetResourceId(), track.GetKind());
    m_State->lookFirst = lookFirst;
    if (bass) {
        m_State->hasBass = true;
        m_State->bass = *bass;
    }
    // The thread holds its own reference: the state outlives an opening abandoned before the answer.
    auto* held = new std::shared_ptr<State>(m_State);
    ++g_Running;
    const HANDLE thread = StartOurThread(&CTrackOpening::Run, held);
    if (!thread) {
        --g_Running;
        delete held;
        m_State->result = kFailed;
        return;
    }
    CloseHandle(thread);
}

CTrackOpening::~CTrackOpening()
{
    Abandon();
}

void CTrackOpening::Abandon()
{
    const std::lock_guard<std::mutex> hold(m_State->lock);
    m_State->abandoned = true;
}

void CTrackOpening::MoveBackEndTo(CMusicTrack& track, const BassLibrary* bass)
{
    if (GetResult() != kOpened) return;
    CMusicTrack& made = m_State->track;
    if (made.GetBassStream()) track.SetBassStream(bass, made.GetBassStream());
    track.SetDirectShowObject(made.GetDirectShowObject());
    track.SetOggStream(made.GetOggStream());
    track.SetSoundObject(made.GetSoundObject());
    made.SetBassStream(nullptr, 0);
    made.SetDirectShowObject(nullptr);
    made.SetOggStream(nullptr);
    made.SetSoundObject(nullptr);
}

int CTrackOpening::Running()
{
    return g_Running.load();
}

unsigned long __stdcall CTrackOpening::Run(void* parameter)
{
    std::unique_ptr<std::shared_ptr<State>> held(static_cast<std::shared_ptr<State>*>(parameter));
    State& state = **held;
    Result result = kFailed;
    if (state.lookFirst && !CPathList::IsUsable(state.track.GetName()))
        result = kNotThere;
    else if (AttachTrackBackEnd(state.track, state.hasBass ? &state.bass : nullptr))
        result = kOpened;
    {
        const std::lock_guard<std::mutex> hold(state.lock);
        if (state.abandoned) {
            // Released here, before the thread ends: a graph made here undoes its COM initialisation here.
            state.track.Release();
        } else if (DirectShowObject* graph = state.track.GetDirectShowObject()) {
            graph->LeaveMakingThread();
        }
        state.result = result;
    }
    --g_Running;
    return 0;
}
