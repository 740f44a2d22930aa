#pragma once
// The playlist dialog's text handling: which files are playlists, the
// open-file filter and the open-file dialog's multi-selection buffer.
#include <windows.h>

#include <string>
#include <vector>

// True for a list file the dialog reads as its songs: a form the list reader knows (kListFileForms), in any letter
// case.
bool IsPlaylistFile(const std::string& strPath);

// The open-file filter for the wide dialog: description and pattern pairs, each ended by a NUL, and one more NUL at
// the end; the list forms the reader knows first, alone and with the songs.
std::wstring BuildOpenFileFilter();

// The paths (UTF-8) a wide open-file dialog chose: the buffer (nSize characters) holds one full path, or a folder
// followed by file names, each ended by a NUL, and an empty name. nFileOffset is the dialog's offset of the first file
// name, in characters. A buffer without its terminators yields only what is complete.
std::vector<std::string> SplitOpenFileSelection(const wchar_t* pBuffer, size_t nSize, size_t nFileOffset);
