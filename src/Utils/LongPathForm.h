// A path's long form ("\\?\C:\Folder", "\\?\UNC\server\share"), which the system's calls take past MAX_PATH and which
// some of them answer in, and its plain form ("C:\Folder", "\\server\share"), which people and the other calls read.
#pragma once

#include <string>

// The plain form of a path: without its "\\?\" prefix, a share's "\\?\UNC\" made "\\" again; any other path as it is.
std::wstring PlainPathForm(const std::wstring& path);
// The long form of a full path ("C:\..." or "\\server\share\..."); one in that form already stays as it is.
std::wstring LongPathForm(const std::wstring& path);
