// The look at a playlist's entries before they become tracks; see PlaylistWalk.h.
#include "Sound/PlaylistWalk.h"

#include "Sound/SoundResource.h"
#include "Utils/JobAbandonment.h"
#include "Utils/WideText.h"

#include <windows.h>

namespace {

// Adds one flag per entry so that indexes in there match the list. Once the job is abandoned, the
// remaining entries get false without touching the disk.
void LookAtSources(WalkedPlaylist& walked)
{
    walked.there.reserve(walked.list.GetCount());
    for (size_t i = 0; i < walked.list.GetCount(); ++i)
        walked.there.push_back(
                !IsThisThreadsJobAbandoned() && IsMusicSourceThere(walked.list.GetAt(i).c_str(), 0, walked.network));
}

} // namespace

WalkedPlaylist WalkPlaylistText(const std::string& text)
{
    WalkedPlaylist walked;
    walked.list.Parse(text, std::string());
    LookAtSources(walked);
    return walked;
}

// The list must be loaded before its sources are looked at, as the flags follow its final entries.
WalkedPlaylist WalkPlaylistFile(const char* path)
{
    WalkedPlaylist walked;
    walked.list.Load(path);
    LookAtSources(walked);
    return walked;
}

// The order matters: a resource match or a network path ends the test before GetFileAttributesW
// could wait on a share.
bool IsMusicSourceThere(const char* name, unsigned resourceId, CNetworkPaths& network)
{
    HRSRC hResource = nullptr;
    return FindSoundResource(resourceId, name, &hResource)
            || (name && *name
                    && (network.IsNetworkPath(name)
                            || GetFileAttributesW(WideFromUtf8(name).c_str()) != INVALID_FILE_ATTRIBUTES));
}
