#include "Utils/SafeFileName.h"

#include <cctype>
#include <cstring>

bool IsDeviceFileName(const std::string& name)
{
    // Windows opens these devices whatever the extension: "NUL.ogg" is the null device.
    std::string stem = name.substr(0, name.find('.'));
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    for (char& c : stem) c = char(std::toupper(static_cast<unsigned char>(c)));
    static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    for (const char* device : kDevices)
        if (stem == device) return true;
    return stem.size() == 4 && (stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0) && stem[3] >= '1'
            && stem[3] <= '9';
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
