// A track's opening thread: the storage's part, the back end's set-up, then the hand-over of what it made (or its
// release, when abandoned).
#include "Sound/TrackOpening.h"

#include "Sound/DirectShowObject.h"
#include "Sound/TrackBackEnd.h"
#include "Utils/CappedFileRead.h"
#include "Utils/OurThread.h"
#include "Utils/WorkLeftRunning.h"
#include "Utils/PathList.h"
#include "Utils/WideText.h"

#include <windows.h>

#include <vector>

namespace {
std::atomic<int> g_Running {0};
// The storage's answer is its first 64 KiB: what a decoder's set-up reads first (the headers, the first frames), so
// that storage which answers a few bytes and then stalls is still found slow.
constexpr size_t kStorageAnswerBytes = 64 * 1024;
std::atomic<CTrackOpening::HeadReader> g_HeadReader {&ReadFileHead};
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

namespace {
void MoveBackEnd(CMusicTrack& made, CMusicTrack& track, const BassLibrary* bass)
{
    if (made.GetBassStream()) track.SetBassStream(bass, made.GetBassStream());
    track.SetDirectShowObject(made.GetDirectShowObject());
    track.SetOggStream(made.GetOggStream());
    track.SetSoundObject(made.GetSoundObject());
    made.SetBassStream(nullptr, 0);
    made.SetDirectShowObject(nullptr);
    made.SetOggStream(nullptr);
    made.SetSoundObject(nullptr);
}
} // namespace

void CTrackOpening::MoveBackEndTo(CMusicTrack& track, const BassLibrary* bass)
{
    if (GetResult() == kOpened) MoveBackEnd(m_State->track, track, bass);
}

CTrackOpening::Result CTrackOpening::OpenSource(State& state)
{
    const std::string& name = state.track.GetName();
    if (state.lookFirst && !CPathList::IsUsable(name)) return kNotThere;
    // The file's first bytes, read here, time the storage apart from the decoder: the back end's set-up reads them
    // again from the system's cache. A name that is no file (a stream's address) has none to read.
    std::vector<unsigned char> head;
    g_HeadReader.load()(WideFromUtf8(name), kStorageAnswerBytes, head);
    state.storageAnswered = true;
    return AttachTrackBackEnd(state.track, state.hasBass ? &state.bass : nullptr) ? kOpened : kFailed;
}

CTrackOpening::HeadReader CTrackOpening::SetHeadReader(HeadReader reader)
{
    return g_HeadReader.exchange(reader ? reader : &ReadFileHead);
}

int CTrackOpening::Running()
{
    return g_Running.load();
}

unsigned long __stdcall CTrackOpening::Run(void* parameter)
{
    std::unique_ptr<std::shared_ptr<State>> held(static_cast<std::shared_ptr<State>*>(parameter));
    {
        // A read on a share that stopped answering may hold this thread past the run's end: counted, so the end says
        // so; the count ends before the openings running do, so that none is left counted once none runs.
        const CWorkRunning running("a song's opening");
        State& state = **held;
        const Result result = OpenSource(state);
        // What an abandoned opening made is released here, before the thread ends (a graph made here undoes its COM
        // initialisation here), and outside the lock: the release of a stream on a share that stopped answering may
        // wait for a read, and the drawing thread takes the lock to abandon an opening.
        CMusicTrack dropped;
        {
            const std::lock_guard<std::mutex> hold(state.lock);
            if (state.abandoned)
                MoveBackEnd(state.track, dropped, state.hasBass ? &state.bass : nullptr);
            else if (DirectShowObject* graph = state.track.GetDirectShowObject())
                graph->LeaveMakingThread();
            state.result = result;
        }
    }
    --g_Running;
    return 0;
}
