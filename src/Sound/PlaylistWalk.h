// The look at a playlist's entries before they become tracks: which lines name something that is there, and whether
// each taken entry is a file, a share or one of the program's resources. It asks the file system about every folder
// on each entry's way, so a hostile or unreachable list may take as long as the file system does: the start runs it
// as a job on a worker under its deadline. What it makes holds no reference to a player or a caller.
#pragma once

#include "Utils/NetworkPath.h"
#include "Utils/Playlist.h"

#include <string>
#include <vector>

struct WalkedPlaylist {
    // The entries taken, and the lines that were not there, refused (a folder among them) or past the cap.
    CPlaylist list;
    // Per taken entry: its source is there (a file, a share or a resource of the program), as a new track needs.
    std::vector<bool> there;
    // The answers about the entries' ways, for the player to keep: an entry is not walked again when it plays.
    CNetworkPaths network;
};

// The entries of a "PlayList" text, one a line ("#" lines skipped).
WalkedPlaylist WalkPlaylistText(const std::string& text);
// The entries of a list file; relative ones are looked for beside it.
WalkedPlaylist WalkPlaylistFile(const char* path);
// The look a new track takes at its source: one of the program's resources, a share (never asked: it may not answer)
// or something on disk.
bool IsMusicSourceThere(const char* name, unsigned resourceId, CNetworkPaths& network);
