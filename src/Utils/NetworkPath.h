// Paths on network shares: a share that does not answer blocks every look at its files for tens of seconds, so such
// paths are looked at only when needed, and never on a thread that draws or serves a window.
#pragma once

#include <windows.h>

#include <string>

// The drive-type query (GetDriveTypeA's shape); tests give a mapped drive without one.
using DriveTypeQuery = UINT(WINAPI*)(LPCSTR root);

// Tells network paths apart: UNC paths ("\\server\share\...", "\\?\UNC\...") and paths on mapped network drives. A
// relative path is judged by the current folder's drive; device paths ("\\.\...") are none. Each drive's type is
// asked once per object: the system takes milliseconds a question, too long for a list of thousands.
class CNetworkPaths {
public:
    explicit CNetworkPaths(DriveTypeQuery query = &GetDriveTypeA) : m_Query(query) { }
    bool IsNetworkPath(const std::string& path);

private:
    bool IsRemoteDrive(char letter);

    DriveTypeQuery m_Query;
    // Per drive letter, and the current folder's last: 0 not asked yet, 1 local, 2 remote.
    unsigned char m_Known[27] = {};
};
