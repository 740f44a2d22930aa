#include "Utils/NetworkPath.h"

#include "Utils/JobAbandonment.h"
#include "Utils/PathListLimits.h"
#include "Utils/PathSlash.h"
#include "Utils/WideText.h"

#include <atomic>
#include <cwctype>

namespace {

std::atomic<DriveTypeQuery> g_DriveTypeQuery {nullptr};
std::atomic<LinkTargetQuery> g_LinkTargetQuery {nullptr};

// As many links as Windows follows in one path; a loop of links is judged local (it fails there, quickly).
const int kMaxLinks = 63;

bool StartsWithNoCase(const std::wstring& text, size_t at, const char* prefix)
{
    for (size_t i = 0; prefix[i]; ++i)
        if (at + i >= text.size() || std::towupper(text[at + i]) != wchar_t(prefix[i])) return false;
    return true;
}

bool IsDriveAt(const std::wstring& path, size_t at)
{
    return path.size() >= at + 2 && path[at + 1] == L':' && std::iswalpha(path[at]) && path[at] < 0x80;
}

// Past any number of "\\?\" and "\\.\" prefixes, passed over in place: each leads a local path, a device or a share.
size_t SkipPrefixes(const std::wstring& path, bool* prefixed)
{
    size_t at = 0;
    while (path.size() >= at + 4 && IsPathSlash(path[at]) && IsPathSlash(path[at + 1])
            && (path[at + 2] == L'?' || path[at + 2] == L'.') && IsPathSlash(path[at + 3]))
        at += 4;
    *prefixed = at > 0;
    return at;
}

// A share by its spelling alone, with no question to the system.
bool SpelledAsShare(const std::wstring& path)
{
    bool prefixed = false;
    const size_t at = SkipPrefixes(path, &prefixed);
    if (prefixed && StartsWithNoCase(path, at, "UNC") && path.size() > at + 3 && IsPathSlash(path[at + 3])) return true;
    // The redirectors' own device names reach a share too.
    if (prefixed
            && (StartsWithNoCase(path, at, "GLOBALROOT\\DEVICE\\MUP\\")
                    || StartsWithNoCase(path, at, "GLOBALROOT\\DEVICE\\LANMANREDIRECTOR\\")
                    || StartsWithNoCase(path, at, "GLOBALROOT\\DEVICE\\WEBDAVREDIRECTOR\\")))
        return true;
    // "\\server\share", also after a prefix.
    return path.size() >= at + 2 && IsPathSlash(path[at]) && IsPathSlash(path[at + 1]);
}

// "\\?\GLOBALROOT\..." names any object of the system's namespace: a redirector by a name not listed above, a link
// ("\??\UNC\..."), a device that reaches a share. Nothing tells which without asking the system, so it may be remote.
bool ThroughGlobalRoot(const std::wstring& path)
{
    bool prefixed = false;
    const size_t at = SkipPrefixes(path, &prefixed);
    return prefixed && StartsWithNoCase(path, at, "GLOBALROOT")
            && (path.size() == at + 10 || IsPathSlash(path[at + 10]));
}

// The path made full and its "." and ".." names taken out, as a string: nothing is asked of the file system.
std::wstring FullPath(const std::wstring& path)
{
    const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0) return std::wstring();
    std::wstring full(size, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), size, &full[0], nullptr);
    if (length == 0 || length >= size) return std::wstring();
    full.resize(length);
    return full;
}

// A link's target, in the system's spelling, as a path to judge: "\??\" is "\\?\", a device name is reached through
// "\\?\GLOBALROOT", a relative target starts at the link's folder.
std::wstring Win32Spelling(const std::wstring& target, const std::wstring& linkFolder)
{
    if (target.compare(0, 4, L"\\??\\") == 0) return L"\\\\?\\" + target.substr(4);
    if (target.size() >= 2 && IsPathSlash(target[0]) && IsPathSlash(target[1])) return target;
    if (!target.empty() && IsPathSlash(target[0])) return L"\\\\?\\GLOBALROOT" + target;
    if (IsDriveAt(target, 0)) return target;
    return FullPath(linkFolder + target);
}

} // namespace

CNetworkPaths::CNetworkPaths(DriveTypeQuery query, LinkTargetQuery links)
{
    const DriveTypeQuery systemQuery = g_DriveTypeQuery.load();
    const LinkTargetQuery systemLinks = g_LinkTargetQuery.load();
    m_Query = query ? query : systemQuery ? systemQuery : &GetDriveTypeA;
    m_Links = links ? links : systemLinks ? systemLinks : &ReadLinkTarget;
}

void CNetworkPaths::SetSystemQueries(DriveTypeQuery query, LinkTargetQuery links)
{
    g_DriveTypeQuery.store(query);
    g_LinkTargetQuery.store(links);
}

