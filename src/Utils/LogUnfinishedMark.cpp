// An unfinished log's note in the user's registry.
#include "Utils/LogUnfinishedMark.h"

#include "Utils/WideText.h"
#include "Utils/FormatString.h"
#include "Utils/ProductIdentity.h"

#include <windows.h>

#include <algorithm>

const char kUnfinishedLogsKey[] = VELMORA_UNFINISHED_LOGS_KEY;

namespace {

unsigned long long ReadMark(HKEY hKey, const std::wstring& path)
{
    unsigned long long lost = 0;
    DWORD type = 0, size = sizeof(lost);
    // A missing value, another type or another size counts as no note, so whatever lost holds by
    // then is not used.
    if (RegQueryValueExW(hKey, path.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&lost), &size) != ERROR_SUCCESS
            || type != REG_QWORD || size != sizeof(lost))
        return 0;
    // Cut on reading too, because the stored value can be changed from outside; MarkLogUnfinished
    // relies on this for its sum.
    return std::min(lost, kLogLossCountLimit);
}

// Opens the key without creating it, so reading or removing a note leaves no empty key behind. The
// caller closes a non-null handle.
HKEY OpenNotes(REGSAM access)
{
    HKEY hKey = nullptr;
    return RegOpenKeyExW(HKEY_CURRENT_USER, WideFromUtf8(kUnfinishedLogsKey).c_str(), 0, access, &hKey)
                    == ERROR_SUCCESS
            ? hKey
            : nullptr;
}

} // namespace

void MarkLogUnfinished(const std::string& path, unsigned long long lost)
{
    HKEY hKey = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, WideFromUtf8(kUnfinishedLogsKey).c_str(), 0, nullptr, 0,
                KEY_READ | KEY_WRITE, nullptr, &hKey, nullptr)
            != ERROR_SUCCESS)
        return;
    const std::wstring name = WideFromUtf8(path);
    // The new loss is added to the earlier one: 5 noted and 3 lost store 8, while 999999999 noted
    // and 5 lost store the limit, 1000000000.
    const unsigned long long before = ReadMark(hKey, name);
    // Both at most the limit once `lost` is: no sum wraps.
    lost = std::min(before + std::min(lost, kLogLossCountLimit), kLogLossCountLimit);
    // The path can be the value's name as it stands, since value names, unlike key names, may hold
    // backslashes.
    RegSetValueExW(hKey, name.c_str(), 0, REG_QWORD, reinterpret_cast<const BYTE*>(&lost), sizeof(lost));
    RegCloseKey(hKey);
}

unsigned long long ReadLogUnfinishedMark(const std::string& path)
{
    const HKEY hKey = OpenNotes(KEY_READ);
    if (!hKey) return 0;
    const unsigned long long lost = ReadMark(hKey, WideFromUtf8(path));
    RegCloseKey(hKey);
    return lost;
}

void RemoveLogUnfinishedMark(const std::string& path)
{
    const HKEY hKey = OpenNotes(KEY_WRITE);
    if (!hKey) return;
    RegDeleteValueW(hKey, WideFromUtf8(path).c_str());
    RegCloseKey(hKey);
}

std::string LogLossCountText(unsigned long long lost)
{
    // Sums are cut at the limit, so a count that reaches it is only a lower bound.
    return lost >= kLogLossCountLimit ? FormatString("at least %llu", kLogLossCountLimit) : std::to_string(lost);
}
