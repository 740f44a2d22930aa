// CMusicPlayer: plays a list of music tracks one after another (or one track
// looping) through a queue of small commands that the per-frame Update works
// through: volume steps, timed fades, waits for the end, advances. Each track
// plays through BASS when that library is present and usable, else through an
// Ogg stream, DirectShow or a wave sound. A track's file is opened off
// the drawing thread (CTrackOpening) and skipped when its storage has not
// answered within kOpenSeconds, or it has not opened within kSetUpSeconds.
// Main thread only.
#pragma once

#include "Sound/BassLibrary.h"
#include "Utils/NetworkPath.h"
#include "Utils/Timer.h"

#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CTrackOpening;
struct WalkedPlaylist;

class CMusicTrack;

class CMusicPlayer {
public:
    enum Command {
        kStop = 0,
        kPlayOnce = 1,
        kPlayLooping = 2,
        kLowVolume = 4,
        kHighVolume = 5,
        kFadeOut = 6,
        kFadeIn = 7,
        kAdvance = 8,
        kWaitEnd = 9,
        kWaitFadePoint = 10,
        kIdle = 11,
        // A state, never queued: a track's file is looked at and opened on a thread of its own before it plays.
        kWaitOpen = 12
    };
    // How long a track's storage may take to answer (the look at its file and the read of its first bytes) before
    // the track is skipped for the next one. A local file or a share that answers does in well under a second and a
    // disk spinning up in a few; a share that went to sleep can take a minute, which would be a minute of silence at
    // each pass of the list. Counted on the frames' clock.
    static constexpr double kOpenSeconds = 8.0;
    // How long in all a track whose storage answered in time may take to open: the rest is its decoder's set-up
    // (DirectShow's graph, a codec's start), work of this machine that a busy one slows several times over (a WAV's
    // graph took over 8 s at a 21-s start). Past it the set-up is taken for one that hangs.
    static constexpr double kSetUpSeconds = 30.0;

    // Binds BASS from the program's own folder.
    CMusicPlayer();
    // Binds BASS from the given folder (a test's fake library).
    explicit CMusicPlayer(const std::string& bassFolder);
    ~CMusicPlayer();
    CMusicPlayer(const CMusicPlayer&) = delete;
    CMusicPlayer& operator=(const CMusicPlayer&) = delete;

    // Adds a track; its back end is opened when it is about to play and released when it stops.
    bool AddTrack(const char* name, unsigned resourceId, int kind, unsigned minVolume, unsigned maxVolume);
    // Adds the tracks of a list file; false when it names no file that is there.
    bool LoadPlaylistFile(const char* path, unsigned minVolume, unsigned maxVolume);
    // Adds every path of the "PlayList" text (one a line; "#" lines skipped).
    void AddPlaylistText(const std::string& text, unsigned minVolume, unsigned maxVolume);
    // Adds the tracks of a playlist already walked (WalkPlaylistText, on any thread) without a look at the file
    // system; the entries that are not there are logged with the list's source. Keeps the walk's answers.
    void AddWalkedPlaylist(WalkedPlaylist&& walked, const char* source, unsigned minVolume, unsigned maxVolume);
    void Play(bool bLooping, bool bFading);
    void Stop(bool bFading);
    void PlayNext(bool bLooping, bool bFading);
    void StopImmediately();
    void Update();
    void SetVolume(unsigned percent);
    unsigned GetVolume() const { return m_nHighVolume; }
    void SetFadeInTime(float seconds) { m_fFadeInTime = seconds; }
    void SetFadeOutTime(float seconds) { m_fFadeOutTime = seconds; }
    // Ignores an index outside the list (-1, before the first play, is allowed).
    void SetCurrentTrack(int index);
    int GetCurrentTrack() const { return m_nCurrentTrack; }
    int GetPlayingTrack() const { return m_nPlayingTrack; }
    void ToggleMute();
    // Pauses the playing track and its waits (no stream stays open), and resumes it.
    void Pause();
    void Resume();
    bool IsPaused() const { return m_bPaused; }

