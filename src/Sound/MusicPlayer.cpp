// The music player's tracks: the player made and ended, the list its tracks are added to (one by one, or a
// playlist's), and the controls that reach the playing track (volume, mute, pause).
#include "Sound/MusicPlayer.h"

#include "Sound/MusicTrack.h"
#include "Sound/PlaylistWalk.h"
#include "Sound/TrackBackEnd.h"
#include "Sound/TrackOpening.h"
#include "Utils/FormatString.h"
#include "Utils/Log.h"
#include "Utils/LogMessageBudget.h"
#include "Utils/PathList.h"

#include <memory>
#include <string>

CMusicPlayer::CMusicPlayer() : CMusicPlayer(std::string()) { }

CMusicPlayer::CMusicPlayer(const std::string& bassFolder)
    : m_FadeInClock(GetGlobalTimer()), m_FadeOutClock(GetGlobalTimer()), m_OpenClock(GetGlobalTimer())
{
    BindBass(bassFolder);
}

CMusicPlayer::~CMusicPlayer()
{
    EndOpenings();
    Stop(false);
    for (CMusicTrack* track : m_Tracks) LeaveRelease(*track);
    EndReleases();
    for (CMusicTrack* track : m_Tracks) delete track;
    m_Tracks.clear();
    UnbindBass();
}

int CMusicPlayer::KindForPath(const std::string& path)
{
    if (path.size() >= 3) {
        const std::string tail = path.substr(path.size() - 3);
        if (CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, tail.c_str(), 3, "ogg", 3) == CSTR_EQUAL)
            return CMusicTrack::kOggTrack;
    }
    return CMusicTrack::kDirectShowTrack;
}

bool CMusicPlayer::AddTrack(const char* name, unsigned resourceId, int kind, unsigned minVolume, unsigned maxVolume)
{
    return AddLookedAtTrack(
            name, resourceId, kind, minVolume, maxVolume, IsMusicSourceThere(name, resourceId, m_NetworkPaths));
}

bool CMusicPlayer::AddLookedAtTrack(
        const char* name, unsigned resourceId, int kind, unsigned minVolume, unsigned maxVolume, bool there)
{
    std::unique_ptr<CMusicTrack> track(new CMusicTrack);
    track->SetSource(name, resourceId, kind);
    // The back end is made when the track is about to play. A source that is neither one of the
    // program's resources nor a file on disk (a missing file, or something only the back end
    // understands) is tried now, so a missing file is refused at once with the back end's reason.
    // A file on a network share is looked at only when it is about to play, off the drawing thread.
    if (!there) {
        CMusicTrack tried;
        tried.SetSource(name, resourceId, kind);
        if (!AttachTrackBackEnd(tried, Bass())) return false;
    }
    track->SetSourceSeen(there);
    track->SetVolumeRange(minVolume, maxVolume);
    track->SetVolume(0);
    m_Tracks.push_back(track.release());
    return true;
}

void CMusicPlayer::AddWalkedPlaylist(WalkedPlaylist&& walked, const char* source, unsigned minVolume, unsigned maxVolume)
{
    const CPathList& list = walked.list;
    // A missing song (an unplugged drive) or one that does not decode is never dropped in silence: the first of
    // each kind is named, the others counted.
    const CLogMessageBudget messages(std::string("playlist ") + source);
    for (const std::string& entry : list.GetMissing())
        CLogMessageBudget::Log("Playlist %s: \"%s\" is not there; skipped\n", source, PrintableText(entry).c_str());
    list.LogNotTaken(source);
    unsigned added = 0;
    std::string first;
    for (size_t i = 0; i < list.GetCount(); ++i) {
        const std::string path = list.GetAt(i);
        const bool there = i < walked.there.size() && walked.there[i];
        if (AddLookedAtTrack(path.c_str(), 0, KindForPath(path), minVolume, maxVolume, there)) {
            if (added++ == 0) first = path;
            continue;
        }
        CLogMessageBudget::Log(
                "Playlist %s: \"%s\" could not be opened as music; skipped\n", source, PrintableText(path).c_str());
    }
    // The songs taken are said too: a list that plays shows in the log as one that does not.
    if (added > 0)
        LogPrintf(&MainLog, "Playlist %s: %u songs, the first \"%s\"\n", source, added, PrintableText(first).c_str());
    // The walk's answers about the entries' ways: a track about to play is not walked again on this thread.
    m_NetworkPaths = std::move(walked.network);
}

void CMusicPlayer::AddPlaylistText(const std::string& text, unsigned minVolume, unsigned maxVolume)
{
    AddWalkedPlaylist(WalkPlaylistText(text), "setting", minVolume, maxVolume);
}

bool CMusicPlayer::LoadPlaylistFile(const char* path, unsigned minVolume, unsigned maxVolume)
{
    if (!path) return false;
    WalkedPlaylist walked = WalkPlaylistFile(path);
    const bool any = walked.list.GetCount() > 0;
    AddWalkedPlaylist(std::move(walked), path, minVolume, maxVolume);
    return any;
}

CMusicTrack* CMusicPlayer::PlayingTrack() const
{
    if (m_nPlayingTrack < 0 || m_nPlayingTrack >= static_cast<int>(m_Tracks.size())) return nullptr;
    return m_Tracks[m_nPlayingTrack];
}

void CMusicPlayer::LeaveRelease(CMusicTrack& track)
{
    if (const HANDLE releasing = track.ReleaseWithoutWaiting()) m_Releases.emplace_back(track.GetName(), releasing);
}

void CMusicPlayer::CollectReleases()
{
    for (auto release = m_Releases.begin(); release != m_Releases.end();) {
        if (WaitForSingleObject(release->second, 0) != WAIT_OBJECT_0) {
            ++release;
            continue;
        }
        CloseHandle(release->second);
        release = m_Releases.erase(release);
    }
}

void CMusicPlayer::EndReleases()
{
    const DWORD start = GetTickCount();
    for (const auto& release : m_Releases) {
        const DWORD spent = GetTickCount() - start;
        CMusicTrack::WaitForRelease(
                release.second, release.first, spent < CMusicTrack::kReleaseMs ? CMusicTrack::kReleaseMs - spent : 0);
    }
    m_Releases.clear();
}

void CMusicPlayer::SetCurrentTrack(int index)
{
    // An index outside the list would be used to index it by the next play.
    if (index >= -1 && index < static_cast<int>(m_Tracks.size())) m_nCurrentTrack = index;
}

void CMusicPlayer::SetVolume(unsigned percent)
{
    m_nHighVolume = percent;
    if (CMusicTrack* playing = PlayingTrack()) playing->SetVolume(percent);
}

void CMusicPlayer::ToggleMute()
{
    for (CMusicTrack* track : m_Tracks) track->ToggleMute();
}

void CMusicPlayer::Pause()
{
    if (m_bPaused) return;
    if (CMusicTrack* playing = PlayingTrack()) playing->Pause();
    m_bPaused = true;
}

void CMusicPlayer::Resume()
{
    if (!m_bPaused) return;
    m_bPaused = false;
    if (CMusicTrack* playing = PlayingTrack()) playing->Resume();
}
