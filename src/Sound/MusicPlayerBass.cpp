// The music player's BASS: the optional library bound from a folder and started with its plug-ins, and given back
// at the end unless a track's opening may still be inside it.
#include "Sound/MusicPlayer.h"

#include "Sound/TrackOpening.h"
#include "Utils/Log.h"
#include "Utils/ProgramFolder.h"
#include "Utils/WideText.h"

#include <string>

namespace {
const char* const kPlugins[] = {"basswma.dll", "bassmidi.dll", "bassflac.dll", "bass_aac.dll"};
} // namespace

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

void CMusicPlayer::UnbindBass()
{
    if (!m_bBassInUse) return;
    // An opening that still runs may be inside the library: it stays loaded for the rest of the process.
    if (CTrackOpening::Running() > 0) {
        LogPrintf(&MainLog, "Bass library left loaded: a track's open had not ended\n");
        return;
    }
    m_Bass.Free();
    m_Bass.Unload();
}
