#include "Utils/NetworkPath.h"

#include <cctype>

namespace {

bool IsSlash(char c)
{
    return c == '\\' || c == '/';
}

bool StartsWithNoCase(const std::string& text, size_t at, const char* prefix)
{
    for (size_t i = 0; prefix[i]; ++i)
        if (at + i >= text.size() || std::toupper(static_cast<unsigned char>(text[at + i])) != prefix[i]) return false;
    return true;
}

} // namespace

bool CNetworkPaths::IsNetworkPath(const std::string& path)
{
    // Any number of "\\?\" and "\\.\" prefixes, passed over in place: each leads a local path, a device or a share.
    size_t at = 0;
    bool prefixed = false;
    while (path.size() >= at + 4 && IsSlash(path[at]) && IsSlash(path[at + 1])
            && (path[at + 2] == '?' || path[at + 2] == '.') && IsSlash(path[at + 3])) {
        at += 4;
        prefixed = true;
    }
    if (prefixed) {
        if (StartsWithNoCase(path, at, "UNC") && path.size() > at + 3 && IsSlash(path[at + 3])) return true;
        // The redirectors' own device names reach a share too.
        if (StartsWithNoCase(path, at, "GLOBALROOT\\DEVICE\\MUP\\")
                || StartsWithNoCase(path, at, "GLOBALROOT\\DEVICE\\LANMANREDIRECTOR\\")
                || StartsWithNoCase(path, at, "GLOBALROOT\\DEVICE\\WEBDAVREDIRECTOR\\"))
            return true;
        if (path.size() >= at + 2 && path[at + 1] == ':' && std::isalpha(static_cast<unsigned char>(path[at])))
            return IsRemoteDrive(static_cast<char>(std::toupper(static_cast<unsigned char>(path[at]))));
        // A device ("\\.\PIPE\...", "\\?\Volume{...}\..."), or a share spelt after the prefix.
        return path.size() >= at + 2 && IsSlash(path[at]) && IsSlash(path[at + 1]);
    }
    if (path.size() >= 2 && IsSlash(path[0]) && IsSlash(path[1])) return true;
    if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0])))
        return IsRemoteDrive(static_cast<char>(std::toupper(static_cast<unsigned char>(path[0]))));
    // Relative to the current folder, or to the root of its drive.
    return IsRemoteDrive('\0');
}

bool CNetworkPaths::IsRemoteDrive(char letter)
{
    unsigned char& known = m_Known[letter ? letter - 'A' : 26];
    if (!known) {
        const char root[4] = {letter, ':', '\\', '\0'};
        known = m_Query(letter ? root : nullptr) == DRIVE_REMOTE ? 2 : 1;
    }
    return known == 2;
}
