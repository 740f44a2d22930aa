#include "FileSystemStandIn.h"

#include "LateAnswerGate.h"

#include "Utils/NetworkPath.h"
#include "Utils/PathList.h"

#include <windows.h>

#include <cctype>
#include <map>
#include <mutex>
#include <set>

namespace TestSupport {

namespace {

// Process-wide, as the seams take plain functions: a walk abandoned by an earlier test may still be asking when the
// next one sets the stand-in up, hence the lock.
struct StandInState {
    // Guards the plain fields below; the gate has a lock of its own.
    std::mutex lock;
    // Holds the looks of a hanging file system and of the paths held, until the stand-in goes.
    LateAnswerGate gate;
    bool hangs = false;
    std::set<char> remoteDrives;
    std::map<std::wstring, std::wstring> links;
    std::set<std::string> held;
    std::vector<std::string> askedOnDrawingThread;
};

StandInState& State()
{
    static StandInState state;
    return state;
}

// Returns true if the question came on the drawing thread. Only Probe changes its answer for that;
// the drive and link questions are noted and answered as usual.
bool NotedOnDrawingThread(const std::string& what)
{
    StandInState& state = State();
    if (!state.gate.OnDrawingThread()) return false;
    const std::lock_guard<std::mutex> hold(state.lock);
    state.askedOnDrawingThread.push_back(what);
    return true;
}

std::string Narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

bool Probe(const std::string& path)
{
    if (NotedOnDrawingThread("probe " + path)) return false;
    StandInState& state = State();
    bool hangs, held;
    {
        const std::lock_guard<std::mutex> hold(state.lock);
        hangs = state.hangs;
        held = state.held.count(path) > 0;
    }
    if (hangs || held) state.gate.Wait();
    return !hangs && GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

UINT WINAPI DriveType(LPCSTR root)
{
    NotedOnDrawingThread(std::string("drive ") + (root ? root : "of the current folder"));
    if (!root || !root[0]) return DRIVE_FIXED;
    StandInState& state = State();
    const std::lock_guard<std::mutex> hold(state.lock);
    // Upper case as in AddRemoteDrive, so "z:\" finds a drive added as 'Z'. The cast to unsigned
    // char is needed because toupper is undefined for negative char values.
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(root[0])));
    return state.remoteDrives.count(letter) ? DRIVE_REMOTE : DRIVE_FIXED;
}

LinkAnswer LinkTarget(const std::wstring& path, std::wstring& target)
{
    NotedOnDrawingThread("link " + Narrow(path));
    StandInState& state = State();
    const std::lock_guard<std::mutex> hold(state.lock);
    // Searched entry by entry because the map's own lookup is case-sensitive. Without a match,
    // target is left as it was.
    for (const auto& link : state.links)
        if (_wcsicmp(path.c_str(), link.first.c_str()) == 0) {
            target = link.second;
            return LinkAnswer::Link;
        }
    return LinkAnswer::None;
}

} // namespace

FileSystemStandIn::FileSystemStandIn(bool hangs)
{
    StandInState& state = State();
    {
        const std::lock_guard<std::mutex> hold(state.lock);
        state.hangs = hangs;
        state.remoteDrives.clear();
        state.links.clear();
        state.held.clear();
        state.askedOnDrawingThread.clear();
    }
    // Closed before the functions are installed, so that their first call already finds this
    // thread marked as the drawing thread and the gate shut.
    state.gate.Close();
    CPathList::SetProbe(&Probe);
    CNetworkPaths::SetSystemQueries(&DriveType, &LinkTarget);
}

FileSystemStandIn::~FileSystemStandIn()
{
    CPathList::SetProbe(nullptr);
    CNetworkPaths::SetSystemQueries(nullptr, nullptr);
    State().gate.Open();
}

void FileSystemStandIn::AddRemoteDrive(char letter)
{
    const std::lock_guard<std::mutex> hold(State().lock);
    State().remoteDrives.insert(static_cast<char>(std::toupper(static_cast<unsigned char>(letter))));
}

void FileSystemStandIn::AddLink(const std::wstring& path, const std::wstring& target)
{
    const std::lock_guard<std::mutex> hold(State().lock);
    State().links[path] = target;
}

void FileSystemStandIn::Hold(const std::string& path)
{
    const std::lock_guard<std::mutex> hold(State().lock);
    // Matched exactly by Probe, case and separators included, unlike the names of links.
    State().held.insert(path);
}

std::vector<std::string> FileSystemStandIn::AskedOnDrawingThread()
{
    const std::lock_guard<std::mutex> hold(State().lock);
    return State().askedOnDrawingThread;
}

} // namespace TestSupport
