// One music track's source opened on a thread of its own: the storage's part (a look at its file, there, no device,
// and a read of its first bytes), which a sleeping share or a disk spinning up can hold for a minute, then its back
// end's set-up (the head check, DirectShow's RenderFile, the Ogg reader, a BASS stream), which a busy machine slows,
// never the drawing thread. The caller polls; an opening it abandons runs on, and what it made is released on its own
// thread when it ends.
#pragma once

#include "Sound/BassLibrary.h"
#include "Sound/MusicTrack.h"
#include "Utils/CappedFileRead.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CTrackOpening {
public:
    enum Result { kPending, kOpened, kNotThere, kFailed };

    // Starts opening the source of track (its name, resource and kind); lookFirst looks at the file before the
    // open. bass is the player's binding, or null when the library is not in use.
    CTrackOpening(const CMusicTrack& track, bool lookFirst, const BassLibrary* bass);
    // Abandons an opening still running.
    ~CTrackOpening();
    CTrackOpening(const CTrackOpening&) = delete;
    CTrackOpening& operator=(const CTrackOpening&) = delete;

    Result GetResult() const { return static_cast<Result>(m_State->result.load()); }
    // The storage answered (the look and the read of the first bytes ended): what still runs is the back end's
    // set-up, work of this machine, not a wait on the storage.
    bool HasStorageAnswered() const { return m_State->storageAnswered.load(); }
    // Once opened: moves the back end into track (on the thread that plays it), bound to the player's bass.
    void MoveBackEndTo(CMusicTrack& track, const BassLibrary* bass);
    // Nobody waits for the answer any more: what the open makes is released when it ends.
    void Abandon();

    // Openings whose thread still runs, abandoned ones included: a library they may be inside stays loaded.
    static int Running();

    // The read of a file's first bytes (ReadFileHead's shape); tests put in one that answers late, as a sleeping share
    // does. nullptr restores ReadFileHead; returns the one before.
    using HeadReader = CappedRead (*)(const std::wstring& path, size_t count, std::vector<unsigned char>& bytes);
    static HeadReader SetHeadReader(HeadReader reader);

private:
    struct State {
        BassLibrary bass;
        bool hasBass = false;
        bool lookFirst = false;
        std::atomic<int> result {kPending};
        std::atomic<bool> storageAnswered {false};
        std::mutex lock;
        bool abandoned = false;
        // Last: it goes first, while the binding its stream names is still there.
        CMusicTrack track;
    };
    static unsigned long __stdcall Run(void* parameter);
    // The storage's part, then the back end's set-up, on the opening's thread.
    static Result OpenSource(State& state);

    std::shared_ptr<State> m_State;
};
