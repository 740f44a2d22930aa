// An unfinished log's note in the user's registry.
#include "Utils/LogUnfinishedMark.h"

#include "Utils/ProductIdentity.h"

#include <windows.h>

const char kUnfinishedLogsKey[] = VELMORA_UNFINISHED_LOGS_KEY;

namespace {

unsigned long long ReadMark(HKEY hKey, const std::string& path)
{
    unsigned long long lost = 0;
    DWORD type = 0, size = sizeof(lost);
    if (RegQueryValueExA(hKey, path.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&lost), &size) != ERROR_SUCCESS
            || type != REG_QWORD || size != sizeof(lost))
        return 0;
    return lost;
}

} // namespace

void MarkLogUnfinished(const std::string& path, unsigned long long lost)
{
    HKEY hKey = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kUnfinishedLogsKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &hKey,
                nullptr)
            != ERROR_SUCCESS)
        return;
    lost += ReadMark(hKey, path);
    RegSetValueExA(hKey, path.c_str(), 0, REG_QWORD, reinterpret_cast<const BYTE*>(&lost), sizeof(lost));
    RegCloseKey(hKey);
}

unsigned long long TakeLogUnfinishedMark(const std::string& path)
{
    HKEY hKey = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kUnfinishedLogsKey, 0, KEY_READ | KEY_WRITE, &hKey) != ERROR_SUCCESS)
        return 0;
    const unsigned long long lost = ReadMark(hKey, path);
    if (lost) RegDeleteValueA(hKey, path.c_str());
    RegCloseKey(hKey);
    return lost;
}
