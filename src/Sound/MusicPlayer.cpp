// The music player: BASS binding, the tracks' openings, and the command queue
// with its fades and waits.
#include "Sound/MusicPlayer.h"

#include "Sound/DirectSoundDevice.h"
#include "Sound/MusicTrack.h"
#include "Sound/PlaylistWalk.h"
#include "Sound/SoundResource.h"
#include "Sound/TrackBackEnd.h"
#include "Sound/TrackOpening.h"
#include "Utils/FormatString.h"
#include "Utils/Log.h"
#include "Utils/LogMessageBudget.h"
#include "Utils/PathList.h"
#include "Utils/ProgramFolder.h"
#include "Utils/WideText.h"

#include <memory>
#include <string>

namespace {
const char* const kPlugins[] = {"basswma.dll", "bassmidi.dll", "bassflac.dll", "bass_aac.dll"};
} // namespace

CMusicPlayer::CMusicPlayer() : CMusicPlayer(std::string()) { }

CMusicPlayer::CMusicPlayer(const std::string& bassFolder)
    : m_FadeInClock(GetGlobalTimer()), m_FadeOutClock(GetGlobalTimer()), m_OpenClock(GetGlobalTimer())
{
    BindBass(bassFolder);
}

void CMusicPlayer::BindBass(const std::string& folder)
{
    const bool complete = m_Bass.Load(folder);
    if (!m_Bass.hModule) {
        LogPrintf(&MainLog, "Loading bass library FAILED!\n");
        return;
    }
    if (!complete) {
        if (m_Bass.GetVersion)
            LogPrintf(&MainLog, "Can't use bass library %x\n", static_cast<unsigned>(m_Bass.GetVersion()));
        m_Bass.Unload();
        return;
    }
    m_bBassInUse = true;
    LogPrintf(&MainLog, "Using bass library %x\n", static_cast<unsigned>(m_Bass.GetVersion()));
    if (!m_Bass.Init(-1, 44100, 0, nullptr, nullptr)) {
        LogPrintf(&MainLog, "Bass init FAILED with error: %d!\n", m_Bass.LastError());
        m_bBassInUse = false;
        m_Bass.Unload();
        return;
    }
    if (!m_Bass.PluginLoad) {
        LogPrintf(&MainLog, "Bass: no BASS_PluginLoad function found!\n");
        return;
    }
    // By the folder's wide name, which a folder under a user's name may need (BASS_UNICODE).
    const std::wstring pluginFolder = folder.empty() ? ProgramFolderW() : WideFromUtf8(folder) + L"\\";
    // Plug-ins only from a known folder, never by bare name.
    if (pluginFolder.empty()) return;
    for (const char* plugin : kPlugins) {
        const std::wstring path = pluginFolder + WideFromUtf8(plugin);
        if (!m_Bass.PluginLoad(reinterpret_cast<const char*>(path.c_str()), BassLibrary::kUnicode))
            LogPrintf(&MainLog, "Bass: FAILED to load %s with error: %d!\n", plugin, m_Bass.LastError());
    }
}

