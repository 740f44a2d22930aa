// The running program's own path and folder: where the files shipped beside it are looked for.
#pragma once

#include <string>

// The program's full path; empty when the system can't give it. A path beyond MAX_PATH is not cut short.
std::wstring ProgramPathW();
// The program's folder with its trailing backslash; empty when unknown.
std::wstring ProgramFolderW();

// The same for the calls that have no wide form: the ANSI name, else the short (8.3) name when a character has no ANSI
// form; empty when unknown or when neither names it (a path with replacement characters would name some other file).
std::string ProgramPath();
std::string ProgramFolder();

// A file of the folder (ending with its backslash) for the ANSI file calls: the folder's ANSI name, else its short
// (8.3) name when that has an ANSI form, followed by the name; empty when neither names it or the folder is unknown.
// A name that is a full path ("C:\...", "\\server\...") is returned as it is: never a path of the current folder.
std::string PathInFolder(const std::wstring& folder, const std::string& name);
// The same for the wide file calls, which need no short name.
std::wstring PathInFolderW(const std::wstring& folder, const std::string& name);
// A file beside the program: PathInFolder and PathInFolderW of the program's folder.
std::string ProgramFolderPath(const std::string& name);
std::wstring ProgramFolderPathW(const std::string& name);
