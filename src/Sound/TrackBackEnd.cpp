// The music track's back ends tried in order, BASS first.
#include "Sound/TrackBackEnd.h"

#include "Sound/BassLibrary.h"
#include "Sound/DirectShowObject.h"
#include "Sound/MusicTrack.h"
#include "Sound/OggStream.h"
#include "Sound/SoundObject.h"
#include "Sound/SoundResource.h"
#include "Utils/Log.h"
#include "Utils/WideText.h"

#include <memory>
#include <string>

namespace {

// False with failed set when the program's resource is there but unusable: no other back end would do better.
bool AttachBassStream(CMusicTrack& track, const BassLibrary& bass, bool* pFailed)
{
    const char* name = track.GetName().c_str();
    HRSRC hResource = nullptr;
    if (FindSoundResource(track.GetResourceId(), name, &hResource)) {
        SoundResourceBytes bytes;
        if (!LockSoundResource(hResource, &bytes)) {
            // The line keeps the wording log readers search for, from when the player's AddTrack locked it.
            LogPrintf(&MainLog, "  CMusicPlayer::AddTrack::LockResource error: returned NULL\n");
            *pFailed = true;
            return false;
        }
        // BASS plays a memory stream from these bytes without a copy; a locked resource stays
        // mapped while its module is loaded, so they outlast the local struct.
        const DWORD handle = bass.StreamCreateFile(TRUE, bytes.pData, 0, bytes.nSize, 0);
        if (handle) {
            track.SetBassStream(&bass, handle);
            return true;
        }
    }
    // Reached when no resource matches, and also when BASS refused the resource's bytes: the name
    // is then tried as a file path, which kUnicode marks as UTF-16.
    const std::wstring path = WideFromUtf8(name);
    const DWORD handle = bass.StreamCreateFile(FALSE, path.c_str(), 0, 0, BassLibrary::kUnicode);
    if (handle) {
        track.SetBassStream(&bass, handle);
        return true;
    }
    LogPrintf(&MainLog, "BASS_StreamCreateFile FAILED with error: %d!\n", bass.LastError());
    return false;
}

} // namespace

bool AttachTrackBackEnd(CMusicTrack& track, const BassLibrary* bass)
{
    // A track that already has a back end keeps it, so a repeated call opens nothing.
    if (track.HasBackEnd()) return true;
    const char* name = track.GetName().c_str();
    const unsigned resourceId = track.GetResourceId();
    const int kind = track.GetKind();
    // A plain BASS refusal falls through to the back end of the track's kind; only an unusable
    // resource ends the attempt here.
    if (bass) {
        bool failed = false;
        if (AttachBassStream(track, *bass, &failed)) return true;
        if (failed) return false;
    }
    if (kind == CMusicTrack::kDirectShowTrack) {
        // The unique_ptr owns the player until both steps succeed, so an early return destroys the
        // half-made one; release() then hands it to the track. The two branches below follow the
        // same pattern.
        std::unique_ptr<DirectShowObject> player(new DirectShowObject);
        if (!player->Init() || !player->Open(name)) return false;
        track.SetDirectShowObject(player.release());
    } else if (kind == CMusicTrack::kOggTrack) {
        std::unique_ptr<COggStream> stream(new COggStream);
        if (!stream->Init() || !stream->Open(resourceId, name)) return false;
        track.SetOggStream(stream.release());
    } else {
        // Every kind other than DirectShow and Ogg ends here, and the kind itself is passed on to
        // Create.
        std::unique_ptr<SoundObject> sound(new SoundObject);
        if (FAILED(sound->Create(resourceId, name, kind, false, false))) return false;
        track.SetSoundObject(sound.release());
    }
    return true;
}