    bool IsBassInUse() const { return m_bBassInUse; }
    int GetState() const { return m_nState; }
    size_t GetTrackCount() const { return m_Tracks.size(); }
    CMusicTrack* GetTrack(size_t index) const { return m_Tracks[index]; }
    // The extension test of the playlist: Ogg Vorbis when the path ends in "ogg", in any case.
    static int KindForPath(const std::string& path);

private:
    // The BASS binding (MusicPlayerBass.cpp).
    void BindBass(const std::string& folder);
    // Gives the library back, unless an opening that still runs may be inside it.
    void UnbindBass();
    // The library's binding for a back end, or null when it is not in use.
    const BassLibrary* Bass() const { return m_bBassInUse ? &m_Bass : nullptr; }

    // The command queue (MusicPlayerCommands.cpp).
    // Saves the flags and cuts the queue; false (after an update) without tracks.
    bool BeginSequence(bool bLooping, bool bFading);
    void Push(int code, bool bInterrupt = false);
    int Pop();

    // The tracks' openings (MusicPlayerOpenings.cpp).
    // Attaches the back end of a track about to play (here: one of the program's resources) and gives it the
    // track's volume and mute.
    bool OpenTrack(CMusicTrack* pTrack);
    // Plays the current track: one of the program's resources at once, a file once it opened off this thread.
    void StartCurrentTrack(bool bLooping);
    // Plays the track once its opening answered; skips it when the opening is past its time.
    void FinishOpening();
    // Nobody waits for the opening running: it goes on alone, and the track is not opened again until it ended.
    void AbandonOpening();
    // Takes the answers of abandoned openings that ended.
    void CollectLateOpenings();
    bool IsStillOpening(int index) const;
    // A track that did not open is not tried again, unless the sound device rested (it opens again on waking).
    void NoteOpenFailure(CMusicTrack* pTrack, bool notThere);
    // At the player's end: abandons the opening running and names the songs whose openings never answered.
    void EndOpenings();

    // The tracks (MusicPlayer.cpp).
    CMusicTrack* PlayingTrack() const;
    // Stops a track and leaves the release of its back end to a thread of ours; the end waits for it within its bound.
    void LeaveRelease(CMusicTrack& track);
    // Forgets the releases that ended.
    void CollectReleases();
    // At the player's end: waits for the releases still running, kReleaseMs in all, naming those left to their thread.
    void EndReleases();
    // Adds a track whose source was looked at (there: a file, a share or a resource of the program).
    bool AddLookedAtTrack(const char* name, unsigned resourceId, int kind, unsigned minVolume, unsigned maxVolume,
            bool there);

    BassLibrary m_Bass;
    bool m_bBassInUse = false;
    std::deque<std::pair<int, bool>> m_Queue;
    bool m_bInterruptPending = false;
    int m_nState = 0;
    std::vector<CMusicTrack*> m_Tracks;
    int m_nCurrentTrack = -1;
    int m_nPlayingTrack = -1;
    bool m_bLooping = false;
    bool m_bFading = false;
    CAdjustableLocalTimer m_FadeInClock;
    CAdjustableLocalTimer m_FadeOutClock;
    float m_fFadeInTime = 1.0f;
    float m_fFadeOutTime = 2.0f;
    unsigned m_nHighVolume = 100;
    unsigned m_nLowVolume = 0;
    bool m_bPaused = false;
    CNetworkPaths m_NetworkPaths;
    std::unique_ptr<CTrackOpening> m_pOpening;
    bool m_bOpenLooping = false;
    CAdjustableLocalTimer m_OpenClock;
    // Openings given up that still run, with their track's index.
    std::vector<std::pair<int, std::unique_ptr<CTrackOpening>>> m_LateOpenings;
    // The back ends being released on threads of ours: the track's name and the thread.
    std::vector<std::pair<std::string, HANDLE>> m_Releases;
};