CMusicPlayer::~CMusicPlayer()
{
    AbandonOpening();
    // A song whose storage never answered is named: the end came while it was still being opened.
    for (const auto& late : m_LateOpenings)
        if (late.second->GetResult() == CTrackOpening::kPending && late.first < static_cast<int>(m_Tracks.size()))
            LogPrintf(&MainLog, "Track \"%s\" not played: it had not opened by the end\n",
                    PrintableText(m_Tracks[late.first]->GetName(), MAX_PATH).c_str());
    m_LateOpenings.clear();
    Stop(false);
    for (CMusicTrack* track : m_Tracks) {
        track->Release();
        delete track;
    }
    m_Tracks.clear();
    if (!m_bBassInUse) return;
    // An opening that still runs may be inside the library: it stays loaded for the rest of the process.
    if (CTrackOpening::Running() > 0) {
        LogPrintf(&MainLog, "Bass library left loaded: a track's open had not ended\n");
        return;
    }
    m_Bass.Free();
    m_Bass.Unload();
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

bool CMusicPlayer::OpenTrack(CMusicTrack* pTrack)
{
    if (pTrack->HasBackEnd()) return true;
    // A track that failed once is not tried again: a damaged file in a repeating playlist would
    // otherwise log its failure on every pass.
    if (pTrack->HasOpenFailed()) return false;
    if (!AttachTrackBackEnd(*pTrack, Bass())) {
        NoteOpenFailure(pTrack, false);
        return false;
    }
    pTrack->ApplyStateToBackEnd();
    return true;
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
        if (!AttachTrackBackEnd(*track, Bass())) return false;
        track->Release();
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
    list.LogRefused(source);
    list.LogLeftOut(source);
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

void CMusicPlayer::Push(int code, bool bInterrupt)
{
    m_Queue.emplace_back(code, bInterrupt);
    if (bInterrupt) {
        while (!m_Queue.empty() && !m_Queue.front().second) m_Queue.pop_front();
        m_bInterruptPending = true;
    }
}

int CMusicPlayer::Pop()
{
    const int code = m_Queue.front().first;
    m_Queue.pop_front();
    m_bInterruptPending = !m_Queue.empty() && m_Queue.front().second;
    return code;
}

CMusicTrack* CMusicPlayer::PlayingTrack() const
{
    if (m_nPlayingTrack < 0 || m_nPlayingTrack >= static_cast<int>(m_Tracks.size())) return nullptr;
    return m_Tracks[m_nPlayingTrack];
}

bool CMusicPlayer::BeginSequence(bool bLooping, bool bFading)
{
    if (m_Tracks.empty()) {
        Update();
        return false;
    }
    if (m_nCurrentTrack == -1) m_nCurrentTrack = 0;
    m_bLooping = bLooping;
    m_bFading = bFading;
    Push(kIdle, true);
    return true;
}

void CMusicPlayer::Play(bool bLooping, bool bFading)
{
    m_bPaused = false;
    if (!BeginSequence(bLooping, bFading)) return;
    // A track that still plays is ended first (it may be another than the one about to start).
    if (PlayingTrack()) {
        if (bFading && PlayingTrack()->IsPlaying()) {
            Push(kFadeOut);
            Push(kLowVolume);
        }
        Push(kStop);
    }
    if (bFading) {
        if (bLooping) {
            for (int code : {kLowVolume, kPlayLooping, kFadeIn, kHighVolume, kWaitFadePoint}) Push(code);
        } else {
            for (int code : {kLowVolume, kPlayOnce, kFadeIn, kHighVolume, kWaitFadePoint, kFadeOut, kLowVolume, kStop,
                         kAdvance})
                Push(code);
        }
    } else if (bLooping) {
        for (int code : {kLowVolume, kPlayLooping, kHighVolume}) Push(code);
    } else {
        for (int code : {kLowVolume, kPlayOnce, kHighVolume, kWaitEnd, kStop, kAdvance}) Push(code);
    }
    Update();
}

void CMusicPlayer::Stop(bool bFading)
{
    if (m_nState != kWaitEnd && m_nState != kWaitFadePoint && m_nState != kWaitOpen) return;
    Push(kIdle, true);
    if (bFading) {
        Push(kFadeOut);
        Push(kLowVolume);
    }
    Push(kStop);
    Update();
}

void CMusicPlayer::PlayNext(bool bLooping, bool bFading)
{
    if (!BeginSequence(bLooping, bFading)) return;
    CMusicTrack* current = m_Tracks[m_nCurrentTrack];
    if (current->IsPlaying()) Stop(bFading);
    Push(kAdvance);
    Update();
}

void CMusicPlayer::StopImmediately()
{
    if (m_nState == kWaitEnd || m_nState == kWaitFadePoint || m_nState == kWaitOpen) {
        Push(kIdle, true);
        Push(kStop);
        Update();
    }
    m_FadeInClock.SetTime(0.0f);
}

void CMusicPlayer::Update()
{
    if (m_nCurrentTrack == -1) return;
    CollectLateOpenings();
    // While paused nothing moves on: a wait would mistake the pause for the end.
    if (m_bPaused) return;
    for (;;) {
        if (m_bInterruptPending) {
            // fall through to the pop
        } else if (m_nState != kIdle || m_Queue.empty()) {
            break;
        }
        // A new sequence drops an opening that has not answered yet.
        if (m_nState == kWaitOpen) AbandonOpening();
        const int code = Pop();
        m_nState = code;
        CMusicTrack* playing = PlayingTrack();
        switch (code) {
        case kStop:
            // The back end goes with the stop: only the track that plays holds files, buffers and threads.
            if (playing) playing->Release();
            m_nPlayingTrack = -1;
            m_nState = kIdle;
            break;
        case kPlayOnce:
        case kPlayLooping: StartCurrentTrack(code == kPlayLooping); break;
        case kLowVolume:
        case kHighVolume:
            if (playing) playing->SetVolume(code == kLowVolume ? m_nLowVolume : m_nHighVolume);
            m_nState = kIdle;
            break;
        case kFadeOut: m_FadeOutClock.SetTime(0.0f); break;
        case kFadeIn: m_FadeInClock.SetTime(0.0f); break;
        case kAdvance:
            m_nCurrentTrack = m_nCurrentTrack + 1 >= static_cast<int>(m_Tracks.size()) ? 0 : m_nCurrentTrack + 1;
            if (m_Queue.empty()) {
                Play(m_bLooping, m_bFading);
                return;
            }
            m_nState = kIdle;
            break;
        default: break;
        }
    }

    CMusicTrack* playing = PlayingTrack();
    switch (m_nState) {
    case kWaitOpen: FinishOpening(); break;
    case kWaitEnd:
        if (!playing || !playing->IsPlaying()) m_nState = kIdle;
        break;
    case kWaitFadePoint:
        if (!playing || !playing->IsPlaying())
            m_nState = kIdle;
        else if (playing->GetPosition() > playing->GetDuration() - m_fFadeOutTime)
            m_nState = kIdle;
        break;
    case kFadeIn:
        if (playing) {
            const float f = static_cast<float>(m_FadeInClock.GetTime()) / m_fFadeInTime;
            if (m_FadeInClock.GetTime() < m_fFadeInTime)
                playing->SetVolume(static_cast<unsigned>((1.0f - f) * m_nLowVolume + m_nHighVolume * f));
            else
                m_nState = kIdle;
        }
        break;
    case kFadeOut:
        if (playing) {
            const float f = 1.0f - static_cast<float>(m_FadeOutClock.GetTime()) / m_fFadeOutTime;
            if (m_FadeOutClock.GetTime() < m_fFadeOutTime)
                playing->SetVolume(static_cast<unsigned>(m_nLowVolume * (1.0f - f) + m_nHighVolume * f));
            else
                m_nState = kIdle;
        }
        break;
    default: break;
    }
}

void CMusicPlayer::StartCurrentTrack(bool bLooping)
{
    m_nPlayingTrack = m_nCurrentTrack;
    m_nState = kIdle;
    CMusicTrack* track = m_Tracks[m_nPlayingTrack];
    // A track that cannot be opened (or is still being opened from an earlier pass) reads as not playing: the waits
    // end and the list moves on.
    if (track->HasOpenFailed() || IsStillOpening(m_nPlayingTrack)) return;
    HRSRC resource = nullptr;
    // A wave sound joins the process-wide list of sounds, which this thread walks unguarded: one is made here (no
    // playlist makes one from a file; the playlist's songs are Ogg or DirectShow tracks).
    if (track->HasBackEnd() || track->GetKind() == CMusicTrack::kWaveTrack
            || FindSoundResource(track->GetResourceId(), track->GetName().c_str(), &resource)) {
        if (OpenTrack(track)) track->Play(bLooping);
        return;
    }
    // A file on disk or on a share is looked at again first: it may have gone since the list was walked.
    m_pOpening.reset(new CTrackOpening(*track, track->IsSourceSeen(), Bass()));
    m_OpenClock.SetTime(0.0f);
    m_bOpenLooping = bLooping;
    m_nState = kWaitOpen;
}

void CMusicPlayer::FinishOpening()
{
    CMusicTrack* track = PlayingTrack();
    const CTrackOpening::Result result = m_pOpening ? m_pOpening->GetResult() : CTrackOpening::kFailed;
    if (result == CTrackOpening::kPending) {
        // The storage's bound ends a wait on the storage only: a file whose bytes came in time waits for its decoder.
        const bool storageAnswered = m_pOpening->HasStorageAnswered();
        const double bound = storageAnswered ? kSetUpSeconds : kOpenSeconds;
        if (m_OpenClock.GetTime() < bound) return;
        if (track)
            LogPrintf(&MainLog, "Track \"%s\" had not opened after %.0f s (%s); skipped\n",
                    PrintableText(track->GetName(), MAX_PATH).c_str(), bound,
                    storageAnswered ? "its storage answered in time, its decoder is slow to set up"
                                    : "its storage answers slowly");
        AbandonOpening();
        m_nState = kIdle;
        return;
    }
    m_nState = kIdle;
    if (track && result == CTrackOpening::kOpened) {
        // Said as the skips are: a song that plays shows in the log by its name.
        LogPrintf(&MainLog, "Track \"%s\" opened\n", PrintableText(track->GetName(), MAX_PATH).c_str());
        m_pOpening->MoveBackEndTo(*track, Bass());
        track->ApplyStateToBackEnd();
        track->Play(m_bOpenLooping);
    } else if (track) {
        NoteOpenFailure(track, result == CTrackOpening::kNotThere);
    }
    m_pOpening.reset();
}

void CMusicPlayer::AbandonOpening()
{
    if (!m_pOpening) return;
    m_pOpening->Abandon();
    m_LateOpenings.emplace_back(m_nPlayingTrack, std::move(m_pOpening));
}

void CMusicPlayer::CollectLateOpenings()
{
    for (auto late = m_LateOpenings.begin(); late != m_LateOpenings.end();) {
        const CTrackOpening::Result result = late->second->GetResult();
        if (result == CTrackOpening::kPending) {
            ++late;
            continue;
        }
        // One that opened in the end was released on its thread: its storage answers now, and the track is
        // opened again when it comes up. One that failed is told now, as it would have been in time.
        if (result != CTrackOpening::kOpened && late->first < static_cast<int>(m_Tracks.size()))
            NoteOpenFailure(m_Tracks[late->first], result == CTrackOpening::kNotThere);
        late = m_LateOpenings.erase(late);
    }
}

bool CMusicPlayer::IsStillOpening(int index) const
{
    for (const auto& late : m_LateOpenings)
        if (late.first == index) return true;
    return false;
}

void CMusicPlayer::NoteOpenFailure(CMusicTrack* pTrack, bool notThere)
{
    const std::string name = PrintableText(pTrack->GetName(), MAX_PATH);
    // Without a device no wave sound can be made (a ring is made on waking): the track is not at fault and is tried
    // again once the device woke.
    if (IsDirectSoundResting()) {
        LogPrintf(&MainLog, "Track \"%s\" not opened while the sound device rests; tried again later\n", name.c_str());
        return;
    }
    // Not tried again: a damaged file, or a share that does not answer, would cost a try on every pass of the list.
    // The back ends' own lines name no file: a damaged song of a playlist is named here, once.
    if (notThere)
        LogPrintf(&MainLog, "Track \"%s\" is not there or its network share does not answer; skipped\n", name.c_str());
    else
        LogPrintf(&MainLog, "Track \"%s\" could not be opened as music; skipped\n", name.c_str());
    pTrack->SetOpenFailed();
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
