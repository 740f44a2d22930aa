// A log name opened as a file of the log's own: a link, junction or other reparse point at the name is not followed,
// and nothing is emptied before the object opened is judged a plain disk file with one name, where the name says.
// A folder every user may write (a log folder for standard users) lets one user plant any of these at a name that
// another user's run opens next.
#pragma once

#include <windows.h>

#include <string>

struct OwnLogFile {
    // Open for writing, shared for reading only, and emptied; INVALID_HANDLE_VALUE when the name can't be had.
    HANDLE handle = INVALID_HANDLE_VALUE;
    // Why not, in words for the log: "it is a folder", "it is a link, junction or other reparse point", ...
    std::string why;
    // The failure is the folder's (missing, out of reach): no other name in it fares better.
    bool folderFailed = false;
};

// Opens the name (UTF-8), making the file when none stands there. A name in the pipes' namespace ("\\.\pipe\...")
// opens the pipe it names, as the administrator who named it asked, when SYSTEM or an administrator serves it
// (PipeServerAccount.h), its server allowed to identify the run's user but never to act as them; any other name must
// be a disk file of its own.
OwnLogFile OpenOwnLogFile(const std::string& name);
