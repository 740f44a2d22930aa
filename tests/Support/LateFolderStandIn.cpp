#include "LateFolderStandIn.h"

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
    DWORD drawingThread = 0;
    std::wstring folder;
    std::vector<std::wstring> late;
    std::vector<std::string> openedOnDrawingThread;
    int lateReads = 0;
    CappedFileReader previous = nullptr;
    // Manual reset: one release lets every held read go.
    const HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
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
        if (_wcsicmp(path.c_str(), (state.folder + name).c_str()) == 0) {
            ++state.lateReads;
            return true;
        }
    return false;
}

CappedRead LateRead(const std::wstring& path, uint64_t maxBytes, std::vector<unsigned char>& bytes, uint64_t* size)
{
    if (!IsLate(path)) return ReadCappedFile(path, maxBytes, bytes, size);
    WaitForSingleObject(LateFolder().release, INFINITE);
    bytes.clear();
    return CappedRead::Missing;
}

} // namespace

LateFolderStandIn::LateFolderStandIn(const std::string& folder, std::vector<std::string> late)
{
    LateFolderState& state = LateFolder();
    {
        const std::lock_guard<std::mutex> hold(state.lock);
        state.drawingThread = GetCurrentThreadId();
        state.folder = WideFromAnsi(folder);
        state.late.clear();
        for (const std::string& name : late) state.late.push_back(WideFromAnsi(name));
        state.openedOnDrawingThread.clear();
        state.lateReads = 0;
    }
    ResetEvent(state.release);
    state.previous = SetFirstCappedFileReader(&LateRead);
    Storage::GetMainStorage()->AddStorage(this, true);
}

LateFolderStandIn::~LateFolderStandIn()
{
    Storage::GetMainStorage()->RemoveStorage(this);
    SetFirstCappedFileReader(LateFolder().previous);
    SetEvent(LateFolder().release);
}

Storage::IStorageFile* LateFolderStandIn::OpenFile(const char* name)
{
    LateFolderState& state = LateFolder();
    const std::lock_guard<std::mutex> hold(state.lock);
    if (GetCurrentThreadId() == state.drawingThread) state.openedOnDrawingThread.push_back(name ? name : "");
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
    const std::lock_guard<std::mutex> hold(LateFolder().lock);
    return LateFolder().lateReads;
}

} // namespace TestSupport
