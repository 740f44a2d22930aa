// The playlist's walk down each entry's folders in search of a link to a share, on stand-in answers the input names
// itself: a name holding "gone" is not there, one starting "lnk" is a link to the rest of its name ("~" for "\"),
// drive N: is a network drive. A walk asks about no more names than its path holds, once per link followed, and a
// path longer than any Windows opens is not walked.

#include "FuzzTarget.h"

#include "Utils/NetworkPath.h"
#include "Utils/PathListLimits.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>

namespace TargetPlaylistWalk {

size_t g_Questions = 0;

UINT WINAPI DriveType(LPCSTR root)
{
    return root && (root[0] == 'N' || root[0] == 'n') ? DRIVE_REMOTE : DRIVE_FIXED;
}

LinkAnswer LinkTarget(const std::wstring& path, std::wstring& target)
{
    ++g_Questions;
    const size_t slash = path.find_last_of(L"\\/");
    std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    std::transform(name.begin(), name.end(), name.begin(), [](wchar_t c) { return c >= L'A' && c <= L'Z' ? c + 32 : c; });
    if (name.find(L"gone") != std::wstring::npos) return LinkAnswer::Missing;
    if (name.compare(0, 3, L"lnk") != 0) return LinkAnswer::None;
    target = name.substr(3);
    std::replace(target.begin(), target.end(), L'~', L'\\');
    return LinkAnswer::Link;
}

void Run(const std::string& input)
{
    CNetworkPaths network(&DriveType, &LinkTarget);
    size_t start = 0;
    while (start <= input.size()) {
        size_t end = input.find('\n', start);
        if (end == std::string::npos) end = input.size();
        const std::string line = input.substr(start, end - start);
        start = end + 1;
        g_Questions = 0;
        network.IsNetworkPath(line);
        if (line.size() > kMaxPathChars && g_Questions) std::abort();
        // Each of at most 64 walks (63 links) asks at most once a name; a link's target is no longer than the path.
        const size_t names = size_t(std::count(line.begin(), line.end(), '\\'))
                + size_t(std::count(line.begin(), line.end(), '/')) + size_t(std::count(line.begin(), line.end(), '~')) + 2;
        if (g_Questions > 64 * (names + 64)) std::abort();
    }
}

const Fuzz::Registration Registered({"playlist-walk", Fuzz::Format::Text, {}, Run,
        {"\n", "C:\\", "N:\\", "\\\\?\\", "\\\\.\\", "GLOBALROOT\\", "UNC\\", "gone", "lnk", "lnkC:~", "lnk\\??~UNC~",
                "lnk..~", "\\", "/", "..", "."},
        4 * 1024});

} // namespace TargetPlaylistWalk
