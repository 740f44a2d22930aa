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
    if (path.size() >= 2 && IsSlash(path[0]) && IsSlash(path[1])) {
        // "\\?\" and "\\.\" lead a local path or a device; "\\?\UNC\" a share.
        if (path.size() >= 4 && (path[2] == '?' || path[2] == '.') && IsSlash(path[3])) {
            if (path[2] == '.') return false;
            if (StartsWithNoCase(path, 4, "UNC") && path.size() > 7 && IsSlash(path[7])) return true;
            return IsNetworkPath(path.substr(4));
        }
        return true;
    }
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
