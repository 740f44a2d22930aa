/*
 * Stores a display's memory size as one registry string: an identity text, a newline and the byte
 * count. Writing and reading build the identity with the same function, so a new card, driver or
 * text format makes an old note fail the comparison, and the read gives 0 until a new size is
 * noted.
 */
#include "Utils/NotedVideoMemory.h"

#include "Utils/AnsiText.h"
#include "Utils/FormatString.h"
#include "Utils/ProductIdentity.h"
#include "Utils/SystemUtils.h"
#include "Utils/WideText.h"

#include <cstdlib>
#include <cstring>

namespace {

// No adapter has more; a larger number is a damaged note.
const UINT64 kMostVideoMemory = UINT64(1) << 40;

// The length is bounded by the array, so a name that fills it without a terminator is not read
// past its end.
std::string DisplayName(const D3DADAPTER_IDENTIFIER9& adapter)
{
    return std::string(adapter.DeviceName, strnlen(adapter.DeviceName, sizeof(adapter.DeviceName)));
}

} // namespace

// The stored note must match this text byte for byte, so changing the format voids every earlier
// note. Each half of the driver version holds two 16-bit parts: a HighPart of 0x0006000E prints as
// "6.14".
std::string NotedAdapterIdentity(const D3DADAPTER_IDENTIFIER9& adapter)
{
    const GUID& id = adapter.DeviceIdentifier;
    const LARGE_INTEGER& version = adapter.DriverVersion;
    return FormatString("%04x:%04x:%08x:%02x %u.%u.%u.%u {%08lx-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x} ",
                   unsigned(adapter.VendorId), unsigned(adapter.DeviceId), unsigned(adapter.SubSysId),
                   unsigned(adapter.Revision), unsigned(HIWORD(version.HighPart)), unsigned(LOWORD(version.HighPart)),
                   unsigned(HIWORD(version.LowPart)), unsigned(LOWORD(version.LowPart)),
                   static_cast<unsigned long>(id.Data1), id.Data2, id.Data3, id.Data4[0], id.Data4[1], id.Data4[2],
                   id.Data4[3], id.Data4[4], id.Data4[5], id.Data4[6], id.Data4[7])
            // The driver's description is in the system's code page; the registry's text is kept in UTF-8.
            + Utf8FromWide(WideFromAnsi(
                    std::string(adapter.Description, strnlen(adapter.Description, sizeof(adapter.Description)))));
}

UINT64 ReadNotedVideoMemory(const D3DADAPTER_IDENTIFIER9& adapter)
{
    std::string note;
    if (FAILED(ReadRegistryString(HKEY_CURRENT_USER, kDisplayFactsKey, DisplayName(adapter).c_str(), note, false)))
        return 0;
    // "<identity>\n<bytes>": the identity as this start names it, then the size in decimal digits only.
    const std::string identity = NotedAdapterIdentity(adapter);
    // The size test comes first: it keeps the index of the newline in range and leaves at least
    // one digit after it.
    if (note.size() <= identity.size() + 1 || note.compare(0, identity.size(), identity) != 0
            || note[identity.size()] != '\n')
        return 0;
    const std::string digits = note.substr(identity.size() + 1);
    // The limit, 1099511627776, has 13 digits, so no accepted text can overflow strtoull, which
    // would also take a sign or leading blanks.
    if (digits.size() > 13 || digits.find_first_not_of("0123456789") != std::string::npos) return 0;
    const UINT64 bytes = std::strtoull(digits.c_str(), nullptr, 10);
    return bytes <= kMostVideoMemory ? bytes : 0;
}

void NoteVideoMemory(const D3DADAPTER_IDENTIFIER9& adapter, UINT64 bytes)
{
    // The same limit as the read's, so no size written here is refused later.
    if (bytes == 0 || bytes > kMostVideoMemory) return;
    WriteRegistryString(HKEY_CURRENT_USER, kDisplayFactsKey, DisplayName(adapter).c_str(),
            NotedAdapterIdentity(adapter) + "\n" + std::to_string(bytes), false);
}
