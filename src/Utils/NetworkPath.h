// Paths on network shares: a share that does not answer blocks every look at its files for tens of seconds, so such
// paths are looked at only when needed, and never on a thread that draws or serves a window.
#pragma once

#include <windows.h>

#include <map>
#include <string>

// The drive-type query (GetDriveTypeA's shape); tests give a mapped drive without one.
using DriveTypeQuery = UINT(WINAPI*)(LPCSTR root);

// What a look at one name on a path's way found: a link, something else, or nothing that can be looked at.
enum class LinkAnswer { None, Link, Missing };
// Where a link leads, in the system's spelling ("\??\UNC\server\share", "\Device\Mup\...", "..\music"): a symbolic
// link or junction, or a drive letter ("N:") to what it is mapped or substituted to. Missing when the name answers any
// error (not there, a loop of links, a folder that refuses a look, a drive not ready, a name too long, a link that
// cannot be read): only a name that is there can be a link, so nothing below it is asked. None for anything else. It
// reads the link itself, never what it leads to. Tests give links that Wine cannot make.
using LinkTargetQuery = LinkAnswer (*)(const std::wstring& path, std::wstring& target);
LinkAnswer ReadLinkTarget(const std::wstring& path, std::wstring& target);
// A name's attributes as GetFileAttributesW gives them, with its error when they are INVALID_FILE_ATTRIBUTES.
using NameAttributesQuery = DWORD (*)(const std::wstring& path, DWORD* error);
// ReadLinkTarget with the look at the name's attributes given: tests give the errors Wine cannot make.
LinkAnswer ReadLinkTargetAsking(NameAttributesQuery query, const std::wstring& path, std::wstring& target);

// Tells network paths apart: UNC paths ("\\server\share\...", "\\?\UNC\...", and any "\\?\GLOBALROOT\...") and
// local paths that lead to a share: on a mapped network drive, or through a link on the way. A relative path is
// judged by the current folder; device paths ("\\.\PIPE\...") are none. Each drive and each folder is asked once per
// object (the system takes milliseconds a question, too long for a list of thousands), the walk down a path stops at
// the first name that answers an error, and a walk in a job its caller gave up (JobAbandonment.h) ends before its next
// question. A path longer than kMaxPathChars is judged by its spelling alone.
class CNetworkPaths {
public:
    // Null asks the system (or what SetSystemQueries put in its place).
    explicit CNetworkPaths(DriveTypeQuery query = nullptr, LinkTargetQuery links = nullptr);
    bool IsNetworkPath(const std::string& path);
    // Replaces the system's answers for the objects made afterwards, as CPathList::SetProbe replaces its look: a
    // mapped drive or a link to a share, which Wine cannot make. Nulls restore them.
    static void SetSystemQueries(DriveTypeQuery query, LinkTargetQuery links);

private:
    enum class Spelling { Share, Local, Device };
    Spelling Judge(const std::wstring& path, size_t* rootLength);
    bool IsRemoteDrive(char letter);
    // The path with its first link replaced by where it leads; false when no link is on the way.
    bool FollowFirstLink(const std::wstring& path, size_t rootLength, std::wstring& next);

    DriveTypeQuery m_Query;
    LinkTargetQuery m_Links;
    // Per drive letter, and the current folder's last: 0 not asked yet, 1 local, 2 remote.
    unsigned char m_Known[27] = {};
    // What each folder or file asked holds, keyed by its folder's entry and its own name in capitals: a tree, so that
    // a deep path keeps each name once, never every prefix whole. Entry 0 is above the roots.
    struct Known {
        size_t id;
        LinkAnswer answer;
        std::wstring target;
    };
    std::map<std::pair<size_t, std::wstring>, Known> m_Names;
};
