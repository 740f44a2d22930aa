// The client's identity in the registry and the machine's facts the hits carry.
#include "D3DApplication/Statistics/GoogleAnalytics.h"

#include "Utils/FormatString.h"
#include "Utils/ProductIdentity.h"
#include "Utils/SettingsContract.h"
#include "Utils/SystemUtils.h"

#include <objbase.h>

// Only the success of the read decides, not the text: a value of "0" counts as disabled just like
// "1".
bool IsAnalyticsDisabled()
{
    std::string text;
    return SUCCEEDED(
            ReadRegistryString(HKEY_LOCAL_MACHINE, kMakerKey, MakerSetting::DisableAnalytics.name, text, true));
}

std::string NewGuidString()
{
    GUID guid = {};
    if (FAILED(CoCreateGuid(&guid))) return std::string();
    // The first two bytes of Data4 form the fourth group and the other six the fifth, giving 36
    // uppercase characters without braces.
    return FormatString("%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", static_cast<unsigned>(guid.Data1),
            guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4],
            guid.Data4[5], guid.Data4[6], guid.Data4[7]);
}

// A stored identifier wins over a new one. A new one is returned only once it has been written, so
// a failed write gives an empty string rather than an identifier that would differ at the next
// call.
std::string GetClientGuid()
{
    std::string guid;
    if (SUCCEEDED(ReadRegistryString(HKEY_LOCAL_MACHINE, kMakerKey, MakerSetting::ClientGuid.name, guid, true)))
        return guid;
    guid = NewGuidString();
    if (guid.empty()
            || FAILED(WriteRegistryString(HKEY_LOCAL_MACHINE, kMakerKey, MakerSetting::ClientGuid.name, guid, true)))
        return std::string();
    return guid;
}

std::string GetOsVersion()
{
    const char key[] = "Software\\Microsoft\\Windows NT\\CurrentVersion";
    DWORD major = 0, minor = 0;
    // Both numbers must be readable, 10 and 0 giving "10.0"; otherwise the older text value
    // serves. The numbers come first because that text stays at "6.3" from Windows 10 on.
    if (SUCCEEDED(ReadRegistryDword(HKEY_LOCAL_MACHINE, key, "CurrentMajorVersionNumber", major, true))
            && SUCCEEDED(ReadRegistryDword(HKEY_LOCAL_MACHINE, key, "CurrentMinorVersionNumber", minor, true)))
        return FormatString("%u.%u", static_cast<unsigned>(major), static_cast<unsigned>(minor));
    std::string version;
    if (SUCCEEDED(ReadRegistryString(HKEY_LOCAL_MACHINE, key, "CurrentVersion", version, true))) return version;
    return "Unknown";
}
