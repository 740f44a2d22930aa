#include "Utils/SafeFileName.h"

#include "Utils/PathSlash.h"

#include <cctype>
#include <cstring>

bool IsDeviceFileName(const std::string& name)
{
    // Windows opens these devices whatever the extension, and after dropping blanks and dots at the end of the
    // stem: "NUL.ogg", "nul .ogg" and "NUL. .ogg" are the null device.
    std::string stem = name.substr(0, name.find('.'));
    while (!stem.empty() && (stem.back() == ' ' || stem.back() == '.')) stem.pop_back();
    for (char& c : stem) c = char(std::toupper(static_cast<unsigned char>(c)));
    static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    for (const char* device : kDevices)
        if (stem == device) return true;
    if (stem.size() < 4 || (stem.compare(0, 3, "COM") != 0 && stem.compare(0, 3, "LPT") != 0)) return false;
    const std::string number = stem.substr(3);
    // COM1 to COM9, and the superscript digits one to three that Windows takes as ports too (in the ANSI code page
    // and in UTF-8).
    if (number.size() == 1 && number[0] >= '1' && number[0] <= '9') return true;
    static const char* const kSuperscripts[] = {"\xB9", "\xB2", "\xB3", "\xC2\xB9", "\xC2\xB2", "\xC2\xB3"};
    for (const char* digit : kSuperscripts)
        if (number == digit) return true;
    return false;
}

std::string SafeFileNamePart(const std::string& name)
{
    std::string safe;
    for (size_t i = 0; i < name.size() && safe.size() < kMaxSafeFileNameLength; ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c == '.' && i + 1 < name.size() && name[i + 1] == '.') {
            safe += "__";
            ++i;
        } else if (c < 0x20 || std::strchr("\\/:*?\"<>|", c)) {
            safe += '_';
        } else {
            safe += char(c);
        }
    }
    if (safe.size() > kMaxSafeFileNameLength) safe.resize(kMaxSafeFileNameLength);
    if (safe.empty()) return "_";
    if (IsDeviceFileName(safe)) safe.insert(0, 1, '_');
    return safe;
}

bool IsFullPath(const std::string& name)
{
    return (name.size() >= 2 && name[1] == ':') || (!name.empty() && IsPathSlash(name[0]));
}

std::string PathRoot(const std::string& path)
{
    if (path.size() >= 2 && path[1] == ':') return path.substr(0, 2);
    if (path.size() < 3 || !IsPathSlash(path[0]) || !IsPathSlash(path[1]) || IsPathSlash(path[2])) return std::string();
    // "\\server\share": the share's name ends at the next slash.
    const size_t server = path.find_first_of("\\/", 2);
    if (server == std::string::npos || server + 1 >= path.size() || IsPathSlash(path[server + 1])) return std::string();
    return path.substr(0, path.find_first_of("\\/", server + 1));
}
