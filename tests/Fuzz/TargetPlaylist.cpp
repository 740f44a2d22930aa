// The music playlist: the stored "PlayList" text read against a folder of
// tracks, and the same text as an ".m3u" file the playlist dialog expands.

#include "FuzzTarget.h"

#include "PlaylistDlg.h"

namespace TargetPlaylist {

// A few files the input's lines can name, relative or in full.
std::string TrackFolder()
{
    static const std::string folder = [] {
        Fuzz::WriteInputFile("OggS", "evening.ogg");
        Fuzz::WriteInputFile("RIFF", "rain.wav");
        Fuzz::WriteInputFile("rain.wav\n", "nested.m3u");
        const std::string path = Fuzz::WriteInputFile(std::string(), "list.m3u");
        return path.substr(0, path.rfind('\\') + 1);
    }();
    return folder;
}

void Run(const std::string& input)
{
    const std::string folder = TrackFolder();
    CPathList stored;
    stored.Parse(input, folder);
    std::string text;
    stored.ToText(text);

    CPlaylistDlg dialog("Velmora 3D");
    dialog.AddFile(Fuzz::WriteInputFile(input, "list.m3u"));
    if (dialog.Paths().GetCount()) dialog.AddFile(dialog.Paths().GetAt(0));
}

// Every line costs file-system checks, so inputs stay short (see path-list).
const Fuzz::Registration Registered({"playlist", Fuzz::Format::Text, {}, Run,
        {"\n", "#", "#EXTM3U\n", "#EXTINF:123,Artist - Title\n", "evening.ogg", "rain.wav", "nested.m3u", "list.m3u",
                "..\\", "\\\\?\\", "C:\\", "\r\n", "/"},
        4 * 1024});

} // namespace TargetPlaylist