bool CNetworkPaths::IsNetworkPath(const std::string& path)
{
    // Judged and followed in a loop, never by recursion: a link may lead to a path with links of its own.
    // A path longer than any Windows opens names nothing: judged by its spelling alone, and never walked.
    std::wstring current = WideFromUtf8(path);
    if (current.size() > kMaxPathChars) return SpelledAsShare(current) || ThroughGlobalRoot(current);
    for (int links = 0;; ++links) {
        if (current.size() > kMaxPathChars) return false; // a link that leads longer opens nothing
        size_t rootLength = 0;
        const Spelling spelling = Judge(current, &rootLength);
        if (spelling != Spelling::Local) return spelling == Spelling::Share;
        std::wstring next;
        if (links == kMaxLinks || !FollowFirstLink(current, rootLength, next)) return false;
        current.swap(next);
    }
}

CNetworkPaths::Spelling CNetworkPaths::Judge(const std::wstring& path, size_t* rootLength)
{
    if (SpelledAsShare(path) || ThroughGlobalRoot(path)) return Spelling::Share;
    bool prefixed = false;
    const size_t at = SkipPrefixes(path, &prefixed);
    if (IsDriveAt(path, at)) {
        *rootLength = at + 2;
        return IsRemoteDrive(char(std::towupper(path[at]))) ? Spelling::Share : Spelling::Local;
    }
    // A device ("\\.\PIPE\...", "\\?\Volume{...}\...").
    if (prefixed) return Spelling::Device;
    // Relative to the current folder, or to the root of its drive.
    *rootLength = 0;
    return IsRemoteDrive('\0') ? Spelling::Share : Spelling::Local;
}

bool CNetworkPaths::IsRemoteDrive(char letter)
{
    unsigned char& known = m_Known[letter ? letter - 'A' : 26];
    if (!known) {
        const char root[4] = {letter, ':', '\\', '\0'};
        bool remote = m_Query(letter ? root : nullptr) == DRIVE_REMOTE;
        // A letter substituted to a share ("subst N: \\server\share") has a local drive type.
        std::wstring target;
        if (!remote && letter && m_Links(std::wstring {wchar_t(letter), L':'}, target) == LinkAnswer::Link)
            remote = SpelledAsShare(Win32Spelling(target, std::wstring()));
        known = remote ? 2 : 1;
    }
    return known == 2;
}

bool CNetworkPaths::FollowFirstLink(const std::wstring& path, size_t rootLength, std::wstring& next)
{
    // Made full as Windows makes it before it opens a path: "." and ".." names and doubled slashes go, so a path of
    // thousands of "." names is walked as the few names it reaches. A "\\?\" path is taken as written, as there.
    bool prefixed = false;
    SkipPrefixes(path, &prefixed);
    const std::wstring full = prefixed ? path : FullPath(path);
    if (!prefixed) {
        size_t at = 0;
        if (!IsDriveAt(full, at)) return false; // a relative path with no drive in front of it
        rootLength = at + 2;
    }
    // The drive is the walk's first entry: "C:\Music" and "D:\Music" are different folders.
    std::wstring name(full, rootLength - 2, 2);
    CharUpperBuffW(&name[0], DWORD(name.size()));
    size_t folder = m_Names.emplace(std::make_pair(size_t(0), name), Known {m_Names.size() + 1, LinkAnswer::None,
                                                                               std::wstring()})
                            .first->second.id;
    // Every folder on the way and the file itself, from the root down: the first link decides where the rest lies, and
    // a name that cannot be looked at ends the way (only a name that is there can be a link).
    size_t start = rootLength;
    std::wstring prefix;
    for (size_t end = rootLength + 1; end <= full.size(); ++end) {
        if (end < full.size() && !IsPathSlash(full[end])) continue;
        if (IsPathSlash(full[end - 1])) continue; // an empty name between two slashes
        size_t from = start;
        while (IsPathSlash(full[from])) ++from;
        name.assign(full, from, end - from);
        CharUpperBuffW(&name[0], DWORD(name.size()));
        start = end;
        auto known = m_Names.find(std::make_pair(folder, name));
        if (known == m_Names.end()) {
            // A walk its caller gave up ends before its next question: it would only ask on for nobody.
            if (IsThisThreadsJobAbandoned()) return false;
            prefix.assign(full, 0, end);
            Known answer {m_Names.size() + 1, LinkAnswer::None, std::wstring()};
            answer.answer = m_Links(prefix, answer.target);
            if (answer.answer != LinkAnswer::Link) answer.target.clear();
            known = m_Names.emplace(std::make_pair(folder, name), std::move(answer)).first;
        }
        if (known->second.answer == LinkAnswer::Missing) return false;
        if (known->second.answer == LinkAnswer::None) {
            folder = known->second.id;
            continue;
        }
        prefix.assign(full, 0, end);
        const size_t slash = prefix.find_last_of(L"\\/");
        next = Win32Spelling(known->second.target, prefix.substr(0, slash + 1)) + full.substr(end);
        return true;
    }
    return false;
}
