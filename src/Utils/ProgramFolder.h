// The running program's own path and folder: where the files shipped beside it are looked for.
#pragma once

#include <string>

// The program's full path; empty when the system can't give it. A path beyond MAX_PATH is not cut short.
std::wstring ProgramPathW();
// The program's folder with its trailing backslash; empty when unknown.
std::wstring ProgramFolderW();

// The same in the ANSI code page; empty when unknown or when a character has no ANSI form (a path with
// replacement characters would name some other file).
std::string ProgramPath();
std::string ProgramFolder();
