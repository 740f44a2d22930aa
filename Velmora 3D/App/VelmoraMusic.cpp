// The shell's sound hooks: the bird calls are their feature's (BirdCalls/), the choice of music (the embedded track,
// or the user's playlist) is the application's, whose frame fades it in and starts it (VelmoraFrame.cpp).
#include "App/VelmoraApp.h"
#include "BirdCalls/BirdCallsFeature.h"
#include "Woodland/WoodlandContext.h"

#include "Sound/MusicPlayer.h"
#include "Sound/MusicTrack.h"
#include "Sound/PlaylistWalk.h"
#include "Sound/SoundDecodeAhead.h"
#include "Utils/StartDeadline.h"
#include "Utils/SystemUtils.h"

#include <utility>

namespace {
// The embedded track plays at one fifth of the music volume setting.
constexpr unsigned kEmbeddedTrackMaxVolume = 20;
// What the start's deadline names when it gives the saved playlist up.
const char kPlaylistSource[] = "Playlist setting";
} // namespace

void CVelmoraApp::InitSounds()
{
    CScreensaverApp::InitSounds();
    InitBirdCalls();
    // What no sound took (DirectSound refused, say) is dropped with its worker.
    CSoundDecodeAhead::DiscardAll();
    if (m_bMusicReady && m_pMusicPlayer && m_pMusicPlayer->GetTrackCount() == 0) {
        // No fallback: an empty or unusable playlist means no music. One still being walked at the start's deadline
        // (or when the run ends) is given up for the embedded track.
        if (GetIntSetting(Setting::UsePlaylist) == 0 || !AddSavedPlaylist()) {
            m_pMusicPlayer->AddTrack("ambrel2_f_ogg.ogg", 0, CMusicTrack::kOggTrack, 0, 100);
            if (m_pMusicPlayer->GetTrackCount() > 0 && m_pMusicPlayer->GetTrack(0))
                m_pMusicPlayer->GetTrack(0)->SetVolumeRange(0, kEmbeddedTrackMaxVolume);
        }
    }
}

bool CVelmoraApp::AddSavedPlaylist()
{
    // Read and walked on a worker: every entry's folders are asked about, which a hostile list or a file system
    // that does not answer could stretch past any start. The job owns its copy of the key and what it makes.
    const std::string key = GetSettingsKey();
    WalkedPlaylist walked;
    const bool ended = CStartDeadline::Instance().Run<WalkedPlaylist>(kPlaylistSource, [key] {
        std::string text;
        // Whole: a line another program wrote with a NUL in it is refused by name, and the lines after it play.
        ReadRegistryWholeString(HKEY_LOCAL_MACHINE, key.c_str(), Setting::PlayList.name, text, true);
        return WalkPlaylistText(text);
    }, walked);
    m_bPlaylistGivenUp = !ended;
    if (ended) m_pMusicPlayer->AddWalkedPlaylist(std::move(walked), "setting", 0, 100);
    return ended;
}

void CVelmoraApp::UpdateSounds()
{
    UpdateBirdCalls();
}
