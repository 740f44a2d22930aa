// Path lists: a list file read beside its folder, then written out again; the same bytes as each kind of list file
// the playlist dialog reads, whose entries never hold a control character or a Unicode line end, nor name a folder
// (any line end, "file:" URLs, streams, lists inside the list, mark-less UTF-16).

#include "FuzzTarget.h"

#include "Utils/LineEnds.h"
#include "Utils/ListFileLine.h"
#include "Utils/ListFileText.h"
#include "Utils/Playlist.h"

#include <cstdlib>

namespace TargetPathList {

void Run(const std::string& input)
{
    CPathList list;
    list.Load(Fuzz::WriteInputFile(input, "list.txt").c_str());
    std::string text;
    list.ToText(text);
    if (list.GetCount()) list.Remove(0);

    // Taken as written (no look at the file system) as the playlist dialog takes them: the decoding and the ".pls"
    // reading alone.
    for (const char* name : {"list.pls", "list.m3u8"}) {
        CPlaylist kind;
        kind.LoadAsWritten(Fuzz::WriteInputFile(input, name).c_str());
        for (size_t i = 0; i < kind.GetCount(); ++i) {
            const std::string entry = kind.GetAt(i);
            if (NamesFolder(entry)) std::abort();
            for (size_t at = 0; at < entry.size(); ++at)
                if (static_cast<unsigned char>(entry[at]) < 0x20 || UnicodeLineEndLength(entry, at)) std::abort();
        }
    }
}

// Every line costs two file-system checks (a few hundred microseconds under
// Wine), so long lists are slow by nature, not by fault: inputs stay short.
const Fuzz::Registration Registered({"path-list", Fuzz::Format::Text, {}, Run,
        {"\n", "#", "\\", "..\\", "C:\\", "\r\n", "*", "?", "list.txt", "Z:\\tmp\\", "/", "\xFF\xFE", "\xFE\xFF",
                "\xEF\xBB\xBF", std::string(1, '\0'), "[playlist]\r\n", "File1=", "File02=", "NumberOfEntries=9\r\n", "\r",
                "\t", "  ", "file:///", "file://", "file:////", "localhost/", "http://", "mms://", "%", "%C3%A4", "%00",
                "File1234567890=", "nested.m3u", std::string("\0\x4E", 2), std::string("\x4E\0", 2), "C|", "file://C:/",
                "?x=1", "#t=10", ".", "..", "\xC2\x85", "\xE2\x80\xA8", "\xE2\x80\xA9", "\x85"},
        4 * 1024});

} // namespace TargetPathList
