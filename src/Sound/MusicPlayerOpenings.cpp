// The music player's openings of its tracks: one of the program's resources attached at once, a file looked at and
// opened off the drawing thread within its bounds, openings given up and collected once they end, and the failures
// that keep a track from being tried again.
#include "Sound/MusicPlayer.h"

#include "Sound/DirectSoundDevice.h"
#include "Sound/MusicTrack.h"
#include "Sound/SoundResource.h"
#include "Sound/TrackBackEnd.h"
#include "Sound/TrackOpening.h"
#include "Utils/FormatString.h"
#include "Utils/Log.h"

#include <string>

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

void CMusicPlayer::EndOpenings()
{
    AbandonOpening();
    // A song whose storage never answered is named: the end came while it was still being opened.
    for (const auto& late : m_LateOpenings)
        if (late.second->GetResult() == CTrackOpening::kPending && late.first < static_cast<int>(m_Tracks.size()))
            LogPrintf(&MainLog, "Track \"%s\" not played: it had not opened by the end\n",
                    PrintableText(m_Tracks[late.first]->GetName(), MAX_PATH).c_str());
    m_LateOpenings.clear();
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
        // opened again when it comes up. One that answered just before it was given up still holds what it made,
        // let go here as a stop's is, off this thread. One that failed is told now, as it would have been in time.
        if (result == CTrackOpening::kOpened) {
            CMusicTrack made;
            if (late->first < static_cast<int>(m_Tracks.size()))
                made.SetSource(m_Tracks[late->first]->GetName().c_str(), 0, 0);
            late->second->MoveBackEndTo(made, Bass());
            LeaveRelease(made);
        } else if (late->first < static_cast<int>(m_Tracks.size())) {
            NoteOpenFailure(m_Tracks[late->first], result == CTrackOpening::kNotThere);
        }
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
