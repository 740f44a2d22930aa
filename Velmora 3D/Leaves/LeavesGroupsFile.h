// Reading the leaves groups file under the start's deadline. The main storage says on the drawing thread which file
// serves the name (a disk file's path, or a copy of bytes it holds in memory); a worker reads and splits only that,
// since the storage is not for a second thread. Past the deadline the leaves go without the file's groups, as when it
// is missing.
#pragma once

#include "Utils/CappedFileRead.h"

#include <cstdint>
#include <string>
#include <vector>

// Reads a disk file whole when it holds at most maxBytes (ReadCappedFile); tests put one in that never returns.
using LeavesGroupsFileReader = CappedRead (*)(
        const std::wstring& path, uint64_t maxBytes, std::vector<unsigned char>& bytes, uint64_t* size);
// The reader the worker uses; nullptr restores ReadCappedFile. Returns the one before.
LeavesGroupsFileReader SetLeavesGroupsFileReader(LeavesGroupsFileReader reader);

// The lines of the file the main storage serves under that name, read and split on a worker under the start's
// deadline; empty when it is missing, empty, too large or unread (logged as a strings file is) or abandoned (logged
// with the limit it passed).
std::vector<std::string> ReadLeavesGroupsBeforeDeadline(const std::string& fileName);
