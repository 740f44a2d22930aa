/*
 * Makes chosen files of one folder answer late, by putting a reader in front of the capped file
 * reads and registering itself as a storage. Reads of other files pass straight to ReadCappedFile.
 * A late read waits at the gate off the drawing thread; Answer lets it read the real file, while
 * destruction lets it go as missing. As a storage it supplies no file itself: it notes what the
 * drawing thread opens and gives disk paths inside the folder.
 */
#include "LateFolderStandIn.h"

#include "LateAnswerGate.h"

#include "Utils/AnsiText.h"
#include "Utils/CappedFileRead.h"
#include "Utils/Storage/MainStorage.h"

#include <windows.h>

#include <mutex>

namespace TestSupport {

namespace {

// Process-wide, as the reader seam takes a plain function: a read held by a stand-in's test is let go when it goes.
struct LateFolderState {
    std::mutex lock;
    // Holds the late files' reads until the stand-in goes or answers.
    LateAnswerGate gate;
    // Joined to names as it stands, with no separator added: "C:\lists\" and "a.m3u" give
    // "C:\lists\a.m3u", so the folder must end with its separator.
    std::wstring folder;
    std::vector<std::wstring> late;
    std::vector<std::string> openedOnDrawingThread;
    int lateReadsOnDrawingThread = 0;
    // Set by Answer: the held reads then read the files for real.
    bool answers = false;
    CappedFileReader previous = nullptr;
};

LateFolderState& LateFolder()
{
    static LateFolderState state;
    return state;
}

bool IsLate(const std::wstring& path)
{
    LateFolderState& state = LateFolder();
    const std::lock_guard<std::mutex> hold(state.lock);
    for (const std::wstring& name : state.late)
        if (_wcsicmp(path.c_str(), (state.folder + name).c_str()) == 0) return true;
    return false;
}

CappedRead LateRead(const std::wstring& path, uint64_t maxBytes, std::vector<unsigned char>& bytes, uint64_t* size)
{
    if (!IsLate(path)) return ReadCappedFile(path, maxBytes, bytes, size);
    LateFolderState& state = LateFolder();
    // Cleared first, so that the paths returning Missing leave no bytes of an earlier read with
    // the caller.
    bytes.clear();
    if (state.gate.OnDrawingThread()) {
        const std::lock_guard<std::mutex> hold(state.lock);
        ++state.lateReadsOnDrawingThread;
        return CappedRead::Missing;
    }
    state.gate.Wait();
    bool answers;
    {
        const std::lock_guard<std::mutex> hold(state.lock);
        // Read only after the wait, since this is what tells the two ways of opening the gate
        // apart: Answer sets it beforehand, the destructor does not.
        answers = state.answers;
    }
    const CappedRead read = answers ? ReadCappedFile(path, maxBytes, bytes, size) : CappedRead::Missing;
    // Reported after the read is finished, so WaitForAnswers does not count a read still under
    // way. Reads refused on the drawing thread are not counted as answers.
    state.gate.Answered();
    return read;
}

} // namespace

LateFolderStandIn::LateFolderStandIn(const std::string& folder, std::vector<std::string> late)
{
    LateFolderState& state = LateFolder();
    {
        const std::lock_guard<std::mutex> hold(state.lock);
        state.folder = WideFromAnsi(folder);
        state.late.clear();
        for (const std::string& name : late) state.late.push_back(WideFromAnsi(name));
        state.openedOnDrawingThread.clear();
        state.lateReadsOnDrawingThread = 0;
        state.answers = false;
    }
    // The gate is closed before the reader and the storage are put in place, so neither can be
    // called before the drawing thread is known.
    state.gate.Close();
    state.previous = SetFirstCappedFileReader(&LateRead);
    Storage::GetMainStorage()->AddStorage(this, true);
}

LateFolderStandIn::~LateFolderStandIn()
{
    Storage::GetMainStorage()->RemoveStorage(this);
    SetFirstCappedFileReader(LateFolder().previous);
    LateFolder().gate.Open();
}

void LateFolderStandIn::Answer()
{
    {
        const std::lock_guard<std::mutex> hold(LateFolder().lock);
        // Must be set before the gate opens: a read woken earlier could still see false and report
        // the file missing.
        LateFolder().answers = true;
    }
    LateFolder().gate.Open();
}

::testing::AssertionResult LateFolderStandIn::WaitForLateReads(int count, unsigned long timeoutMs)
{
    return LateFolder().gate.WaitForHeld(count, timeoutMs);
}

::testing::AssertionResult LateFolderStandIn::WaitForAnswers(int count, unsigned long timeoutMs)
{
    return LateFolder().gate.WaitForAnswers(count, timeoutMs);
}

Storage::IStorageFile* LateFolderStandIn::OpenFile(const char* name)
{
    LateFolderState& state = LateFolder();
    // Returns null on every thread; only opens on the drawing thread are noted, a null name as an
    // empty one.
    if (!state.gate.OnDrawingThread()) return nullptr;
    const std::lock_guard<std::mutex> hold(state.lock);
    state.openedOnDrawingThread.push_back(name ? name : "");
    return nullptr;
}

std::wstring LateFolderStandIn::GetDiskPathOf(const char* name)
{
    const std::lock_guard<std::mutex> hold(LateFolder().lock);
    return LateFolder().folder + WideFromAnsi(name ? name : "");
}

std::vector<std::string> LateFolderStandIn::OpenedOnDrawingThread() const
{
    const std::lock_guard<std::mutex> hold(LateFolder().lock);
    return LateFolder().openedOnDrawingThread;
}

int LateFolderStandIn::LateReadsBegun() const
{
    // Counts reads that reached the gate; those on the drawing thread never do and are in
    // LateReadsOnDrawingThread instead.
    return LateFolder().gate.WaitsBegun();
}

int LateFolderStandIn::LateReadsOnDrawingThread() const
{
    const std::lock_guard<std::mutex> hold(LateFolder().lock);
    return LateFolder().lateReadsOnDrawingThread;
}

} // namespace TestSupport
