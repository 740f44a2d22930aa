// The open-file dialog's selection buffer as the playlist dialog reads it: the
// first two bytes are the dialog's offset of the first file name (low byte
// first), the rest the buffer, which ends where the input ends. The chosen
// paths are then added, playlists expanded.

#include "FuzzTarget.h"

#include "PlaylistDlg.h"
#include "PlaylistFiles.h"

#include <vector>

namespace TargetOpenFileSelection {

void Run(const std::string& input)
{
    if (input.size() < 2) return;
    const size_t offset = static_cast<unsigned char>(input[0]) | static_cast<unsigned char>(input[1]) << 8;
    // A block of the buffer's own size, so a read past its end meets the guard page.
    const std::vector<char> buffer(input.begin() + 2, input.end());
    CPlaylistDlg dialog("Velmora 3D");
    for (const std::string& path : SplitOpenFileSelection(buffer.data(), buffer.size(), offset)) dialog.AddFile(path);
}

const Fuzz::Registration Registered({"open-file-selection", Fuzz::Format::Binary, {}, Run,
        {std::string(1, '\0'), std::string(2, '\0'), "\\", ".m3u", ".M3U", "C:\\Music"}, 4 * 1024});

} // namespace TargetOpenFileSelection
