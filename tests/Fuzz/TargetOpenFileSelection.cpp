// The wide open-file dialog's selection buffer as the playlist dialog reads it: the first two bytes are the dialog's
// offset of the first file name in characters (low byte first), the rest the buffer's UTF-16 characters (low byte
// first; an odd last byte is left out), which end where the input ends. The chosen paths are then added, playlists
// expanded.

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
    std::vector<wchar_t> buffer((input.size() - 2) / 2);
    for (size_t i = 0; i < buffer.size(); ++i)
        buffer[i] = wchar_t(
                static_cast<unsigned char>(input[2 + 2 * i]) | static_cast<unsigned char>(input[3 + 2 * i]) << 8);
    CPlaylistDlg dialog("Velmora 3D");
    for (const std::string& path : SplitOpenFileSelection(buffer.data(), buffer.size(), offset)) dialog.AddFile(path);
}

// The text's UTF-16 bytes, low byte first.
std::string Utf16(const char* text)
{
    std::string bytes;
    for (; *text; ++text) bytes += std::string(1, *text) + '\0';
    return bytes;
}

const Fuzz::Registration Registered({"open-file-selection", Fuzz::Format::Binary, {}, Run,
        {std::string(2, '\0'), std::string(4, '\0'), Utf16("\\"), Utf16(".m3u"), Utf16(".M3U"), Utf16("C:\\Music"),
                std::string("\x00\xD8", 2)},
        4 * 1024});

} // namespace TargetOpenFileSelection
