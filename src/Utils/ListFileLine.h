// What one line of a list file names, as players and editors write it: a path (VLC writes "file:" URLs), an internet
// stream (a ".pls" of radio stations), or another list.
#pragma once

#include <string>

enum class ListLineKind {
    // A file: strName is its path, a "file:" URL as the path it names (its "?query" and "#fragment" no part of it),
    // a name from the root on the list's drive or share; a relative name stays relative (the reader takes it beside
    // the list).
    Song,
    // A URL of any scheme but "file" ("http://radio.invalid:8000/stream", "mms://", "rtsp://"): no file to play.
    Stream,
    // Another list (".m3u", ".m3u8", ".pls"): a list names songs, and a list inside a list is not read.
    List,
    // A "file:" URL of a folder or of the root ("file:///", "file://localhost/C:/"): no entry of any list. A plain
    // name of a folder is a Song here; whether a folder is taken is the reader's rule (CPathList::RefuseFolders).
    Folder,
};

struct ListLine {
    ListLineKind kind;
    std::string strName;
};

// The line (trimmed, no comment) of the list file at strListFile.
ListLine ReadListLine(const std::string& strLine, const std::string& strListFile);

// True for a name that can only be a folder: one ending in a slash, a drive ("C:") or share ("\\server\share") by
// itself, or one whose last name is "." or "..".
bool NamesFolder(const std::string& strName);
