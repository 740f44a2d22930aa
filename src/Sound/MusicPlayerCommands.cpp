// The music player's command queue: the sequences that Play, Stop and PlayNext queue (volume steps, timed fades,
// waits for a track's end or its fade point, advances), and Update, which works through them once a frame.
#include "Sound/MusicPlayer.h"

#include "Sound/MusicTrack.h"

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
    CollectReleases();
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
            // The back end goes with the stop: only the track that plays holds files, buffers and threads. Its stop
            // may wait for a read that never returns: this thread waits for none of it (the player's end does, within
            // its bound).
            if (playing) LeaveRelease(*playing);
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
