// Reading where a link leads without going there: the reparse data of a symbolic link or junction, and the device a
// drive letter stands for.
#include "Utils/NetworkPath.h"

#include <winioctl.h>

#include <cstring>
#include <vector>

namespace {

// The reparse data's layout (REPARSE_DATA_BUFFER), which the user-mode headers leave out.
const size_t kTagAt = 0;
const size_t kNamesAt = 8;          // substitute name offset and length, print name offset and length (16-bit each)
const size_t kSymlinkPathAt = 20;   // after the names and the 32-bit flags
const size_t kMountPointPathAt = 16; // after the names
const DWORD kTagMountPoint = 0xA0000003;
const DWORD kTagSymlink = 0xA000000C;

unsigned Read16(const std::vector<BYTE>& data, size_t at)
{
    return unsigned(data[at] | data[at + 1] << 8);
}

DWORD SystemAttributes(const std::wstring& path, DWORD* error)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    *error = attributes == INVALID_FILE_ATTRIBUTES ? GetLastError() : ERROR_SUCCESS;
    return attributes;
}

} // namespace

LinkAnswer ReadLinkTarget(const std::wstring& path, std::wstring& target)
{
    return ReadLinkTargetAsking(&SystemAttributes, path, target);
}

LinkAnswer ReadLinkTargetAsking(NameAttributesQuery query, const std::wstring& path, std::wstring& target)
{
    if (path.size() == 2 && path[1] == L':') {
        wchar_t device[1024] = {};
        if (!QueryDosDeviceW(path.c_str(), device, DWORD(sizeof(device) / sizeof(device[0]) - 1)))
            return LinkAnswer::None;
        target = device;
        return target.empty() ? LinkAnswer::None : LinkAnswer::Link;
    }
    // Any error ends the way, not only "not there": a loop of links (ERROR_CANT_RESOLVE_FILENAME), a folder that
    // refuses a look, a drive not ready, a name too long. Only a name that is there can be a link, and every name
    // below one that answers so answers the same, each after as long as the system takes.
    DWORD error = ERROR_SUCCESS;
    const DWORD attributes = query(path, &error);
    if (attributes == INVALID_FILE_ATTRIBUTES) return LinkAnswer::Missing;
    if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return LinkAnswer::None;
    // The link itself is opened, never what it leads to.
    HANDLE link = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
            OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    // A link that cannot be read leads where nobody can tell: nothing below it is looked at either.
    if (link == INVALID_HANDLE_VALUE) return LinkAnswer::Missing;
    std::vector<BYTE> data(MAXIMUM_REPARSE_DATA_BUFFER_SIZE);
    DWORD size = 0;
    const BOOL read = DeviceIoControl(
            link, FSCTL_GET_REPARSE_POINT, nullptr, 0, data.data(), DWORD(data.size()), &size, nullptr);
    CloseHandle(link);
    if (!read) return LinkAnswer::Missing;
    if (size < kSymlinkPathAt) return LinkAnswer::None;
    DWORD tag = 0;
    std::memcpy(&tag, &data[kTagAt], sizeof(tag));
    const size_t pathAt = tag == kTagSymlink ? kSymlinkPathAt : tag == kTagMountPoint ? kMountPointPathAt : 0;
    if (!pathAt) return LinkAnswer::None;
    const size_t nameAt = pathAt + Read16(data, kNamesAt);
    const size_t nameBytes = Read16(data, kNamesAt + 2);
    if (nameAt + nameBytes > size || nameBytes == 0) return LinkAnswer::None;
    target.assign(nameBytes / 2, L'\0');
    std::memcpy(&target[0], &data[nameAt], target.size() * 2);
    return LinkAnswer::Link;
}
